/*
 * Runs the schema installer against real database files, then checks what the installed schema
 * does by itself: the rows it ships, session bookkeeping, rights and numbering. The installer
 * tests compare the script names that create, upgrade and loadDemo return with what status reports
 * afterwards. Tests that write work on a file of their own or a fresh copy, while those that only
 * read use the shared database, so that no test sees another's rows. Data must be committed before
 * it is checked, because the checks read in transactions of their own.
 */
#include "db/testing/embedded_test_database.h"
#include "db/testing/test_database_template.h"
#include "db/tool/admin_account.h"
#include "db/tool/schema_error.h"
#include "db/tool/schema_installer.h"
#include "db/tool/schema_scripts.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "testing/test_files.h"

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

namespace {

// An installer over the scripts the program ships. The account has a name and no password, which
// is enough for the embedded engine.
SchemaInstaller installer()
{
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA");
    return SchemaInstaller(SchemaScripts(SchemaScripts::findRootFolder()), account);
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no row.
// The query runs in its own transaction, so rows another transaction has not committed yet are not
// seen.
QVariant scalar(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    // The value is taken out before the statement is closed and the transaction ends.
    const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
    statement.close();
    transaction.commit();
    return value;
}

TEST(SchemaInstaller, CreatesTheSchemaAndASecondUpgradeChangesNothing)
{
    const QString path = QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("installer.fdb"));
    SchemaInstaller tool = installer();
    const QStringList created = tool.create(path);
    EXPECT_TRUE(created.contains(QStringLiteral("schema/010-application.sql")));
    // upgrade returns the names of the scripts it applied, so an empty list means that nothing was
    // left to do.
    EXPECT_TRUE(tool.upgrade(path).isEmpty());
    EXPECT_TRUE(tool.upgrade(path).isEmpty());

    const SchemaStatus status = tool.status(path);
    EXPECT_EQ(status.version, QStringLiteral("420"));
    EXPECT_TRUE(status.missing.isEmpty());
    // The lists are compared in order: the scripts must be recorded in the same sequence as their
    // names are listed.
    EXPECT_EQ(status.applied, SchemaScripts(SchemaScripts::findRootFolder()).names(SchemaScripts::Set::Schema));
}

TEST(SchemaInstaller, LoadsTheDemonstrationDataOnce)
{
    const QString path = EmbeddedTestDatabase::freshCopy();
    SchemaInstaller tool = installer();
    EXPECT_FALSE(tool.loadDemo(path).isEmpty());
    // The second load must apply nothing; the count of 5 advisers below would also show rows
    // inserted twice.
    EXPECT_TRUE(tool.loadDemo(path).isEmpty());
    auto database = EmbeddedTestDatabase::connect(path);
    EXPECT_EQ(scalar(*database, QStringLiteral("select count(*) from GEN_CONSEILLER")).toLongLong(), 5);
    EXPECT_EQ(scalar(*database, QStringLiteral("select NUM_GRP_LIA from LIA_CONS_GRP where NUM_CONS_LIA = 1")).toInt(),
              1);
}

TEST(SchemaInstaller, UpgradeOfAMissingDatabaseFailsInFrench)
{
    SchemaInstaller tool = installer();
    try {
        tool.upgrade(QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("absent/none.fdb")));
        // FAIL returns from the test without throwing, so the catch below sees only the
        // installer's own error.
        FAIL() << "no error";
    } catch (const SchemaError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Impossible d'ouvrir la base de données")))
            << error.what();
    }
}

