// Splits any text as comma text; joining the elements and splitting again
// must give the same elements.

#include "admintool/common/comma_text.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList elements = wyn::CommaText::split(text);
    // Zero characters end the platform's texts, so they cannot travel inside an element.
    for (QString& element : elements)
        element.remove(QChar(0));
    if (wyn::CommaText::split(wyn::CommaText::join(elements)) != elements && !(elements.isEmpty()))
        std::abort();
    return 0;
}
