/*
 * Writes bytes as pairs of hexadecimal digits and reads them back. Both directions and the
 * validity check go through the virtual charTable(), so a subclass changes the digits by
 * overriding the table alone, provided it keeps the same layout.
 */
#include "admintool/common/string_format_hex.h"

namespace wyn {

QByteArray StringFormatHex::charTable() const
{
    return QByteArrayLiteral("0123456789ABCDEFX$ abcdefhHx()[]{},;:-_/\\*+\"'\t\n\r");
}

QByteArray StringFormatHex::strTo(const QByteArray& bytes) const
{
    const QByteArray table = charTable();
    QByteArray text;
    text.reserve(bytes.size() * 2);
    for (const char raw : bytes) {
        // Without the unsigned cast a byte from 0x80 up could give a negative table index. 0xAF
        // gives the indexes 10 and 15, so "AF".
        const auto byte = static_cast<unsigned char>(raw);
        text.append(table.at(byte >> 4)).append(table.at(byte & 0x0F));
    }
    return text;
}

QByteArray StringFormatHex::toStr(const QByteArray& text) const
{
    const QByteArray table = charTable();
    const QByteArray digitsAndMarks = table.left(18);
    const QByteArray digits = table.left(16);
    QByteArray bytes;
    bool restarted = false;
    bool highNibbleIn = false;
    int highNibble = 0;
    for (const char character : text) {
        qsizetype value = digitsAndMarks.indexOf(character);
        if (value < 0 && character >= 'a' && character <= 'z')
            value = digits.indexOf(char(character - 'a' + 'A'));
        if (value < 0)
            continue;
        if (value >= 16) {
            // The first mark discards what was read before it: "0X41" drops the 0 and yields the
            // single byte 0x41. Later marks are just passed over.
            if (!restarted) {
                restarted = true;
                bytes.clear();
                highNibbleIn = false;
            }
            continue;
        }
        // A byte is written when its second digit arrives, so an odd last digit is dropped.
        if (!highNibbleIn) {
            highNibble = int(value);
            highNibbleIn = true;
        } else {
            bytes.append(char((highNibble << 4) | int(value)));
            highNibbleIn = false;
        }
    }
    return bytes;
}

bool StringFormatHex::isValid(const QByteArray& input, bool decoding) const
{
    if (!decoding)
        return true;
    const QByteArray table = charTable();
    for (const char character : input) {
        if (!table.contains(character))
            return false;
    }
    return true;
}

} // namespace wyn
