/*
 * Checks how the SQL of an analysis axis is put together and which SQL may be run as an axis. The
 * first tests compare the text that AxisSqlBuilder produces from a base selection, a view name,
 * its columns and the attribute definitions. The later ones run such text through AxisQuery on a
 * fresh copy of a Firebird database, over views made to fit, since the server alone can confirm
 * that names and aliases are accepted. The last group feeds AxisQuery statements that write, move
 * sequences or set context variables and checks that nothing has changed afterwards.
 */
#include "modules/analysis/AxisQuery.h"
#include "modules/analysis/AxisSqlBuilder.h"
#include "modules/analysis/FollowUpBaseSelection.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/ui/code_editor_files.h"

#include <gtest/gtest.h>

namespace {

using analysis::AttributeDefinition;
using analysis::AxisSqlBuilder;

// Ends with a comma like the real base selection, so the cases also show that this comma stays
// before an attribute column and goes when none follows.
const QString kBase = QStringLiteral("select\r\nnum_suiv \"Suivi : N° Suivi\",\r\n");

// A column belongs to an attribute when it is the code followed by _SUIV, or the same with LIB_ in
// front for its label. An alias is "Attr : " plus the caption, held to 30 characters and 31 bytes
// of UTF-8. In the case of equal captions both cut to "Attr : Surface totale des parc", so the
// second gives up two more characters to make room for " 2" and is again 30 long.
TEST(AxisSqlBuilder, Cases)
{
    struct Case {
        const char* name;
        QStringList columns;
        QList<AttributeDefinition> attributes;
        QString expectedItems; // what follows the base's last column
    };
    const QList<AttributeDefinition> hectares{
        {7, QStringLiteral("HECT"), QStringLiteral("Nombre d'hectares de l'exploitation")}};
    const Case cases[] = {
        {"apostrophes, prefix, cut to 30 characters, trailing blank removed",
         {QStringLiteral("NUM_SUIV"), QStringLiteral("HECT_SUIV")},
         hectares,
         QStringLiteral(",\r\nHECT_SUIV \"Attr : Nombre d hectares de l\"")},
        {"the label column of an item",
         {QStringLiteral("LIB_HECT_SUIV")},
         hectares,
         QStringLiteral(",\r\nLIB_HECT_SUIV \"Attr : Libellé Nombre d hectar\"")},
        {"an item without code goes by its number; other columns skipped, no comma after the last",
         {QStringLiteral("C_9_SUIV"), QStringLiteral("OTHER"), QStringLiteral("LIB_C_9_SUIV")},
         {{9, QString(), QStringLiteral("Surface")}},
         QStringLiteral(",\r\nC_9_SUIV \"Attr : Surface\",\r\nLIB_C_9_SUIV \"Attr : Libellé Surface\"")},
        {"no attribute column: the base's final comma goes", {QStringLiteral("NUM_SUIV")}, hectares, QString()},
        {"two captions equal after the cut",
         {QStringLiteral("A_SUIV"), QStringLiteral("B_SUIV")},
         {{1, QStringLiteral("A"), QStringLiteral("Surface totale des parcelles A")},
          {2, QStringLiteral("B"), QStringLiteral("Surface totale des parcelles B")}},
         QStringLiteral(
             ",\r\nA_SUIV \"Attr : Surface totale des parc\",\r\nB_SUIV \"Attr : Surface totale des pa 2\"")},
        {"a double quote in a caption is doubled",
         {QStringLiteral("Q_SUIV")},
         {{1, QStringLiteral("Q"), QStringLiteral("Taille \"XL\"")}},
         QStringLiteral(",\r\nQ_SUIV \"Attr : Taille \"\"XL\"\"\"")},
        {"a column that is not a plain upper-case name is quoted",
         {QStringLiteral("low_SUIV")},
         {{1, QStringLiteral("low"), QStringLiteral("Bas")}},
         QStringLiteral(",\r\n\"low_SUIV\" \"Attr : Bas\"")},
        {"a code stored in lower case names the upper-case columns the view was made with",
         {QStringLiteral("HECT_SUIV"), QStringLiteral("LIB_HECT_SUIV")},
         {{7, QStringLiteral("hect"), QStringLiteral("Surface")}},
         QStringLiteral(",\r\nHECT_SUIV \"Attr : Surface\",\r\nLIB_HECT_SUIV \"Attr : Libellé Surface\"")},
        {"accented caption cut to 31 bytes of UTF-8",
         {QStringLiteral("E_SUIV")},
         {{1, QStringLiteral("E"), QStringLiteral("Éléments élevés à côté é")}},
         QStringLiteral(",\r\nE_SUIV \"Attr : Éléments élevés à c\"")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Compared as std::string so that a failure prints readable text instead of the bytes of a
        // QString.
        EXPECT_EQ(AxisSqlBuilder::build(kBase, QStringLiteral("V_ATTR_DEP_X"), testCase.columns, testCase.attributes)
                      .toStdString(),
                  (QStringLiteral("select\r\nnum_suiv \"Suivi : N° Suivi\"") + testCase.expectedItems
                   + QStringLiteral("\r\nfrom V_ATTR_DEP_X"))
                      .toStdString());
    }
}

TEST(AxisSqlBuilder, AliasesHoldTheServerLimits)
{
    // With its apostrophes turned into blanks, the caption has a blank as its 30th character;
    // dropping it leaves 29.
    EXPECT_EQ(AxisSqlBuilder::aliasFor(QStringLiteral("Nombre d'hectares de l'exploitation")).size(), 29);
    // 26 characters, of which five are accented and take two bytes, make 31 bytes. The next
    // letter, "ô", would need two more.
    EXPECT_EQ(AxisSqlBuilder::aliasFor(QStringLiteral("Éléments élevés à côté é")).toUtf8().size(), 31);
    EXPECT_EQ(AxisSqlBuilder::aliasFor(QStringLiteral("Éléments élevés à côté")),
              QStringLiteral("Attr : Éléments élevés à c"));
}

// A type or item without a code is named by its number, the item with C_ in front. A code that
// does not fit a plain name, such as one with a blank or a semicolon, gives an empty view name,
// and a caller must be ready for that.
TEST(AxisSqlBuilder, ViewNamesAndLabels)
{
    const AttributeDefinition coded{12, QStringLiteral("PARC"), QStringLiteral("Parcelles")};
    const AttributeDefinition uncoded{12, QString(), QStringLiteral("Parcelles")};
    EXPECT_EQ(AxisSqlBuilder::typeViewName(QStringLiteral("PAC"), 3), QStringLiteral("V_ATTR_DEP_PAC"));
    EXPECT_EQ(AxisSqlBuilder::typeViewName(QString(), 3), QStringLiteral("V_ATTR_DEP_3"));
    EXPECT_EQ(AxisSqlBuilder::tableItemViewName(QStringLiteral("PAC"), 3, coded),
              QStringLiteral("V_ATTR_DEP_PAC_PARC"));
    EXPECT_EQ(AxisSqlBuilder::tableItemViewName(QString(), 3, uncoded), QStringLiteral("V_ATTR_DEP_3_C_12"));
    EXPECT_EQ(AxisSqlBuilder::typeViewName(QStringLiteral("P C"), 3), QString());
    EXPECT_EQ(AxisSqlBuilder::typeViewName(QStringLiteral("X;drop"), 3), QString());
    EXPECT_EQ(AxisSqlBuilder::typeViewName(QString(21, u'A'), 3), QString()); // 32 bytes
    // The prefix V_ATTR_DEP_ takes 11 bytes, so a code of 20 letters just reaches the limit of 31.
    EXPECT_EQ(AxisSqlBuilder::typeViewName(QString(20, u'A'), 3).size(), 31);
    EXPECT_EQ(AxisSqlBuilder::fittedLabel(QStringLiteral("Suivi "), QString(60, u'x')).size(), 50);
    EXPECT_EQ(AxisSqlBuilder::fittedLabel(QStringLiteral("Tableau "), QStringLiteral("Parcelles")),
              QStringLiteral("Tableau Parcelles"));
}

// Guards the format that others rely on: build removes or keeps the final comma, and createView
// below takes the first word of a line as its column name. The 64 lines are "select" and 63
// columns.
TEST(AxisSqlBuilder, TheBaseSelectionHasOneCommaEndedLinePerColumnOfTheAttributeViews)
{
    const QStringList lines = analysis::FollowUpBaseSelection::kText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 64);
    EXPECT_EQ(lines.first(), QStringLiteral("select"));
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].endsWith(u',')) << lines[i].toStdString();
}

