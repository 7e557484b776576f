/*
 * Turns bytes in a numbered code page into a QString, and maps font charset numbers to those code
 * pages. A charset goes through fromCharset first, and its result is what decode takes: 204 gives
 * 1251, which is read by Qt's "windows-1251" converter. Pages without a usable converter go to the
 * decoder of the text module, so decode has a result for any number.
 */
#include "platform/richtext/code_page.h"

#include "platform/text/code_page.h"

#include <QStringDecoder>

namespace richtext {
namespace {

// Null means that no Qt converter is to be tried; 1252 is left to the fallback that way.
const char* converterName(int codePage)
{
    switch (codePage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    case 28591: return "ISO-8859-1";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
}

// The symbol character set and ISO 8859-1 read byte for byte; Windows-1252 as
// Windows reads it, its five unassigned bytes as the C1 controls.
QString decodeWithoutConverter(const char* bytes, qsizetype length, bool windows1252)
{
    // fromRawData does not copy, so the bytes must stay valid during the call.
    return text::CodePage::decode(QByteArray::fromRawData(bytes, length),
                                  windows1252 ? text::CodePage::Page::Windows1252 : text::CodePage::Page::Latin1);
}

} // namespace

QString CodePage::decode(int codePage, const char* bytes, qsizetype length)
{
    if (codePage == Symbol) {
        return decodeWithoutConverter(bytes, length, false);
    }
    if (const char* name = converterName(codePage); name && codePage != 28591) {
        // Which names Qt knows depends on how it was built, hence the validity test. The decoder
        // lives for one call, so a multi-byte character must not be split between two calls.
        QStringDecoder decoder(name);
        if (decoder.isValid()) {
            return decoder.decode(QByteArrayView(bytes, length));
        }
    }
    // Reached by 28591, read as Latin-1, and by pages that are unlisted or whose converter is
    // unavailable, read as Windows-1252.
    return decodeWithoutConverter(bytes, length, codePage != 28591);
}

int CodePage::fromCharset(int charset)
{
    switch (charset) {
    case 2: return Symbol;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    // 0 has no converter name.
    default: return 0;
    }
}

} // namespace richtext
