/*
 * Cleans text by replacing single characters in a copy, one for one, so the length never changes
 * and the argument is left alone. Each function runs through its own table of characters.
 */
#include "core/framework/UStringClean.h"

#include <array>
#include <utility>

namespace {

// In the order the replacements have always been made.
constexpr std::array<std::pair<char16_t, char16_t>, 27> kAccentFolds{{
    {u'é', u'e'}, {u'è', u'e'}, {u'ë', u'e'}, {u'ê', u'e'}, {u'Ê', u'E'}, {u'Ë', u'E'}, {u'É', u'E'},
    {u'â', u'a'}, {u'à', u'a'}, {u'ä', u'a'}, {u'Ä', u'A'}, {u'Â', u'A'}, {u'ù', u'u'}, {u'ü', u'u'},
    {u'û', u'u'}, {u'Ü', u'U'}, {u'Û', u'U'}, {u'ï', u'i'}, {u'î', u'i'}, {u'Ï', u'I'}, {u'Î', u'I'},
    {u'ö', u'o'}, {u'ô', u'o'}, {u'Ö', u'O'}, {u'Ô', u'O'}, {u'ñ', u'n'}, {u'ç', u'c'},
}};

constexpr std::array<char16_t, 9> kFileNameForbidden{u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'};

} // namespace

QString strRemoveAccents(const QString& chaine)
{
    QString result = chaine;
    // Matching is case-sensitive, hence separate entries for capitals. Letters written as a base
    // letter plus a combining accent are not matched.
    for (const auto& [from, to] : kAccentFolds)
        result.replace(QChar(from), QChar(to));
    return result;
}

QString strRemovePonct(const QString& chaine)
{
    QString result = chaine;
    // Each occurrence gets its own dash: "a/b::c" becomes "a-b--c".
    for (const char16_t forbidden : kFileNameForbidden)
        result.replace(QChar(forbidden), QChar(u'-'));
    return result;
}