// Connects each test to a fresh copy of the database, so views, tables and sequence moves do not
// carry over from one test to the next.
class AxisOnDatabaseTest : public ::testing::Test {
protected:
    AxisOnDatabaseTest() : database(testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy())) {}

    // A view with every column of the base selection and the given attribute columns.
    void createView(const QString& name, const QStringList& extraColumns)
    {
        QStringList columns;
        // Skips the "select" line and takes the text before the first blank as the column name,
        // which leaves out the quoted caption.
        for (const QString& line :
             analysis::FollowUpBaseSelection::kText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
            columns.append(line.section(u' ', 0, 0));
        columns += extraColumns;
        // rdb$database has exactly one row, so a view selecting a constant 1 per column from it
        // has one row too, and the tests can expect a count of 1.
        QStringList values;
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(QStringLiteral("1"));
        testdb::execute(*database,
                        QStringLiteral("create view %1 (%2) as select %3 from rdb$database")
                            .arg(name, columns.join(u','), values.join(u',')));
    }

    // Opens the text the way an axis is opened, with AxisQuery's own checks, and fetches to the
    // end before counting. A refusal or a server error leaves it as a DatabaseError.
    int rowsOf(const QString& sql)
    {
        analysis::AxisQuery axis(database.get());
        axis.open(sql);
        axis.query()->fetchAll();
        return axis.query()->recordCount();
    }

    std::unique_ptr<db::Database> database;
};

