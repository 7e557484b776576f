/*
 * Runs the attribute table generator and the follow-up type numbering against a real embedded
 * database. Tests describe types as rows in REF_SP and REF_MODELE_DON, call run(), then read the
 * system tables to see which tables, keys, triggers and grants came out. The last tests make two
 * connections compete for the same type number. Each test gets a fresh database copy and resources
 * folder, so the first type added is 900001 every time.
 */
#include "framework_test_support.h"

#include "core/framework/Session.h"
#include "core/framework/UAttribTableGenerator.h"
#include "core/framework/UFollowUpTypeNumber.h"
#include "core/framework/UStandInMainWindow.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

using testdb::execute;
using testdb::firstValue;

// Returns the first column of each row as text. System tables pad names with blanks, hence the
// trim, without which comparisons with plain names would fail.
QStringList column(db::Database& database, const QString& sql, const QVariantList& params = {})
{
    QStringList values;
    db::Transaction transaction(&database);
    // The transaction only reads and is never committed here, so it ends by rollback when it goes
    // out of scope.
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    db::Statement select(&database, &transaction);
    select.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        select.setParam(i, params[i]);
    select.execute();
    while (select.fetch())
        values << select.value(0).toString().trimmed();
    return values;
}

// Ordered by field position, so comparing the result also checks the order in which columns were
// added.
QStringList fieldsOf(db::Database& database, const QString& table)
{
    return column(database,
                  QStringLiteral("select RDB$FIELD_NAME from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ? "
                                 "order by RDB$FIELD_POSITION"),
                  {table});
}

QString primaryKeyOf(db::Database& database, const QString& table)
{
    return firstValue(database,
                      QStringLiteral("select RDB$CONSTRAINT_NAME from RDB$RELATION_CONSTRAINTS "
                                     "where RDB$RELATION_NAME = ? and RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                      {table})
        .toString()
        .trimmed();
}

// "USER:kind:privileges" for each grantee of a table, privileges sorted (kind 8 user, 13 role).
QStringList grantsOf(db::Database& database, const QString& table)
{
    // The inner query sorts the privileges so that list() joins them in a steady order: D, I, S
    // and U become DISU. SYSDBA is filtered out, as its own rights would otherwise appear for each
    // table.
    return column(
        database,
        QStringLiteral("select trim(RDB$USER) || ':' || RDB$USER_TYPE || ':' || list(trim(RDB$PRIVILEGE), '') "
                       "from (select RDB$USER, RDB$USER_TYPE, RDB$PRIVILEGE from RDB$USER_PRIVILEGES "
                       "      where RDB$RELATION_NAME = ? and RDB$USER <> 'SYSDBA' "
                       "      order by RDB$USER, RDB$PRIVILEGE) "
                       "group by RDB$USER, RDB$USER_TYPE order by 1"),
        {table});
}

// The name is compared as the catalogue stores it, so callers must pass it in upper case.
bool tableExists(db::Database& database, const QString& table)
{
    return firstValue(database, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?"),
                      {table})
               .toInt()
        == 1;
}

// Members are destroyed in reverse order, so the connection closes before the temporary folder is
// removed.
class AttribTableGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.isValid());
        // The generator does not create Etats/Suivi itself, so the folder has to be there for
        // report folders to appear under it.
        ASSERT_TRUE(QDir().mkpath(resources.path() + QStringLiteral("/Etats/Suivi")));
        path = testdb::EmbeddedTestDatabase::freshCopy();
        database = testdb::EmbeddedTestDatabase::connect(path);
    }

    TAttribTableGenerator::Result run()
    {
        // The account named here is the one the grants test expects to find with DISU on every
        // generated table. The folder is passed with its trailing slash.
        return TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), resources.path() + u'/'});
    }

    // Returns the number drawn for the type, which becomes part of its table names.
    int addType(const QString& label) { return TFollowUpTypeNumber::insertType(*database, label); }

    // A null parent puts the item at the top level; otherwise parent is the number of the table
    // item that holds it.
    void addItem(int number, int type, const QString& kind, const QVariant& parent = {})
    {
        execute(*database,
                QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                               "LIB_MOD_DON, TYPE_MOD_DON) values (?, ?, ?, ?, ?)"),
                {number, type, parent, QStringLiteral("Donnée %1").arg(number), kind});
    }

    // A type with two columns, a table item with one column and a nested table item with one.
    int addDefinedType(const QString& label)
    {
        // The numbers are fixed because the expected names contain them. For type 900001, items 1
        // and 2 become C_1 and C_2 of ATTR_900001, item 6 becomes C_6 of ATTR_900001_C_5, and item
        // 8 becomes C_8 of ATTR_900001_C_7. Items 5 and 7 are tables and give their parent no
        // column.
        const int type = addType(label);
        addItem(1, type, QStringLiteral("Texte"));
        addItem(2, type, QStringLiteral("Oui/Non"));
        addItem(5, type, QStringLiteral("Tableau"));
        addItem(6, type, QStringLiteral("Entier"), 5);
        addItem(7, type, QStringLiteral("Tableau"), 5);
        addItem(8, type, QStringLiteral("Date"), 7);
        return type;
    }

    QTemporaryDir resources;
    QString path;
    std::unique_ptr<db::Database> database;
};

