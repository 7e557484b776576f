#include "core/framework/UStringClean.h"

#include <gtest/gtest.h>

namespace {

struct CleanCase {
    const char* input;
    const char* expected;
};

TEST(StringClean, AccentsFoldToTheirBaseLetter)
{
    const CleanCase cases[] = {
        {"éèëê ÊËÉ", "eeee EEE"},
        {"âàä ÄÂ", "aaa AA"},
        {"ùüû ÜÛ", "uuu UU"},
        {"ïî ÏÎ", "ii II"},
        {"öô ÖÔ", "oo OO"},
        {"ñ ç", "n c"},
        {"Élève à l'école", "Eleve a l'ecole"},
        // Capitals with a grave accent, the capital cedilla and ligatures stay.
        {"À È Ç Ù œ Æ", "À È Ç Ù œ Æ"},
        {"", ""},
        {"plain text 42", "plain text 42"},
    };
    for (const CleanCase& c : cases)
        EXPECT_EQ(strRemoveAccents(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(StringClean, FileNameForbiddenCharactersBecomeHyphens)
{
    const CleanCase cases[] = {
        {"Suivi/Dossier: 2024", "Suivi-Dossier- 2024"},
        {"a\\b/c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
        {"||", "--"},
        // Accents, dots, spaces and other punctuation are allowed in a file name.
        {"Été. (n°1) & co; 50%", "Été. (n°1) & co; 50%"},
        {"", ""},
    };
    for (const CleanCase& c : cases)
        EXPECT_EQ(strRemovePonct(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

} // namespace