// A script stopped half-way by a program that holds the database would stay
// half-applied (its DDL is committed statement by statement) and fail again
// at every later upgrade: the upgrade waits until no one else is attached.
TEST(SchemaInstaller, UpgradeRefusesADatabaseInUseAndGoesOnOnceItIsFree)
{
    // A private script folder, so that a second script can appear after the database was created,
    // as it does when a newer program is installed.
    QTemporaryDir scripts;
    QDir(scripts.path()).mkpath(QStringLiteral("schema"));
    testfiles::writeFile(scripts.filePath(QStringLiteral("schema/001-first.sql")),
                         "CREATE TABLE T_FIRST (X INTEGER);\n");
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA");
    SchemaInstaller tool(SchemaScripts(scripts.path()), account);
    const QString path = QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("in-use.fdb"));
    // The file name is fixed, so a file left by an earlier run has to go before create.
    QFile::remove(path);
    tool.create(path);

    // This attachment plays the running application. It is the one connection counted in the
    // message expected below, which leaves out the installer's own.
    auto application = EmbeddedTestDatabase::connect(path);
    EXPECT_TRUE(tool.upgrade(path).isEmpty()) << "nothing to apply: a database in use is up to date all the same";
    testfiles::writeFile(scripts.filePath(QStringLiteral("schema/002-second.sql")),
                         "CREATE TABLE T_SECOND (X INTEGER);\n");
    try {
        tool.upgrade(path);
        FAIL() << "upgraded while in use";
    } catch (const SchemaError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("est ouverte par 1 autre connexion"))) << error.what();
    }
    // The refusal came before the script ran: it is still listed as missing. It also shows that
    // status, unlike an upgrade with work to do, accepts a database in use.
    EXPECT_EQ(tool.status(path).missing, QStringList{QStringLiteral("schema/002-second.sql")});

    // Dropping the pointer closes the last other attachment, and the same installer can then apply
    // the pending script.
    application.reset();
    EXPECT_EQ(tool.upgrade(path), QStringList{QStringLiteral("schema/002-second.sql")});
    EXPECT_TRUE(tool.upgrade(path).isEmpty());
}

// A database set up before the first launch was recorded gets the record
// when it already has users: its first launch may never run again.
TEST(SchemaInstaller, AnUpgradedDatabaseInUseRecordsItsFirstLaunchAsDone)
{
    const QString shipped = QDir(SchemaScripts::findRootFolder()).filePath(QStringLiteral("schema"));
    const QString flagScript = QStringLiteral("059-prelogin-limits.sql");
    const struct {
        const char* what;
        const char* before; // run before the upgrade
        // Rows expected in APP_FIRST_LAUNCH after the upgrade. The procedure's O_OPEN is the
        // reverse: 1 row gives 0 (closed), no row gives 1 (still open).
        int flags;
    } cases[] = {
        {"a database with an adviser who has no password",
         "insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (2, 'MARTIN', 'Claire')", 1},
        {"a database without users", nullptr, 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        QTemporaryDir scripts;
        QDir(scripts.path()).mkpath(QStringLiteral("schema"));
        // Rebuilds the schema as it stood before the flag script. Comparing names as text is
        // enough because they start with a number of fixed width: "010-application.sql" sorts
        // before "059-prelogin-limits.sql" and is copied, while the flag script itself is not.
        for (const QString& name : QDir(shipped).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            if (name < flagScript)
                ASSERT_TRUE(
                    QFile::copy(QDir(shipped).filePath(name), scripts.filePath(QStringLiteral("schema/") + name)));
        AdminAccount account;
        account.user = QStringLiteral("SYSDBA");
        SchemaInstaller tool(SchemaScripts(scripts.path()), account);
        const QString path = QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("before-flag.fdb"));
        QFile::remove(path);
        tool.create(path);
        // The adviser must be committed between create and upgrade, since the flag script decides
        // from the users it finds when it runs.
        if (testCase.before) {
            auto database = EmbeddedTestDatabase::connect(path);
            db::Transaction transaction(database.get());
            db::Statement statement(database.get(), &transaction);
            statement.prepare(QString::fromLatin1(testCase.before));
            statement.execute();
            statement.close();
            transaction.commit();
        }
        // Only now does the flag script become pending, so the upgrade applies it to a database
        // that already has its content.
        ASSERT_TRUE(
            QFile::copy(QDir(shipped).filePath(flagScript), scripts.filePath(QStringLiteral("schema/") + flagScript)));
        EXPECT_TRUE(tool.upgrade(path).contains(QStringLiteral("schema/") + flagScript));
        auto database = EmbeddedTestDatabase::connect(path);
        EXPECT_EQ(scalar(*database, QStringLiteral("select count(*) from APP_FIRST_LAUNCH")).toInt(), testCase.flags);
        EXPECT_EQ(scalar(*database, QStringLiteral("select O_OPEN from P_APP_FIRST_LAUNCH_OPEN")).toInt(),
                  testCase.flags ? 0 : 1);
        // Both cases use the same path: the connection has to be closed before the file can be
        // removed for the next one.
        database.reset();
        QFile::remove(path);
    }
}

// What the rest of the application reads before anything else.
TEST(ApplicationSchema, HoldsTheRowsTheStartUpReads)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath());
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // The expected value of the rights row is itself queried, so that adding a right to REF_DROITS
    // needs no change here: group 1 must see, modify and delete as many rights as exist. The last
    // case checks the French collation, where the accent does not outweigh the letters after it:
    // 'Élise' comes before 'Emile' because l precedes m.
    const Case cases[] = {
        {"select LOG_VERSION from APP_VERSION where LOG_NOM = 'DBBRELAC'", QStringLiteral("420")},
        {"select count(*) from APP_MAINTENANCE", qlonglong(1)},
        {"select MAINTENANCE from APP_MAINTENANCE", 0},
        {"select count(*) from APP_ENTREPRISE", qlonglong(1)},
        {"select count(*) from APP_MODULE where ACTIVE_MOD = 1", qlonglong(6)},
        {"select rdb$character_set_name from rdb$database", QStringLiteral("ISO8859_1")},
        {"select count(*) from GEN_CONS_GRP_DROITS where NUM_GROUP_DR = 1 and VOIR_GROUP_DR = 1 and MODIF_GROUP_DR = 1 "
         "and SUPP_GROUP_DR = 1",
         scalar(*database, QStringLiteral("select count(*) from REF_DROITS"))},
        {"select first 1 'x' from rdb$database where 'Élise' collate FR_FR < 'Emile' collate FR_FR",
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        QVariant value = scalar(*database, QString::fromUtf8(c.sql));
        // System names such as the character set are fixed-width CHAR columns, padded with blanks
        // that would break the comparison.
        if (value.typeId() == QMetaType::QString)
            value = value.toString().trimmed();
        EXPECT_EQ(value, c.expected) << c.sql;
    }
}