TEST_F(AttribTableGeneratorTest, AFullRunCreatesTablesKeysTriggersGrantsAndReportFolders)
{
    const int type = addDefinedType(QStringLiteral("Bio/Bilan: 2024"));
    // Every name below contains this number, so going on with another one would only produce
    // misleading failures.
    ASSERT_EQ(type, 900001);

    EXPECT_TRUE(run().changed);

    EXPECT_EQ(fieldsOf(*database, "ATTR_900001"), (QStringList{"NUM_SUIV", "C_1", "C_2"}));
    EXPECT_EQ(fieldsOf(*database, "ATTR_900001_C_5"), (QStringList{"NUM_SUIV", "NUM_DON", "C_6"}));
    // Only the nested table has NUM_DON_PARENT, which ties its rows to a row of the table above.
    // Its name carries item 7 alone, not the path through item 5.
    EXPECT_EQ(fieldsOf(*database, "ATTR_900001_C_7"), (QStringList{"NUM_SUIV", "NUM_DON", "NUM_DON_PARENT", "C_8"}));
    for (const QString table : {"ATTR_900001", "ATTR_900001_C_5", "ATTR_900001_C_7"}) {
        EXPECT_EQ(primaryKeyOf(*database, table), "PK_" + table);
        // The read-only role reads; the pre-login account and the users' role write; nobody else.
        EXPECT_EQ(grantsOf(*database, table), (QStringList{"PELMOR:13:S", "USERPUBLIC:8:DISU", "USERRUO:13:DISU"}))
            << qPrintable(table);
    }
    // Only the tables of table items have a trigger, since it fills in NUM_DON. Rows of
    // ATTR_900001 are keyed by the NUM_SUIV the caller supplies.
    EXPECT_EQ(column(*database,
                     QStringLiteral("select RDB$TRIGGER_NAME from RDB$TRIGGERS where RDB$RELATION_NAME starting with "
                                    "'ATTR_' order by 1")),
              (QStringList{"ATTR_900001_C_5_BI", "ATTR_900001_C_7_BI"}));
    // The slash and the colon cannot stay in a folder name, so each became a hyphen, while the
    // blank was kept.
    EXPECT_TRUE(QDir(resources.path() + QStringLiteral("/Etats/Suivi/Bio-Bilan- 2024")).exists());

    // The generated names are the unquoted ones every reader writes.
    execute(*database, QStringLiteral("insert into attr_900001 (num_suiv, c_1, c_2) values (1, 'oui', 1)"));
    // Created with C_1 in upper case and filled through c_1: Firebird folds unquoted names to
    // upper case, so both reach the same column.
    EXPECT_EQ(firstValue(*database, QStringLiteral("select C_1 from ATTR_900001 where NUM_SUIV = 1")).toString(),
              "oui");
}

