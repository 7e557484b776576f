#include "admintool/common/windows1252.h"

#include <array>

namespace wyn {

namespace {

// Code points of the bytes 0x80 to 0x9F; the five unassigned bytes map to the
// C1 control of the same value, as the platform's converter does.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int byteFor(char16_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return code;
    for (std::size_t index = 0; index < kHighControls.size(); ++index) {
        if (kHighControls[index] == code)
            return int(0x80 + index);
    }
    return -1;
}

} // namespace

bool Windows1252::canEncode(QChar character)
{
    return byteFor(character.unicode()) >= 0;
}

QByteArray Windows1252::encode(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text.at(index);
        // A surrogate pair is one character the code page cannot hold: one '?'.
        if (character.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
            ++index;
        const int byte = byteFor(character.unicode());
        bytes.append(byte >= 0 ? char(byte) : '?');
    }
    return bytes;
}

QString Windows1252::decode(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char raw : bytes) {
        const auto byte = static_cast<unsigned char>(raw);
        if (byte >= 0x80 && byte <= 0x9F)
            text.append(QChar(kHighControls[byte - 0x80]));
        else
            text.append(QChar(char16_t(byte)));
    }
    return text;
}

} // namespace wyn