// The forced disconnection row is inserted without a column list, values in
// the table's order, and closes the session it names.
TEST(ApplicationSchema, SessionJournalTakesTheForcedDisconnectionRow)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    db::Transaction transaction(database.get());
    db::Statement open(database.get(), &transaction);
    // Neither ID_SES nor DATE_SES is given a value here; the database fills both, and RETURNING
    // hands them back.
    open.prepare(
        QStringLiteral("insert into APP_SESSION (ID_LOG_SES, NUM_CONS_SES, NOM_CONS_SES, TYPE_SES, LIBELLE_SES) "
                       "values ('Tamro', 2, 'Claire MARTIN', 'O', 'Connexion Tamro') returning ID_SES, DATE_SES"));
    open.execute();
    const qlonglong session = open.value(0).toLongLong();
    EXPECT_GT(session, 0);
    EXPECT_TRUE(open.value(1).toDateTime().isValid());

    db::Statement forced(database.get(), &transaction);
    forced.prepare(QStringLiteral("insert into APP_SESSION values (null, 'RUO', -1, 'System', current_timestamp, 'F', "
                                  "'Deconnexion forcée', :FIN, 0, 0)"));
    // The eighth value, FIN_SES, holds the ID_SES of the opening row, which is how a closing row
    // is tied to its session.
    forced.setParam(QStringLiteral("FIN"), session);
    forced.execute();
    transaction.commit();

    // Counts opening rows ('O') that no other row names in FIN_SES. Zero means that no session in
    // the whole journal is left open.
    EXPECT_EQ(scalar(*database,
                     QStringLiteral("select count(*) from APP_SESSION D where D.TYPE_SES = 'O' and not exists "
                                    "(select 1 from APP_SESSION F where F.FIN_SES = D.ID_SES)"))
                  .toLongLong(),
              0);
    EXPECT_EQ(scalar(*database, QStringLiteral("select ONLINE_CONS from GEN_CONSEILLER where NUM_CONS = 2")).toInt(),
              0);
    // Both rows are written moments apart, so a duration of 0 is valid; a NULL would read as 0
    // too.
    EXPECT_GE(scalar(*database, QStringLiteral("select DUREE_SES from APP_SESSION where FIN_SES = %1").arg(session))
                  .toDouble(),
              0.0);
}