TEST_F(AttribTableGeneratorTest, ARowOfATableItemTakesItsNumberFromTheSharedGenerator)
{
    addDefinedType(QStringLiteral("Bio"));
    run();
    // A step of 0 reads the generator without advancing it, so the numbers expected below are
    // counted from here.
    const qint64 before =
        firstValue(*database, QStringLiteral("select gen_id(INC_NUM_DON_ATTR, 0) from RDB$DATABASE")).toLongLong();
    // NUM_DON is left out so that the trigger supplies it. This row gets before + 1, which the
    // next insert names as its parent.
    execute(*database, QStringLiteral("insert into ATTR_900001_C_5 (NUM_SUIV, C_6) values (1, 42)"));
    execute(*database,
            QStringLiteral("insert into ATTR_900001_C_7 (NUM_SUIV, NUM_DON_PARENT, C_8) values (1, ?, current_date)"),
            {before + 1});
    EXPECT_EQ(column(*database, QStringLiteral("select NUM_DON from ATTR_900001_C_5")),
              QStringList{QString::number(before + 1)});
    // Getting before + 2 here shows that both tables draw from one generator, so a NUM_DON is not
    // repeated between them.
    EXPECT_EQ(column(*database, QStringLiteral("select NUM_DON from ATTR_900001_C_7")),
              QStringList{QString::number(before + 2)});
}

TEST_F(AttribTableGeneratorTest, ASecondRunExecutesNothing)
{
    addDefinedType(QStringLiteral("Bio"));
    ASSERT_TRUE(run().changed);
    // Nothing changed in the definitions, so the run must find the schema already as described. On
    // failure the message lists the statements it wrongly executed.
    const TAttribTableGenerator::Result second = run();
    EXPECT_FALSE(second.changed);
    EXPECT_TRUE(second.executed.isEmpty()) << qPrintable(second.executed.join(u'\n'));
}

TEST_F(AttribTableGeneratorTest, ARefusedStatementStopsTheRunAndKeepsWhatRanBefore)
{
    const int first = addType(QStringLiteral("Bio"));
    addItem(1, first, QStringLiteral("Texte"));
    addItem(2, first, QStringLiteral("Entier"));
    run();
    // The view depends on C_2, so Firebird refuses to drop that column.
    execute(*database, QStringLiteral("create view V_TEST_ATTR as select NUM_SUIV, C_2 from ATTR_900001"));

    // The next run makes the new type's table, then cannot drop the column the view uses.
    execute(*database, QStringLiteral("delete from REF_MODELE_DON where NUM_MOD_DON = 2"));
    // This second type gives the run something to create before it reaches the refused drop.
    const int second = addType(QStringLiteral("Conversion"));
    addItem(3, second, QStringLiteral("Date"));
    try {
        run();
        // FAIL returns from the test and throws nothing, so the handler below sees only the
        // database's own error.
        FAIL() << "the drop of a column in use was accepted";
    } catch (const db::DatabaseError& error) {
        EXPECT_NE(error.firebirdCode(), 0);
    }
    // The new table and its key outlive the error, so the run is not one transaction undone as a
    // whole.
    EXPECT_TRUE(tableExists(*database, "ATTR_900002"));
    EXPECT_EQ(primaryKeyOf(*database, "ATTR_900002"), "PK_ATTR_900002");
    EXPECT_EQ(fieldsOf(*database, "ATTR_900001"), (QStringList{"NUM_SUIV", "C_1", "C_2"}));
    // Nothing after the refused statement ran.
    EXPECT_EQ(fieldsOf(*database, "ATTR_900002"), QStringList{"NUM_SUIV"});
}

