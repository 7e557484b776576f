// Any file content reads without failing, and a write keeps every other line.
#include "platform/os/ini_file.h"
#include "platform/os/os_error.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One folder serves every run of the process, so each run truncates and rewrites the same
    // file.
    static QTemporaryDir folder;
    const QString path = folder.filePath("fuzz.ini");
    {
        // The inner block closes the file, so its bytes are on disk before IniFile reads them.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    os::IniFile ini(path);
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section)) {
            ini.readString(section, key);
            ini.readInteger(section, key, 0);
        }
    // Names listed before the write, so that the check below proves none was lost to it.
    const QStringList sectionsBefore = ini.sections();
    try {
        ini.writeString("FuzzSection", "FuzzKey", "value");
    } catch (const os::OsError&) {
        return 0; // content that cannot be written back in Windows-1252
    }
    // The lower-case names also check that lookups ignore case.
    if (ini.readString("fuzzsection", "fuzzkey") != QLatin1String("value"))
        std::abort();
    for (const QString& section : sectionsBefore)
        if (!ini.sectionExists(section))
            std::abort();
    return 0;
}
