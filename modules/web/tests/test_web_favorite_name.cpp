// The name proposed for a favourite: the page's title in the characters its
// column holds, cut to the column's size.

#include "modules/web/UWebFavoriteName.h"

#include <gtest/gtest.h>

namespace {

// Compares the name proposed for a page title with the text expected, under a limit of 50
// characters: typographic characters with a plain spelling are rewritten, those without one are
// dropped, and the cut to the limit comes last.
TEST(WebFavoriteName, TypographicCharactersTakeTheirPlainSpellingAndOthersAreLeftOut)
{
    const struct {
        const char* title;
        const char* proposed;
    } cases[] = {
        {"L’agence d’Œdipe", "L'agence d'OEdipe"},
        {"Les œuvres sociales – 2024", "Les oeuvres sociales - 2024"},
        {"Tarifs : 5 € HT…", "Tarifs : 5 EUR HT..."},
        {"“Guide” ‘pratique’ — édition", "\"Guide\" 'pratique' - édition"},
        {"Déjà vu, garçon, « Noël »", "Déjà vu, garçon, « Noël »"},
        {"Škoda Ÿvelines ™", "Skoda Yvelines TM"},
        {"Chiffres\u202Fclés\u00A0: ﬁches", "Chiffres clés : fiches"},
        {"Blé 🌾 et 中文", "Blé et"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QString proposed = TWebFavoriteName::proposed(QString::fromUtf8(c.title), 50);
        EXPECT_EQ(proposed, QString::fromUtf8(c.proposed));
        // 0xFF is the last character that fits in one byte. Dropped characters leave no double or
        // trailing space either: the title with a picture and Chinese signs gives "Blé et".
        for (const QChar character : proposed)
            EXPECT_LE(character.unicode(), 0xFF) << proposed.toStdString();
    }
}

TEST(WebFavoriteName, TheTitleIsCutAfterItIsSpelled)
{
    // "€" becomes three characters: the cut counts them.
    const QString title = QString(47, u'a') + QStringLiteral("€bcd");
    // 47 letters and EUR make exactly 50, and bcd goes; cut before spelling, the result would have
    // 47 + 3 + 2 = 52.
    EXPECT_EQ(TWebFavoriteName::proposed(title, 50), QString(47, u'a') + QStringLiteral("EUR"));
    EXPECT_EQ(TWebFavoriteName::proposed(QString(60, u'é'), 50), QString(50, u'é'));
}

} // namespace