TEST_F(AttribTableGeneratorTest, TablesItDidNotMakeAreLeftAlone)
{
    addType(QStringLiteral("Bio"));
    execute(*database, QStringLiteral("create table ATTR_FOO (ID integer not null primary key)"));
    execute(*database, QStringLiteral("create table ATTR_123 (NUM_SUIV integer not null)"));
    execute(*database,
            QStringLiteral("create table ATTR_777 (NUM_SUIV integer not null, "
                           "constraint PK_ATTR_777 primary key (NUM_SUIV))"));
    // What decides is the shape as well as the name. ATTR_FOO has no type number and ATTR_123 has
    // no primary key, so both stay. ATTR_777 has NUM_SUIV under a key named PK_ATTR_777, just like
    // a generated table, and no type 777 exists, so it is dropped.
    EXPECT_TRUE(run().changed);
    EXPECT_TRUE(tableExists(*database, "ATTR_FOO"));
    EXPECT_TRUE(tableExists(*database, "ATTR_123"));
    EXPECT_FALSE(tableExists(*database, "ATTR_777"));
}

TEST_F(AttribTableGeneratorTest, AMissingSuiviFolderIsNotMadeAndDoesNotStopTheRun)
{
    // Undoes what SetUp created, leaving the resources folder itself in place.
    ASSERT_TRUE(QDir(resources.path() + QStringLiteral("/Etats/Suivi")).removeRecursively());
    addType(QStringLiteral("Bio"));
    EXPECT_TRUE(run().changed);
    EXPECT_FALSE(QDir(resources.path() + QStringLiteral("/Etats/Suivi/Bio")).exists());
    EXPECT_TRUE(tableExists(*database, "ATTR_900001"));
}

TEST_F(AttribTableGeneratorTest, TheMainWindowShowsItsStatusTextWhileItRuns)
{
    frameworktest::useTestInstallation();
    // AlterAttrib is given no folder, so the resources folder is set in the session beforehand.
    Session::current().resourcesFolder = resources.path() + u'/';
    addType(QStringLiteral("Bio"));
    TGlobalFunction functions;
    functions.DBBrelac->setDatabaseName(path);
    TStandInMainWindow mainWindow;
    EXPECT_TRUE(TAttribTableGenerator::AlterAttrib(mainWindow, functions));
    // The second call has nothing left to change and returns false, yet it still shows and clears
    // the status text, which is why four entries are expected below.
    EXPECT_FALSE(TAttribTableGenerator::AlterAttrib(mainWindow, functions));
    EXPECT_EQ(
        mainWindow.statusPanel3Texts,
        (QStringList{TAttribTableGenerator::StatusText, QString(), TAttribTableGenerator::StatusText, QString()}));
    EXPECT_TRUE(tableExists(*database, "ATTR_900001"));
    // The session is shared by the whole process, so a leftover path would point later tests at a
    // deleted folder.
    Session::current().resourcesFolder.clear();
}

TEST_F(AttribTableGeneratorTest, TypeNumbersFollowTheLargestOfTheirCategory)
{
    EXPECT_EQ(addType(QStringLiteral("Bio")), 900001);
    // The same label is accepted twice, as only the number identifies a type.
    EXPECT_EQ(addType(QStringLiteral("Bio")), 900002);
    // The largest number is now 900002, so the next type gets 900003 and the gap at 900001 is not
    // filled.
    execute(*database, QStringLiteral("delete from REF_SP where NUM_REF_SP = 900001"));
    EXPECT_EQ(addType(QStringLiteral("Conversion")), 900003);
    // Types of other categories do not count.
    execute(*database,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                           "values (910999, 910, 'Motif')"));
    EXPECT_EQ(addType(QStringLiteral("PAC")), 900004);
}

