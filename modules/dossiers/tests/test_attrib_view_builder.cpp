/*
 * Checks the names, SQL text, grants and refusals that the view builder produces from types and
 * items made in memory, without a database. Whole statements are compared with golden files, while
 * the narrower tests take the column list apart or count joins. Most cases share one type whose
 * three codes differ, so the kind asked for decides which code ends up in the name.
 */
#include "modules/dossiers/UAttribViewBuilder.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Builder = TAttribViewBuilder;

// The second field is the number of kType, so items belong to the type they are tested with. Kinds
// such as "Référentiel" contain accents, hence the UTF-8 conversion.
Builder::Item item(int number, const char* kind, Builder::Codes codes = {}, std::optional<int> parent = std::nullopt)
{
    return Builder::Item{number, 900001, parent, QString::fromUtf8(kind), codes};
}

// Trimming lets the file end with a newline that the builder's text lacks. A file that cannot be
// opened is recorded as a failure and yields empty text, so the caller's comparison fails as well.
QString golden(const char* name)
{
    QFile file(QStringLiteral(TAMRO_DOSSIERS_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll()).trimmed();
}

// The column list between "CREATE VIEW name (" and ")\nAS SELECT".
QStringList columnsOf(const QString& sql)
{
    // The view name has no parenthesis, so the first one opens the column list. The closing one is
    // searched together with AS SELECT, and the split relies on one column per line.
    const int open = sql.indexOf(u'(');
    const int close = sql.indexOf(QStringLiteral(")\nAS SELECT"));
    return sql.mid(open + 1, close - open - 1).trimmed().split(QStringLiteral(",\n"));
}

// The codes cover three cases: lower case that must come out as BIO, an empty code that falls back
// to the type number, and one containing an underscore.
const Builder::Type kType{900001, {QStringLiteral("bio"), QString(), QStringLiteral("BIO_NAT")}};

TEST(AttribViewBuilder, TheTypeViewMatchesItsGoldenText)
{
    // The mix has items with and without a code, kinds with a label column, and a table item,
    // which adds no column to a type view.
    const QList<Builder::Item> items{
        item(11, "Texte", {QStringLiteral("surf"), QString(), QString()}),
        item(12, "Individu"),
        item(13, "Tableau", {QStringLiteral("PARCELLES"), QString(), QString()}),
        item(14, "Référentiel", {QStringLiteral("LABEL"), QString(), QString()}),
        item(15, "Conseiller"),
    };
    const Builder::Outcome outcome = Builder::typeView(Builder::vtDEP, kType, items, QStringLiteral("USERPUBLIC"));
    ASSERT_TRUE(outcome.view.has_value()) << qPrintable(outcome.invalidCode);
    EXPECT_EQ(outcome.view->name, QStringLiteral("V_ATTR_DEP_BIO"));
    EXPECT_EQ(outcome.view->createSql, golden("type_view_dep.sql"));
    // The order of the grants is part of the comparison. USERPUBLIC is there because it was passed
    // as the pre-login user.
    EXPECT_EQ(
        outcome.view->grants,
        (QStringList{"GRANT SELECT ON \"V_ATTR_DEP_BIO\" TO PELMOR", "GRANT SELECT ON \"V_ATTR_DEP_BIO\" TO USERPUBLIC",
                     "GRANT SELECT ON \"V_ATTR_DEP_BIO\" TO USERRUO"}));
}

TEST(AttribViewBuilder, ANestedTableItemViewMatchesItsGoldenText)
{
    // Parent 13 makes this a nested table. Only its national code is set, the one the vtNAT view
    // reads, so the name joins BIO_NAT and ANIMAUX.
    const Builder::Item table = item(21, "Tableau", {QString(), QString(), QStringLiteral("ANIMAUX")}, 13);
    const QList<Builder::Item> children{item(22, "Exploitation"), item(23, "Tableau"), item(24, "Date")};
    const Builder::Outcome outcome =
        Builder::tableItemView(Builder::vtNAT, kType, table, children, QStringLiteral("USERPUBLIC"));
    ASSERT_TRUE(outcome.view.has_value()) << qPrintable(outcome.invalidCode);
    EXPECT_EQ(outcome.view->name, QStringLiteral("V_ATTR_NAT_BIO_NAT_ANIMAUX"));
    EXPECT_EQ(outcome.view->createSql, golden("table_item_view_nat.sql"));
}

TEST(AttribViewBuilder, ATypeWithoutItemsHasTheHeaderColumnsOnly)
{
    const Builder::Outcome outcome = Builder::typeView(Builder::vtREG, kType, {}, QStringLiteral("USERPUBLIC"));
    ASSERT_TRUE(outcome.view.has_value());
    // An empty regional code names the view with the type number.
    EXPECT_EQ(outcome.view->name, QStringLiteral("V_ATTR_REG_900001"));
    EXPECT_TRUE(outcome.view->createSql.startsWith(QStringLiteral("CREATE VIEW V_ATTR_REG_900001 (")));
    const QStringList columns = columnsOf(outcome.view->createSql);
    // The literal 89 is checked against the SQL and against headerColumns, so adding a header
    // column means updating both, as well as the offset used in the item kinds test.
    ASSERT_EQ(columns.size(), 89);
    EXPECT_EQ(columns.first(), QStringLiteral("NUM_SUIV"));
    EXPECT_EQ(columns.last(), QStringLiteral("NUM_NEW_SUIV"));
    EXPECT_EQ(Builder::headerColumns().size(), 89u);
}

TEST(AttribViewBuilder, ItemKindsAddTheirColumnsAndJoins)
{
    // Kinds that refer to another record add a label column and one join, plain values add their
    // column alone, and a table item adds nothing.
    const struct {
        const char* kind;
        QStringList columns;
        int joins;
    } cases[] = {
        {"Texte", {"C_5_SUIV"}, 0},
        {"Oui/Non", {"C_5_SUIV"}, 0},
        {"Individu", {"C_5_SUIV", "LIB_C_5_SUIV"}, 1},
        {"Conseiller", {"C_5_SUIV", "LIB_C_5_SUIV"}, 1},
        {"Exploitation", {"C_5_SUIV", "LIB_C_5_SUIV"}, 1},
        {"Référentiel", {"C_5_SUIV", "LIB_C_5_SUIV"}, 1},
        {"Tableau", {}, 0},
    };
    // Matches only aliases ending in _0, the suffix seen on the single item's join, so joins made
    // for the header columns are not counted.
    const QRegularExpression itemJoin(QStringLiteral("left join \\w+ \\w+_0 on"));
    for (const auto& c : cases) {
        const Builder::Outcome outcome =
            Builder::typeView(Builder::vtDEP, kType, {item(5, c.kind)}, QStringLiteral("USERPUBLIC"));
        ASSERT_TRUE(outcome.view.has_value()) << c.kind;
        // Skipping the 89 header columns leaves what the item added: for item 5 of kind
        // "Individu", C_5_SUIV and LIB_C_5_SUIV.
        EXPECT_EQ(columnsOf(outcome.view->createSql).mid(89), c.columns) << c.kind;
        EXPECT_EQ(outcome.view->createSql.count(itemJoin), c.joins) << c.kind;
    }
    const Builder::Outcome individu =
        Builder::typeView(Builder::vtDEP, kType, {item(5, "Individu")}, QStringLiteral("USERPUBLIC"));
    EXPECT_TRUE(individu.view->createSql.contains(
        QStringLiteral(" left join gen_indiv indiv_0 on indiv_0.num_indiv = C_5 AND indiv_0.seq_indiv = 0")));
}

TEST(AttribViewBuilder, ARefusedCodeGivesNoViewOfItsKindOnly)
{
    // The space makes the departmental code invalid, the regional one is valid and the national
    // one is empty. Only the first may block its view, since each kind looks at its own code.
    const QList<Builder::Item> items{item(5, "Texte", {QStringLiteral("A B"), QStringLiteral("SURF"), QString()})};
    const Builder::Outcome dep = Builder::typeView(Builder::vtDEP, kType, items, QStringLiteral("USERPUBLIC"));
    EXPECT_FALSE(dep.view.has_value());
    EXPECT_EQ(dep.invalidCode, QStringLiteral("A B"));
    EXPECT_TRUE(Builder::typeView(Builder::vtREG, kType, items, QStringLiteral("USERPUBLIC")).view.has_value());
    EXPECT_TRUE(Builder::typeView(Builder::vtNAT, kType, items, QStringLiteral("USERPUBLIC")).view.has_value());

    // A quote in the type's code must be refused, not escaped, and the code is handed back
    // unchanged for the error message. The empty regional code still gives a name from the number.
    const Builder::Type badType{900002, {QStringLiteral("BIO\";--"), QString(), QString()}};
    const Builder::Outcome type = Builder::typeView(Builder::vtDEP, badType, {}, QStringLiteral("USERPUBLIC"));
    EXPECT_FALSE(type.view.has_value());
    EXPECT_EQ(type.invalidCode, QStringLiteral("BIO\";--"));
    EXPECT_FALSE(Builder::typeViewName(Builder::vtDEP, badType).has_value());
    EXPECT_EQ(Builder::typeViewName(Builder::vtREG, badType), QStringLiteral("V_ATTR_REG_900002"));
}

TEST(AttribViewBuilder, TableItemViewNamesAndTheNamesTheManagerOwns)
{
    const Builder::Item table = item(13, "Tableau", {QStringLiteral("PARC"), QString(), QString()});
    EXPECT_EQ(Builder::tableItemViewName(Builder::vtDEP, kType, table), QStringLiteral("V_ATTR_DEP_BIO_PARC"));
    // Both fallbacks apply at once here: 900001 replaces the type's empty code and C_13 the
    // item's.
    EXPECT_EQ(Builder::tableItemViewName(Builder::vtREG, kType, table), QStringLiteral("V_ATTR_REG_900001_C_13"));
    // This test decides what a deletion for all types may drop. The prefix must be followed by a
    // kind word and an underscore, so V_ATTR_DEPT and V_ATTR_MINE are left alone.
    for (const char* name : {"V_ATTR_DEP_BIO", "V_ATTR_REG_900001_C_13", "V_ATTR_NAT_X"})
        EXPECT_TRUE(Builder::isManagedViewName(QString::fromLatin1(name))) << name;
    for (const char* name : {"V_ATTR_MINE", "V_ATTR_DEPT", "V_GEN_SUIV_ALL", "V_ATTR_"})
        EXPECT_FALSE(Builder::isManagedViewName(QString::fromLatin1(name))) << name;
}

} // namespace
