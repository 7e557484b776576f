#include "admintool/common/string_format_mime64.h"

namespace wyn {

QByteArray StringFormatMime64::charTable() const
{
    return QByteArrayLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/= $()[]{},;:-_\\*\"'\t\n\r");
}

QByteArray StringFormatMime64::strTo(const QByteArray &bytes) const
{
    const QByteArray table = charTable();
    QByteArray text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype index = 0; index < bytes.size(); index += 3) {
        const qsizetype groupSize = qMin<qsizetype>(3, bytes.size() - index);
        quint32 group = 0;
        for (qsizetype offset = 0; offset < 3; ++offset) {
            const quint32 byte = offset < groupSize ? static_cast<unsigned char>(bytes.at(index + offset)) : 0;
            group = (group << 8) | byte;
        }
        for (int digit = 0; digit < 4; ++digit) {
            if (digit <= groupSize)
                text.append(table.at((group >> (18 - 6 * digit)) & 0x3F));
            else
                text.append('=');
        }
    }
    return text;
}

QByteArray StringFormatMime64::toStr(const QByteArray &text) const
{
    const QByteArray digits = charTable().left(64);
    QByteArray bytes;
    quint32 group = 0;
    int digitCount = 0;
    for (const char character : text) {
        if (character == '=')
            break;
        const qsizetype value = digits.indexOf(character);
        if (value < 0)
            continue;
        group = (group << 6) | quint32(value);
        if (++digitCount == 4) {
            bytes.append(char(group >> 16)).append(char(group >> 8)).append(char(group));
            group = 0;
            digitCount = 0;
        }
    }
    if (digitCount == 3) {
        group <<= 6;
        bytes.append(char(group >> 16)).append(char(group >> 8));
    } else if (digitCount == 2) {
        group <<= 12;
        bytes.append(char(group >> 16));
    }
    return bytes;
}

} // namespace wyn
