/*
 * Runs the planner on hand-built definitions and catalogues and compares the plan with exact SQL
 * text, without a database. The helpers at the top build items, catalogue tables and the
 * statements expected for a new table; planCases() combines them into rows, and the first test
 * checks the statements, the changed flag and the foreign tables of each row. The other two tests
 * cover the order of the report folder steps and the quoting of the pre-login account. Statements
 * are compared as an ordered list, so another order, or one space or line break more in the
 * planner, fails here.
 */
#include "core/framework/UAttribTablePlanner.h"

#include <gtest/gtest.h>

namespace {

using Planner = TAttribTablePlanner;

// The arguments come in another order than the aggregate's values, which are number, type, parent,
// kind. The default type has to stay equal to the number in kType, as the rows rely on it. A
// parent is the number of another item: item(6, "Tableau", 5) lies inside item 5.
Planner::Item item(int number, const char* kind, std::optional<int> parent = std::nullopt, int type = 900001)
{
    return Planner::Item{number, type, parent, QString::fromUtf8(kind)};
}

// The second argument is the name of the key constraint, not of a key column.
Planner::Table table(const QStringList& fields, const QString& primaryKey)
{
    return Planner::Table{fields, primaryKey};
}

// Gives the table the key name the planner itself would give it, PK_ plus the table name, so
// ATTR_777 gets PK_ATTR_777. Such a table can be dropped when no definition asks for it.
Planner::Table generated(const QString& name, const QStringList& fields)
{
    return table(fields, QStringLiteral("PK_") + name);
}

const Planner::Type kType{900001, QStringLiteral("Suivi")};

// USERPUBLIC is the pre-login account handed to plan(). The table test hands it over in lower
// case, so these texts also check that it is put in capitals.
QStringList grantsOn(const QString& name)
{
    return {QStringLiteral("GRANT SELECT ON TABLE %1 TO PELMOR").arg(name),
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO USERPUBLIC").arg(name),
            QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO USERRUO").arg(name)};
}

// Expected statements for the table of a 'Tableau' item: creation, key, trigger, then the three
// grants, six in all. The row number NUM_DON is the key on its own, and the trigger draws it from
// the generator when an insert leaves it null. A nested item's table also has the parent's row
// number. The double spaces are part of the compared text.
QStringList itemTable(const QString& name, bool nested)
{
    QStringList statements{
        QStringLiteral("CREATE TABLE %1 (NUM_SUIV ID_NUM NOT NULL,  NUM_DON ID_NUM NOT NULL%2)")
            .arg(name, nested ? QStringLiteral(",  NUM_DON_PARENT ID_NUM NOT NULL") : QString()),
        QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT PK_%1 PRIMARY KEY (NUM_DON)").arg(name),
        QStringLiteral("CREATE TRIGGER %1_BI FOR %1\nACTIVE BEFORE INSERT POSITION 0\nAS\nBEGIN\n"
                       "IF (NEW.NUM_DON IS NULL) THEN\nNEW.NUM_DON = GEN_ID(INC_NUM_DON_ATTR,1);\nEND")
            .arg(name)};
    return statements + grantsOn(name);
}

struct PlanCase {
    const char* name;
    Planner::Definitions definitions;
    Planner::Catalogue catalogue;
    QStringList statements;
    // Does not follow from the statements: a run that only drops columns expects false with three
    // statements, and an unknown kind expects true with none.
    bool changed;
    // Rows that expect no foreign table leave this out. The order counts: the row that fills it
    // expects ATTR_123 first, although its catalogue names ATTR_FOO before it.
    QStringList foreignTables = {};
};

// Columns a generated table has before its items add theirs. The planner must not take them for
// leftovers such as C_9, which it drops.
const QStringList kTypeTableFields{QStringLiteral("NUM_SUIV")};
const QStringList kItemTableFields{QStringLiteral("NUM_SUIV"), QStringLiteral("NUM_DON")};

// A row gives its name, the types and items, the catalogue, the statements and the changed flag,
// then foreign tables if there are some. An item's table is named after the type and the item,
// whatever the depth: item 6 inside item 5 gets ATTR_900001_C_6, and item 7 inside item 6 becomes
// column C_7 there. When item 5 turns into a 'Tableau', its new table comes before the drop of the
// old column C_5.
std::vector<PlanCase> planCases()
{
    // In the row about dropped tables, ATTR_777 and ATTR_900001_C_44 have the right shape and key
    // but no definition, so they go. ATTR_123 has a foreign key name, INTEG_12, and ATTR_FOO and
    // ATTR_900001_C_5X a foreign shape, so they stay and are reported. GEN_SUIVI_INDIV, without
    // the ATTR_ prefix, is neither dropped nor reported.
    return {
        {"a new type gets its table, key and three grants",
         {{kType}, {}},
         {},
         QStringList{QStringLiteral("CREATE TABLE ATTR_900001 (NUM_SUIV ID_NUM NOT NULL)"),
                     QStringLiteral("ALTER TABLE ATTR_900001 ADD CONSTRAINT PK_ATTR_900001 PRIMARY KEY (NUM_SUIV)")}
             + grantsOn(QStringLiteral("ATTR_900001")),
         true},
        {"a new type's items get their columns in the table just made",
         {{kType}, {item(1, "Oui/Non"), item(2, "Flottant")}},
         {},
         QStringList{QStringLiteral("CREATE TABLE ATTR_900001 (NUM_SUIV ID_NUM NOT NULL)"),
                     QStringLiteral("ALTER TABLE ATTR_900001 ADD CONSTRAINT PK_ATTR_900001 PRIMARY KEY (NUM_SUIV)")}
             + grantsOn(QStringLiteral("ATTR_900001"))
             + QStringList{QStringLiteral("ALTER TABLE ATTR_900001 ADD C_1 SMALLINT DEFAULT 0"),
                           QStringLiteral("ALTER TABLE ATTR_900001 ADD C_2 DOUBLE PRECISION")},
         true},
        {"an existing table gets only its missing column",
         {{kType}, {item(1, "Texte"), item(2, "Entier"), item(3, "Date")}},
         {{QStringLiteral("ATTR_900001"),
           generated(QStringLiteral("ATTR_900001"), kTypeTableFields + QStringList{"C_1", "C_3"})}},
         {QStringLiteral("ALTER TABLE ATTR_900001 ADD C_2 INTEGER")},
         true},
        {"'Texte' changed to 'Tableau' drops the column and makes the item's table",
         {{kType}, {item(5, "Tableau")}},
         {{QStringLiteral("ATTR_900001"),
           generated(QStringLiteral("ATTR_900001"), kTypeTableFields + QStringList{"C_5"})}},
         itemTable(QStringLiteral("ATTR_900001_C_5"), false)
             + QStringList{QStringLiteral("ALTER TABLE ATTR_900001\n DROP C_5")},
         true},
        {"a table item nested in another carries its parent's row number",
         {{kType}, {item(5, "Tableau"), item(6, "Tableau", 5), item(7, "Individu", 6)}},
         {{QStringLiteral("ATTR_900001"), generated(QStringLiteral("ATTR_900001"), kTypeTableFields)},
          {QStringLiteral("ATTR_900001_C_5"), generated(QStringLiteral("ATTR_900001_C_5"), kItemTableFields)}},
         itemTable(QStringLiteral("ATTR_900001_C_6"), true)
             + QStringList{QStringLiteral("ALTER TABLE ATTR_900001_C_6 ADD C_7 INTEGER")},
         true},
        {"an unknown kind gets no column and still counts as a change",
         {{kType}, {item(8, "Photo"), item(5, "Tableau"), item(9, "Signature", 5)}},
         {{QStringLiteral("ATTR_900001"), generated(QStringLiteral("ATTR_900001"), kTypeTableFields)},
          {QStringLiteral("ATTR_900001_C_5"), generated(QStringLiteral("ATTR_900001_C_5"), kItemTableFields)}},
         {},
         true},
        {"a run that only drops columns is no change",
         {{kType}, {item(1, "Texte"), item(5, "Tableau"), item(6, "Date", 5)}},
         {{QStringLiteral("ATTR_900001"),
           generated(QStringLiteral("ATTR_900001"), kTypeTableFields + QStringList{"C_1", "C_9", "C_X"})},
          {QStringLiteral("ATTR_900001_C_5"),
           generated(QStringLiteral("ATTR_900001_C_5"), kItemTableFields + QStringList{"C_6", "C_4"})}},
         {QStringLiteral("ALTER TABLE ATTR_900001\n DROP C_9"), QStringLiteral("ALTER TABLE ATTR_900001\n DROP C_X"),
          QStringLiteral("ALTER TABLE ATTR_900001_C_5\n DROP C_4")},
         false},
        {"only tables of the generator's shape and key are dropped",
         {{kType, {9000012, QStringLiteral("Sept chiffres")}}, {}},
         {{QStringLiteral("ATTR_900001"), generated(QStringLiteral("ATTR_900001"), kTypeTableFields)},
          {QStringLiteral("ATTR_9000012"), generated(QStringLiteral("ATTR_9000012"), kTypeTableFields)},
          {QStringLiteral("ATTR_FOO"), generated(QStringLiteral("ATTR_FOO"), kTypeTableFields)},
          {QStringLiteral("ATTR_123"), table(kTypeTableFields, QStringLiteral("INTEG_12"))},
          {QStringLiteral("ATTR_900001_C_5X"), generated(QStringLiteral("ATTR_900001_C_5X"), kItemTableFields)},
          {QStringLiteral("ATTR_777"), generated(QStringLiteral("ATTR_777"), kTypeTableFields)},
          {QStringLiteral("ATTR_900001_C_44"), generated(QStringLiteral("ATTR_900001_C_44"), kItemTableFields)},
          {QStringLiteral("GEN_SUIVI_INDIV"), table({}, QStringLiteral("PK_GEN_SUIVI_INDIV"))}},
         {QStringLiteral("DROP TABLE ATTR_777"), QStringLiteral("DROP TABLE ATTR_900001_C_44")},
         true,
         {QStringLiteral("ATTR_123"), QStringLiteral("ATTR_900001_C_5X"), QStringLiteral("ATTR_FOO")}},
        {"a deleted type drops its table; its remaining table items keep theirs",
         {{}, {item(5, "Tableau"), item(6, "Texte", 5)}},
         {{QStringLiteral("ATTR_900001"),
           generated(QStringLiteral("ATTR_900001"), kTypeTableFields + QStringList{"C_1"})},
          {QStringLiteral("ATTR_900001_C_5"),
           generated(QStringLiteral("ATTR_900001_C_5"), kItemTableFields + QStringList{"C_6"})}},
         {QStringLiteral("DROP TABLE ATTR_900001")},
         true},
        {"tables in line with the definitions need nothing",
         {{kType}, {item(1, "Texte"), item(5, "Tableau"), item(6, "Tableau", 5), item(7, "Conseiller", 6)}},
         {{QStringLiteral("ATTR_900001"),
           generated(QStringLiteral("ATTR_900001"), kTypeTableFields + QStringList{"C_1"})},
          {QStringLiteral("ATTR_900001_C_5"), generated(QStringLiteral("ATTR_900001_C_5"), kItemTableFields)},
          {QStringLiteral("ATTR_900001_C_6"),
           generated(QStringLiteral("ATTR_900001_C_6"), kItemTableFields + QStringList{"NUM_DON_PARENT", "C_7"})}},
         {},
         false},
    };
}

TEST(AttribTablePlanner, StatementsAndResultFollowTheDefinitions)
{
    for (const PlanCase& c : planCases()) {
        const Planner::Plan plan = Planner::plan(c.definitions, c.catalogue, QStringLiteral("userpublic"));
        // These checks do not stop the loop, so one failing row does not hide the next, and the
        // row's name tells which one failed.
        EXPECT_EQ(plan.statements(), c.statements) << c.name;
        EXPECT_EQ(plan.changed, c.changed) << c.name;
        EXPECT_EQ(plan.foreignTables, c.foreignTables) << c.name;
    }
}

// Folder steps share one list with the SQL but do not show in statements(), so this test reads the
// steps themselves.
TEST(AttribTablePlanner, EachTypeGetsItsCleanedReportFolderAfterItsColumns)
{
    const Planner::Definitions definitions{
        {{900001, QStringLiteral("Bio/Conversion: 2024")}, {900002, QStringLiteral("PAC")}}, {item(1, "Texte")}};
    const Planner::Catalogue catalogue{
        {QStringLiteral("ATTR_900001"), generated(QStringLiteral("ATTR_900001"), kTypeTableFields)},
        {QStringLiteral("ATTR_900002"), generated(QStringLiteral("ATTR_900002"), kTypeTableFields)}};
    const Planner::Plan plan = Planner::plan(definitions, catalogue, QStringLiteral("USERPUBLIC"));
    // Must stop the test on failure, as the steps are indexed below. Three are expected: one new
    // column for the first type and a folder for each of the two types.
    ASSERT_EQ(plan.steps.size(), 3);
    EXPECT_EQ(plan.steps[0].kind, Planner::Step::Statement);
    EXPECT_EQ(plan.steps[0].text, QStringLiteral("ALTER TABLE ATTR_900001 ADD C_1 VARCHAR(80)"));
    EXPECT_EQ(plan.steps[1].kind, Planner::Step::ReportFolder);
    // The slash and the colon each become a dash, while the space stays.
    EXPECT_EQ(plan.steps[1].text, QStringLiteral("Bio-Conversion- 2024"));
    EXPECT_EQ(plan.steps[2].text, QStringLiteral("PAC"));
}

// The accent and the hyphen do not fit a plain SQL name, so the account is put in double quotes,
// and still in capitals: é becomes É.
TEST(AttribTablePlanner, APreLoginAccountThatIsNoPlainNameIsQuoted)
{
    const Planner::Plan plan = Planner::plan({{kType}, {}}, {}, QStringLiteral("pré-login"));
    EXPECT_TRUE(plan.statements().contains(
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE ATTR_900001 TO \"PRÉ-LOGIN\"")));
}

} // namespace
