/*
 * Checks, without a database, the rules that turn stored attribute words and codes into SQL. The
 * TAttribKinds tests cover the column type of a kind, the kinds offered at each nesting level and
 * the defaults filled in on posting. The TAttribCode test covers which codes may become a quoted
 * name. Most cases sit in tables, and each failure prints the word or code concerned.
 */
#include "core/framework/UAttribCode.h"
#include "core/framework/UAttribKinds.h"

#include "platform/db/database_error.h"

#include <gtest/gtest.h>

namespace {

TEST(AttribKinds, ColumnTypeOfEachStoredWord)
{
    // "Tableau" is a known kind with an empty column type, since its data goes into a table of its
    // own. An empty columnType therefore does not prove a word unknown; only find tells the two
    // apart.
    const struct {
        const char* word;
        const char* columnType;
        bool lookup;
    } cases[] = {
        {"Oui/Non", "SMALLINT DEFAULT 0", false},
        {"Texte", "VARCHAR(80)", false},
        {"Entier", "INTEGER", false},
        {"Flottant", "DOUBLE PRECISION", false},
        {"Date", "DATE", false},
        {"Conseiller", "INTEGER", true},
        {"Individu", "INTEGER", true},
        {"Exploitation", "INTEGER", true},
        {"Référentiel", "INTEGER", true},
        {"Tableau", "", false},
    };
    for (const auto& c : cases) {
        const auto kind = TAttribKinds::find(QString::fromUtf8(c.word));
        // Must be an ASSERT, because kind is dereferenced just below.
        ASSERT_TRUE(kind.has_value()) << c.word;
        EXPECT_EQ(TAttribKinds::columnType(QString::fromUtf8(c.word)), QString::fromUtf8(c.columnType)) << c.word;
        EXPECT_EQ(kind->lookup, c.lookup) << c.word;
    }
    // The words are compared as stored: another spelling is a kind outside the list.
    for (const char* word : {"texte", "Referentiel", "Photo", ""}) {
        EXPECT_FALSE(TAttribKinds::find(QString::fromUtf8(word)).has_value()) << word;
        EXPECT_TRUE(TAttribKinds::columnType(QString::fromUtf8(word)).isEmpty()) << word;
    }
}

TEST(AttribKinds, LevelsOfferNoFarmAndNoTableAtTheDeepestLevel)
{
    // "Exploitation" is a known kind but is missing from this list: existing items may carry it,
    // yet no level offers it.
    const QStringList top = TAttribKinds::offeredAt(TAttribKinds::TopLevel);
    EXPECT_EQ(top,
              (QStringList{"Texte", "Entier", "Flottant", "Date", "Oui/Non", "Tableau", "Conseiller", "Individu",
                           QString::fromUtf8("Référentiel")}));
    EXPECT_EQ(TAttribKinds::offeredAt(TAttribKinds::Level1), top);
    // "Tableau" goes at Level2 because that level has no child level, so a table there could hold
    // nothing.
    QStringList deepest = top;
    deepest.removeAll(QStringLiteral("Tableau"));
    EXPECT_EQ(TAttribKinds::offeredAt(TAttribKinds::Level2), deepest);
    EXPECT_EQ(TAttribKinds::childLevel(TAttribKinds::TopLevel), TAttribKinds::Level1);
    EXPECT_EQ(TAttribKinds::childLevel(TAttribKinds::Level1), TAttribKinds::Level2);
    EXPECT_FALSE(TAttribKinds::childLevel(TAttribKinds::Level2).has_value());
}

TEST(AttribKinds, ReferentialCategoriesAndPostingDefaults)
{
    EXPECT_TRUE(TAttribKinds::isReferentialCategory(12, 2));
    EXPECT_TRUE(TAttribKinds::isReferentialCategory(41, 0));
    EXPECT_FALSE(TAttribKinds::isReferentialCategory(40, 1));

    // With nothing filled in, the type comes from the second argument, the order becomes 0 and the
    // item is visible.
    const auto top = TAttribKinds::applyPostingDefaults({}, 900003, std::nullopt);
    EXPECT_EQ(top.activite, 900003);
    EXPECT_EQ(top.order, 0);
    EXPECT_EQ(top.visible, 1);
    EXPECT_FALSE(top.parent.has_value());

    // A visible value of 0 is a choice and not a gap, so it must survive; only empty fields take a
    // default.
    const auto kept = TAttribKinds::applyPostingDefaults({900001, std::nullopt, 4, 0}, 900003, std::nullopt);
    EXPECT_EQ(kept.activite, 900001);
    EXPECT_EQ(kept.order, 4);
    EXPECT_EQ(kept.visible, 0);

    // Under a table item the chosen type and the parent always win.
    const auto child = TAttribKinds::applyPostingDefaults({900001, 12, std::nullopt, std::nullopt}, 900003, 55);
    // The item came with type 900001 and parent 12, and leaves with 900003 and 55.
    EXPECT_EQ(child.activite, 900003);
    EXPECT_EQ(child.parent, 55);
}

TEST(AttribCode, CodesAreUpperCasedAndCheckedBeforeTheyNameAnything)
{
    // The two long codes mark the limit: 15 letters pass and 16 are refused. Digits and
    // underscores are accepted after the first letter only, and accented letters nowhere.
    const struct {
        const char* code;
        const char* normalized; // null: refused
    } cases[] = {
        {"BIO", "BIO"},
        {"bio_2024", "BIO_2024"},
        {"A", "A"},
        {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"},
        {"ABCDEFGHIJKLMNOP", nullptr},
        {"", nullptr},
        {"2BIO", nullptr},
        {"_BIO", nullptr},
        {"BIO SUD", nullptr},
        {"BIO-SUD", nullptr},
        {"BIO\"; DROP", nullptr},
        {"ÉLEVAGE", nullptr},
        {"BIO$", nullptr},
    };
    for (const auto& c : cases) {
        const auto normalized = TAttribCode::normalized(QString::fromUtf8(c.code));
        if (c.normalized) {
            ASSERT_TRUE(normalized.has_value()) << c.code;
            EXPECT_EQ(*normalized, QString::fromUtf8(c.normalized)) << c.code;
            // quotedName takes the raw code and normalizes it itself, so bio_2024 gives "BIO_2024"
            // with the quotes included.
            EXPECT_EQ(TAttribCode::quotedName(QString::fromUtf8(c.code)), u'"' + *normalized + u'"') << c.code;
        } else {
            EXPECT_FALSE(normalized.has_value()) << c.code;
            // A refused code throws, so no caller can build a statement around an empty or
            // unchecked name.
            EXPECT_THROW(TAttribCode::quotedName(QString::fromUtf8(c.code)), db::DatabaseError) << c.code;
        }
    }
}

} // namespace
