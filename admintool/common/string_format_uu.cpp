/*
 * Encodes bytes in lines made of a length digit and groups of four digits for three bytes, with
 * nothing between the lines, and decodes them again. The digits come from the virtual charTable(),
 * where a digit's position is its value; a subclass with another table inherits the whole
 * algorithm. isValid walks the text by the length digits just as toStr does, but without producing
 * bytes.
 */
#include "admintool/common/string_format_uu.h"

#include "admintool/common/string_format_error.h"

namespace wyn {

namespace {

constexpr int kLineBytes = 45;

bool isLineBlank(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r';
}

} // namespace

QByteArray StringFormatUU::charTable() const
{
    // The backquote is the digit for 0, which leaves the blank free as a filler. The loop adds the
    // 63 digits for 1 to 63, the last being the underscore.
    QByteArray table("`");
    for (char character = '!'; character <= '_'; ++character)
        table.append(character);
    return table + QByteArrayLiteral(" \t\n\r");
}

QByteArray StringFormatUU::strTo(const QByteArray& bytes) const
{
    const QByteArray table = charTable();
    QByteArray text;
    for (qsizetype lineStart = 0; lineStart < bytes.size(); lineStart += kLineBytes) {
        const qsizetype lineSize = qMin<qsizetype>(kLineBytes, bytes.size() - lineStart);
        text.append(table.at(lineSize));
        for (qsizetype index = 0; index < lineSize; index += 3) {
            quint32 group = 0;
            for (qsizetype offset = 0; offset < 3; ++offset) {
                const qsizetype at = lineStart + index + offset;
                // Bytes past the line's end count as 0, and a group is still written with four
                // digits. The single byte 0x41 becomes "!00``": length 1, then the values 16, 16,
                // 0 and 0.
                const quint32 byte = index + offset < lineSize ? static_cast<unsigned char>(bytes.at(at)) : 0;
                group = (group << 8) | byte;
            }
            for (int digit = 0; digit < 4; ++digit)
                text.append(table.at((group >> (18 - 6 * digit)) & 0x3F));
        }
    }
    return text;
}

QByteArray StringFormatUU::toStr(const QByteArray& text) const
{
    const QByteArray digits = charTable().left(64);
    QByteArray bytes;
    qsizetype position = 0;
    while (position < text.size()) {
        // The length digit has to follow the previous group directly; a blank or line break here
        // has no digit value and raises the error.
        const qsizetype lineSize = digits.indexOf(text.at(position++));
        if (lineSize < 0 || lineSize > kLineBytes)
            throw StringFormatError(QStringLiteral("Invalid AnsiString Format: UU"));
        qsizetype written = 0;
        while (written < lineSize) {
            quint32 group = 0;
            int digitCount = 0;
            while (digitCount < 4 && position < text.size()) {
                const qsizetype value = digits.indexOf(text.at(position++));
                if (value < 0)
                    continue;
                group = (group << 6) | quint32(value);
                ++digitCount;
            }
            group <<= 6 * (4 - digitCount); // a cut last group reads as zero bits
            // The length digit decides where the output stops, so the zero bytes that filled up
            // the last group are not returned.
            for (int offset = 0; offset < 3 && written < lineSize; ++offset, ++written)
                bytes.append(char(group >> (16 - 8 * offset)));
            if (digitCount < 4)
                break;
        }
    }
    return bytes;
}

bool StringFormatUU::isValid(const QByteArray& input, bool decoding) const
{
    if (!decoding)
        return true;
    const QByteArray table = charTable();
    const QByteArray digits = table.left(64);
    qsizetype position = 0;
    while (position < input.size()) {
        const qsizetype lineSize = digits.indexOf(input.at(position++));
        if (lineSize < 0 || lineSize > kLineBytes)
            return false;
        // Counts just the digits that carry data, 4/3 of the bytes rounded up: 1 byte needs 2, 45
        // need 60. The filler digits strTo adds to a short group have the value 0, so the outer
        // loop then reads them as lines of length 0.
        const qsizetype announced = (lineSize * 4 + 2) / 3;
        qsizetype counted = 0;
        while (counted < announced) {
            if (position >= input.size())
                return false;
            const char character = input.at(position++);
            if (!table.contains(character))
                return false;
            if (!isLineBlank(character))
                ++counted;
        }
    }
    return true;
}

} // namespace wyn