TEST_F(AxisOnDatabaseTest, TheBaseSelectionAndAccentedAliasesRun)
{
    // The view has the base columns and three attribute columns. The captions are long and
    // accented, so their aliases must be cut and still be accepted by the server.
    createView(QStringLiteral("V_ATTR_DEP_T1"),
               {QStringLiteral("E_SUIV"), QStringLiteral("LIB_E_SUIV"), QStringLiteral("F_SUIV")});
    const QList<AttributeDefinition> attributes{
        {1, QStringLiteral("E"), QStringLiteral("Éléments élevés à côté é")},
        {2, QStringLiteral("F"), QStringLiteral("Attr : Éléments élevés à côté")}};
    const QString sql = AxisSqlBuilder::build(
        analysis::FollowUpBaseSelection::kText, QStringLiteral("V_ATTR_DEP_T1"),
        {QStringLiteral("E_SUIV"), QStringLiteral("LIB_E_SUIV"), QStringLiteral("F_SUIV")}, attributes);
    EXPECT_EQ(rowsOf(sql), 1);
    // The list search wraps the axis: its aliases must be unique.
    EXPECT_EQ(rowsOf(QStringLiteral("select * from (") + sql + QStringLiteral(") where 1 = 1")), 1);
    // Without attribute columns the base's last comma must be gone, or the server would reject the
    // statement.
    EXPECT_EQ(
        rowsOf(AxisSqlBuilder::build(analysis::FollowUpBaseSelection::kText, QStringLiteral("V_ATTR_DEP_T1"), {}, {})),
        1);
}

TEST_F(AxisOnDatabaseTest, ThirtyCharactersAloneCanExceedTheServersNameLimit)
{
    // 29 characters, 36 bytes of UTF-8: what a cut to 30 characters alone would write.
    EXPECT_THROW(rowsOf(QStringLiteral("select 1 \"Attr : Éléments élevés à côté\" from rdb$database")),
                 db::DatabaseError);
    // The same caption passes through aliasFor, which also cuts by bytes, and the server then
    // accepts it.
    EXPECT_EQ(rowsOf(QStringLiteral("select 1 \"") + AxisSqlBuilder::aliasFor(QStringLiteral("Éléments élevés à côté"))
                     + QStringLiteral("\" from rdb$database")),
              1);
}

// Holds the shipped template to the format of the base selection: a "select" line, then one column
// per line ending in a comma. A view is built from the names found there, so the test follows the
// template when its columns change.
TEST_F(AxisOnDatabaseTest, TheShippedTableTemplateRunsOverATableItemView)
{
    const QString shipped =
        ui::CodeEditorFiles::readFile(qEnvironmentVariable("TAMRO_SOURCE_DIR")
                                      + QStringLiteral("/modules/analysis/install/rc_TemplateSelectAttr.sql"));
    const QStringList lines = shipped.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("select"));
    QStringList columns;
    for (const QString& line : lines.mid(1)) {
        EXPECT_TRUE(line.endsWith(u',')) << line.toStdString();
        columns.append(line.section(u' ', 0, 0));
    }
    QStringList values;
    // One value more than the template has columns, for the SURF_SUIV column added to the view.
    for (qsizetype i = 0; i < columns.size() + 1; ++i)
        values.append(QStringLiteral("1"));
    testdb::execute(*database,
                    QStringLiteral("create view V_ATTR_DEP_T1_PARC (%1, SURF_SUIV) as select %2 from rdb$database")
                        .arg(columns.join(u','), values.join(u',')));
    const QString sql =
        AxisSqlBuilder::build(shipped, QStringLiteral("V_ATTR_DEP_T1_PARC"), {QStringLiteral("SURF_SUIV")},
                              {{1, QStringLiteral("SURF"), QStringLiteral("Surface")}});
    EXPECT_EQ(rowsOf(QStringLiteral("select * from (") + sql + QStringLiteral(") where 1 = 1")), 1);
}

