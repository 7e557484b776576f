// Reads any bytes as an ini file, writes it back and reads that again: the
// second reading must give the same sections, keys and values.

#include "admintool/common/ini_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    wyn::IniFile first;
    first.parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    wyn::IniFile second;
    second.parse(first.toBytes());
    if (first.sectionNames().size() != second.sectionNames().size())
        std::abort();
    for (const QString& section : first.sectionNames()) {
        for (const QString& key : first.keys(section)) {
            if (first.readBytes(section, key) != second.readBytes(section, key))
                std::abort();
        }
    }
    return 0;
}
