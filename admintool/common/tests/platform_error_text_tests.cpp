// The database layer's own refusals reach WYN's user in English, a server's
// message as the server gave it, and only a server's error has codes.

#include "admintool/common/platform_error_text.h"
#include "admintool/common/wyn_error.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using namespace wyn;

TEST(PlatformErrorText, TheLayersFrenchRefusalsAreToldInEnglish)
{
    struct Case {
        QString french;
        QString english;
    };
    const Case cases[] = {
        {QString::fromUtf8("Nom d'événement invalide : A B"), "Invalid event name: A B"},
        {QString::fromUtf8("La base de données n'est pas connectée"), "The database is not connected."},
        {QString::fromUtf8("Trop d'événements (15 au plus)"), "Too many events (15 at most)."},
        {QString::fromUtf8("Le caractère « é » (U+00E9) ne peut pas être enregistré dans le jeu de caractères ASCII"),
         QString::fromUtf8("The character \"é\" (U+00E9) cannot be carried by the character set ASCII.")},
        {QString::fromUtf8("qData : opération impossible sur un jeu de données fermé"),
         "qData: the data set is closed."},
        {QString::fromUtf8("Dépassement de capacité numérique : 1e40"), "Numeric overflow: 1e40"},
        // Not the layer's: left as it stands.
        {"violation of PRIMARY KEY constraint", "violation of PRIMARY KEY constraint"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlatformErrorText::english(c.french), c.english) << c.french.toStdString();
}

TEST(PlatformErrorText, OnlyAServerErrorKeepsItsTextAndHasCodes)
{
    const db::DatabaseError layer(QString::fromUtf8("Aucun événement à attendre"));
    EXPECT_EQ(PlatformErrorText::of(layer), "No event to wait for.");
    EXPECT_FALSE(PlatformErrorText::hasServerCodes(layer));
    // A server's message is never rewritten, even one that reads like the layer's.
    const db::DatabaseError server(QString::fromUtf8("La base de données n'est pas connectée"), 335544344, -902);
    EXPECT_EQ(PlatformErrorText::of(server), QString::fromUtf8("La base de données n'est pas connectée"));
    EXPECT_TRUE(PlatformErrorText::hasServerCodes(server));
    EXPECT_EQ(PlatformErrorText::of(WynError("own words")), "own words");
}