TEST(ApplicationSchema, RightsOfAUserAreThoseOfHisGroups)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath(DemoData::With));
    struct Case {
        int user;
        const char* right;
        int see;
        int modify;
        int remove;
    };
    const Case cases[] = {
        {3, "FIC_INDIV", 1, 1, 1},   {3, "FIC_COURRIER", 1, 1, 0},
        {3, "ADMIN", 0, 0, 0},       {2, "ADMIN", 1, 1, 1}, // also in the administrators' group
        {4, "FIC_FACTURE", 1, 1, 1},
    };
    for (const Case& c : cases) {
        // The three flags are joined into one string, so one comparison covers them all: user 3 on
        // FIC_COURRIER may see and modify but not delete, which gives "110".
        const QString sql = QStringLiteral("select VOIR_DR || MODIF_DR || SUPP_DR from V_GEN_CONS_DROITS "
                                           "where NUM_CONS_DR = %1 and ID_DR = '%2'")
                                .arg(c.user)
                                .arg(QLatin1String(c.right));
        EXPECT_EQ(scalar(*database, sql).toString(), QStringLiteral("%1%2%3").arg(c.see).arg(c.modify).arg(c.remove))
            << c.user << " " << c.right;
    }
}

TEST(ApplicationSchema, ReferenceRowsAreNumberedByCategory)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
    db::Transaction transaction(database.get());
    // A number is the category times 1000 plus a rank within it. The empty category 231 starts at
    // 231 * 1000 = 231000 and goes on to 231001, while 233 continues after its shipped rows at
    // 233003. The order of the cases matters, because each insert counts on the ones before it in
    // the same transaction.
    const struct {
        int category;
        int expected;
    } cases[] = {// payment modes: a category the schema ships empty (the stock movement
                 // types of 233 now come with the rows the application names)
                 {231, 231000},
                 {231, 231001},
                 {233, 233003},
                 {900, 900001},
                 {900, 900002}};
    for (const auto& c : cases) {
        db::Statement insert(database.get(), &transaction);
        insert.prepare(QStringLiteral(
            "insert into REF_SP (NUM_CAT_REF_SP, LIBELLE_REF_SP) values (:CAT, 'x') returning NUM_REF_SP"));
        insert.setParam(QStringLiteral("CAT"), c.category);
        insert.execute();
        EXPECT_EQ(insert.value(0).toInt(), c.expected);
    }
    // Needed before the counts below, which read in other transactions.
    transaction.commit();
    // Each follow-up type is a right of its own, in every group, while the type exists.
    EXPECT_EQ(
        scalar(*database, QStringLiteral("select count(*) from GEN_CONS_GRP_DROITS where ID_GROUP_DR = 'SUIV_900001'"))
            .toLongLong(),
        scalar(*database, QStringLiteral("select count(*) from GEN_CONS_GROUP")).toLongLong());
    // Only the REF_SP row is deleted here. The matching rights must disappear from every group
    // through the database itself, as the count of 0 afterwards shows.
    db::Transaction removal(database.get());
    db::Statement remove(database.get(), &removal);
    remove.prepare(QStringLiteral("delete from REF_SP where NUM_REF_SP = 900001"));
    remove.execute();
    removal.commit();
    EXPECT_EQ(
        scalar(*database, QStringLiteral("select count(*) from GEN_CONS_GRP_DROITS where ID_GROUP_DR = 'SUIV_900001'"))
            .toLongLong(),
        0);
}

} // namespace