TEST_F(AttribTableGeneratorTest, TwoAttachmentsAddingATypeAtOnceBothSucceed)
{
    // The first administrator's insert is not yet committed when the second draws its number.
    db::Transaction pending(database.get());
    pending.start();
    int firstNumber = 0;
    {
        // Drawn and inserted in the same open transaction, so the other connection cannot see
        // 900001 until the commit below.
        firstNumber = TFollowUpTypeNumber::draw(*database, pending);
        db::Statement insert(database.get(), &pending);
        insert.prepare(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) "
                                      "values (?, 900, 'Premier')"));
        insert.setParam(0, firstNumber);
        insert.execute();
    }
    int secondNumber = 0;
    QString secondError;
    // The thread opens its own connection, since the two writers must be separate attachments. It
    // keeps any database error as text, because an exception leaving a thread would end the
    // program.
    std::thread second([&] {
        try {
            auto other = testdb::EmbeddedTestDatabase::connect(path);
            secondNumber = TFollowUpTypeNumber::insertType(*other, QStringLiteral("Second"));
            other->disconnect();
        } catch (const db::DatabaseError& error) {
            secondError = error.message();
        }
    });
    // The thread may draw its number before or after this commit. If before, its insert collides
    // with 900001 and it draws again; if after, it sees 900001 and takes the next. Both ways end
    // at 900002.
    pending.commit();
    // The thread writes secondNumber and secondError without a lock, so they may be read only
    // after the join.
    second.join();
    EXPECT_TRUE(secondError.isEmpty()) << qPrintable(secondError);
    EXPECT_EQ(firstNumber, 900001);
    EXPECT_EQ(secondNumber, 900002);
    EXPECT_EQ(column(*database,
                     QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 900 "
                                    "order by NUM_REF_SP")),
              (QStringList{"Premier", "Second"}));
}

TEST_F(AttribTableGeneratorTest, ANumberTakenMeanwhileIsDrawnAgain)
{
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    QList<int> drawn;
    // The callback runs after a number is drawn and before it is inserted, which is the gap
    // another administrator can slip into. Here 900001 is taken on the first attempt only, so the
    // second attempt succeeds with 900002.
    const int number = TFollowUpTypeNumber::insertType(*database, QStringLiteral("Second"), [&](int candidate) {
        // Another administrator adds a type under the same number and commits first.
        if (drawn.isEmpty())
            EXPECT_EQ(TFollowUpTypeNumber::insertType(*other, QStringLiteral("Premier")), candidate);
        drawn << candidate;
    });
    EXPECT_EQ(drawn, (QList<int>{900001, 900002}));
    EXPECT_EQ(number, 900002);
    other->disconnect();
}

TEST_F(AttribTableGeneratorTest, EveryAttemptTakenMeanwhileRaisesTheLastCollision)
{
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    int attempts = 0;
    try {
        // Each attempt loses its number to the other connection, so insertType has to give up and
        // pass on the collision instead of looping for ever.
        TFollowUpTypeNumber::insertType(*database, QStringLiteral("Malchanceux"), [&](int) {
            ++attempts;
            TFollowUpTypeNumber::insertType(*other, QStringLiteral("Plus rapide"));
        });
        FAIL() << "an insert under a taken number was accepted";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(TFollowUpTypeNumber::isCollision(error.firebirdCode())) << error.firebirdCode();
    }
    // The callback runs once per attempt, so the count shows that every allowed attempt was used
    // and none beyond.
    EXPECT_EQ(attempts, TFollowUpTypeNumber::Attempts);
    other->disconnect();
}

// isCollision separates errors worth a new number from those a new number cannot cure. Code 0 and
// other database errors must stay outside, or insertType would retry a failure that is bound to
// repeat.
TEST(FollowUpTypeNumber, CollisionsAreTheUniqueKeyAndTheConflictsOfAnotherWriter)
{
    for (const long code : {335544665L, 335544336L, 335544345L})
        EXPECT_TRUE(TFollowUpTypeNumber::isCollision(code)) << code;
    for (const long code : {0L, 335544347L, 335544558L})
        EXPECT_FALSE(TFollowUpTypeNumber::isCollision(code)) << code;
}

} // namespace
