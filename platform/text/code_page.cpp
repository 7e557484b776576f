/*
 * Converts between single-byte text in Latin-1 or Windows-1252 and QString. The two pages differ
 * only in bytes 0x80 to 0x9F, which one table covers in both directions; elsewhere the byte equals
 * the code point. Encoding and its checks share encodeChar, whose -1 means that the page has no
 * such character, and each caller decides what follows: an exception, a "?" or a plain answer.
 */
#include "platform/text/code_page.h"

#include "platform/text/text_error.h"

#include <QStringDecoder>

#include <array>

namespace text {

namespace {

// 0x80 to 0x9F of Windows-1252; the five unassigned bytes map to the C1
// controls of the same value, as Windows itself reads them.
constexpr std::array<char16_t, 32> windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t charOfByte(unsigned char byte, CodePage::Page page)
{
    if (page == CodePage::Page::Windows1252 && byte >= 0x80 && byte <= 0x9F)
        return windows1252High[byte - 0x80];
    return byte;
}

// -1 when the page has no byte for the character.
int encodeChar(char16_t character, CodePage::Page page,
               CodePage::UnassignedBytes unassigned = CodePage::UnassignedBytes::AsControls)
{
    // The result is an int so that -1 stays distinct from every byte, 0 included.
    if (page == CodePage::Page::Latin1)
        return character <= 0xFF ? character : -1;
    // What remains is U+0080 to U+009F and everything above U+00FF, which only the table can
    // answer.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return character;
    // The table holds the unassigned bytes as the C1 controls, the only
    // entries below U+0100.
    if (character <= 0xFF && unassigned == CodePage::UnassignedBytes::Missing)
        return -1;
    // The position gives the byte: U+20AC at index 0 is 0x80. A control missing from the table,
    // such as U+0080, ends at -1.
    for (std::size_t index = 0; index < windows1252High.size(); ++index)
        if (windows1252High[index] == character)
            return static_cast<int>(0x80 + index);
    return -1;
}

QString pageName(CodePage::Page page)
{
    return page == CodePage::Page::Latin1 ? QStringLiteral("ISO 8859-1") : QStringLiteral("Windows-1252");
}

} // namespace

QString CodePage::fromUtf8OrWindows1252(const QByteArray& bytes)
{
    // Stateless treats the bytes as one complete text. With ConvertInitialBom a leading byte order
    // mark is kept as U+FEFF instead of being dropped.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The decoding runs when the result becomes a QString, so hasError() has to be asked after
    // this line. A lone 0xE9, for example, is invalid UTF-8 and is then read as Windows-1252 "é".
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

QString CodePage::decode(const QByteArray& bytes, Page page)
{
    // Each byte gives exactly one UTF-16 unit, so the loop fills every position left uninitialised
    // here.
    QString text(bytes.size(), Qt::Uninitialized);
    for (int index = 0; index < bytes.size(); ++index)
        text[index] = QChar(charOfByte(static_cast<unsigned char>(bytes[index]), page));
    return text;
}

QByteArray CodePage::encode(const QString& text, Page page, Unrepresentable policy)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (int index = 0; index < text.size(); ++index) {
        const QChar character = text[index];
        // With the default for unassigned bytes, U+0081 goes back to 0x81, so any byte decoded
        // with a page encodes to itself again.
        const int byte = encodeChar(character.unicode(), page);
        if (byte >= 0) {
            bytes.append(static_cast<char>(byte));
            continue;
        }
        // Under Fail the first missing character ends the call and no partial result is returned.
        if (policy == Unrepresentable::Fail)
            throw TextError(QStringLiteral("Le caractère « %1 » (U+%2) n'existe pas dans le jeu de caractères %3")
                                .arg(character)
                                .arg(character.unicode(), 4, 16, QLatin1Char('0'))
                                .arg(pageName(page)));
        // A surrogate pair is one character: one "?" for both halves.
        if (character.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
            ++index;
        bytes.append('?');
    }
    return bytes;
}

QChar CodePage::decodeByte(unsigned char byte, Page page)
{
    return QChar(charOfByte(byte, page));
}

int CodePage::encodeCharacter(char16_t character, Page page, UnassignedBytes unassigned)
{
    // Unlike encode(), this lets the caller treat the unassigned Windows-1252 bytes as missing; -1
    // is passed on as it is.
    return encodeChar(character, page, unassigned);
}

// True exactly when encode() with the Fail policy would not throw, so an empty text passes.
bool CodePage::canEncode(const QString& text, Page page)
{
    for (QChar character : text)
        if (encodeChar(character.unicode(), page) < 0)
            return false;
    return true;
}

} // namespace text
