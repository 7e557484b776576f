/*
 * Respells text in Latin-1, one code point at a time. spellingOf() tries three sources in order:
 * the character itself, the spelling table, then its compatibility decomposition, and a character
 * that none of them covers gives an empty string. proposed() adds the tidying of blanks and the
 * cut to length.
 */
#include "modules/web/UWebFavoriteName.h"

#include <QList>

namespace {

// The characters whose plain spelling is not their compatibility decomposition.
const struct {
    char32_t character;
    const char* spelling;
} kSpellings[] = {
    {U'\u2018', "'"}, {U'\u2019', "'"},  {U'\u201A', "'"},  {U'\u201B', "'"},  {U'\u2032', "'"},   {U'\u2039', "<"},
    {U'\u203A', ">"}, {U'\u201C', "\""}, {U'\u201D', "\""}, {U'\u201E', "\""}, {U'\u201F', "\""},  {U'\u2033', "\""},
    {U'\u2010', "-"}, {U'\u2011', "-"},  {U'\u2012', "-"},  {U'\u2013', "-"},  {U'\u2014', "-"},   {U'\u2015', "-"},
    {U'\u2212', "-"}, {U'\u2022', "-"},  {U'\u0153', "oe"}, {U'\u0152', "OE"}, {U'\u20AC', "EUR"}, {U'\u2030', "%o"},
    {U'\u2020', "+"}, {U'\u0192', "f"},  {U'\u02C6', "^"},  {U'\u02DC', "~"},  {U'\u0131', "i"},   {U'\u0141', "L"},
    {U'\u0142', "l"}, {U'\u0110', "D"},  {U'\u0111', "d"},  {U'\u00A0', " "},
};

// Control characters are excluded, both those below 0x20 except the tab and those from 0x7F to
// 0x9F.
bool isLatin1(char32_t character)
{
    return character <= 0xFF && (character >= 0x20 || character == u'\t') && !(character >= 0x7F && character < 0xA0);
}

QString spellingOf(char32_t character)
{
    // Must come before the decomposition, which would otherwise reduce "é", a Latin-1 letter, to a
    // bare "e".
    if (isLatin1(character))
        return QString::fromUcs4(&character, 1);
    for (const auto& entry : kSpellings)
        if (entry.character == character)
            return QString::fromLatin1(entry.spelling);
    // The compatibility decomposition gives the base letter of an accented
    // one (the accent dropped below), "TM" for ™, a blank for the thin ones.
    const QString decomposed = QString::fromUcs4(&character, 1).normalized(QString::NormalizationForm_KD);
    QString kept;
    // A character without a decomposition comes back as itself and is skipped, leaving nothing.
    // Parts beyond Latin-1 get a second look in the table: U+2034 decomposes into three U+2032,
    // each spelled as an apostrophe.
    for (const char32_t part : decomposed.toUcs4())
        if (part != character && isLatin1(part))
            kept += QString::fromUcs4(&part, 1);
        else if (part != character && part > 0xFF)
            for (const auto& entry : kSpellings)
                if (entry.character == part)
                    kept += QString::fromLatin1(entry.spelling);
    return kept;
}

} // namespace

QString TWebFavoriteName::latin1Spelling(const QString& text)
{
    QString spelled;
    spelled.reserve(text.size());
    for (const char32_t character : text.toUcs4())
        spelled += spellingOf(character);
    return spelled;
}

QString TWebFavoriteName::proposed(const QString& title, int characters)
{
    // Spelled before it is cut: "EUR" is longer than "€".
    const QString spelled = latin1Spelling(title).simplified();
    // After the spelling every character is one UTF-16 unit, so size() counts characters and the
    // cut cannot split a pair. "Prix 5 €" becomes "Prix 5 EUR", and a limit of 8 leaves "Prix 5
    // E".
    return spelled.size() <= characters ? spelled : spelled.left(characters);
}