class AxisQueryGuardTest : public AxisOnDatabaseTest {
protected:
    AxisQueryGuardTest()
    {
        // Table T starts with a single row, so a changed count or a failed check on it shows that
        // a refused statement did run. P_INSERTS is selectable and writes a row before it returns
        // one, which makes it a write hidden behind a select.
        testdb::execute(*database, QStringLiteral("create table T (N integer)"));
        testdb::execute(*database, QStringLiteral("insert into T values (1)"));
        testdb::execute(*database,
                        QStringLiteral("create procedure P_INSERTS returns (N integer) as begin "
                                       "insert into T values (2); N = 1; suspend; end"));
    }
    int rowsOfT() { return testdb::firstValue(*database, QStringLiteral("select count(*) from T")).toInt(); }
};

TEST_F(AxisQueryGuardTest, ASelectRuns)
{
    EXPECT_EQ(rowsOf(QStringLiteral("select N \"Numéro\" from T")), 1);
}

TEST_F(AxisQueryGuardTest, OtherStatementsAreRefusedBeforeTheyRun)
{
    for (const QString& sql : {QStringLiteral("delete from T"), QStringLiteral("update T set N = 5"),
                               QStringLiteral("execute procedure P_INSERTS")}) {
        SCOPED_TRACE(sql.toStdString());
        try {
            rowsOf(sql);
            // Reached when the statement was accepted; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "ran";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.message(), analysis::AxisQuery::kNotASelectMessage);
        }
    }
    // Neither the delete nor the procedure's insert has taken effect.
    EXPECT_EQ(rowsOfT(), 1);
}

// A read-only transaction is not enough for these. Firebird moves sequences outside transaction
// control, so a rollback does not take the change back, and a USER_SESSION variable lasts as long
// as the connection. They must therefore be recognised in the text before it reaches the server.
TEST_F(AxisQueryGuardTest, SelectsThatMoveSequencesOrSetContextsAreRefusedBeforeTheyRun)
{
    // An increment of 0 reads the sequence without moving it.
    const auto numbering = [this] {
        return testdb::firstValue(*database, QStringLiteral("select gen_id(INC_NUM_INDIV, 0) from rdb$database"))
            .toLongLong();
    };
    const qint64 before = numbering();
    // The spellings vary on purpose: upper and lower case, a comment between the function name and
    // its parenthesis, a line break inside "next value for", and a call inside a subquery. An
    // execute block is refused even when it writes nothing.
    const QString refused[] = {
        QStringLiteral("select gen_id(INC_NUM_INDIV, 2000000000) as X from rdb$database"),
        QStringLiteral("select N, GEN_ID /* comment */ (INC_NUM_INDIV, 1) from T"),
        QStringLiteral("select next value for INC_NUM_INDIV from rdb$database"),
        QStringLiteral("select N from T where N < (select Next\r\nValue For INC_NUM_INDIV from rdb$database)"),
        QStringLiteral("select rdb$set_context('USER_SESSION', 'X', '1') from rdb$database"),
        QStringLiteral("select N from T for update"),
        QStringLiteral("execute block returns (N integer) as begin N = gen_id(INC_NUM_INDIV, 5); suspend; end"),
        QStringLiteral("execute block returns (N integer) as begin N = 1; suspend; end"),
        QStringLiteral("set generator INC_NUM_INDIV to 5"),
    };
    for (const QString& sql : refused) {
        SCOPED_TRACE(sql.toStdString());
        try {
            rowsOf(sql);
            ADD_FAILURE() << "ran";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(error.message(), analysis::AxisQuery::kNotASelectMessage);
        }
    }
    // The server refuses a locking select in the read-only transaction, before it runs.
    EXPECT_THROW(rowsOf(QStringLiteral("select N from T with lock")), db::DatabaseError);
    // The first refused select alone would have moved the sequence by 2000000000.
    EXPECT_EQ(numbering(), before);
    EXPECT_TRUE(
        testdb::firstValue(*database, QStringLiteral("select rdb$get_context('USER_SESSION', 'X') from rdb$database"))
            .isNull());
    // Words in captions, texts and comments call nothing.
    for (const QString& sql :
         {QStringLiteral("select N \"gen_id(\" from T"), QStringLiteral("select 'next value for' \"X\" from T"),
          QStringLiteral("select N /* rdb$set_context( */ from T -- gen_id(\r\n"),
          QStringLiteral("select N \"Prochain\" from T where 'rdb$set_context(' <> ''"),
          QStringLiteral("/* axe */ with R as (select N from T) select N from R")}) {
        SCOPED_TRACE(sql.toStdString());
        EXPECT_EQ(rowsOf(sql), 1);
    }
}

// The text is a plain select, so nothing in it gives the insert away. The read-only transaction is
// what stops it, when the procedure tries to write, and the row count confirms that T is
// unchanged.
TEST_F(AxisQueryGuardTest, ASelectableProcedureThatWritesFailsInTheReadOnlyTransaction)
{
    EXPECT_THROW(rowsOf(QStringLiteral("select * from P_INSERTS")), db::DatabaseError);
    EXPECT_EQ(rowsOfT(), 1);
}

} // namespace
