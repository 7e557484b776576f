/*
 * Tests the maintenance switch by both its roads: the program run as a separate process, and the
 * window driven by simulated clicks. The results are then read back through a separate attachment,
 * so a change that was not committed fails the test. One fixture works on a server and is skipped
 * without one, the other on a database file in a temporary folder. In both, the temporary folder
 * plays the program folder, and the RUO_Server.ini written below it decides which database is
 * opened.
 */
#include "tools/common/testing/tool_test_support.h"
#include "tools/ruo_maintenance/UMainMaintenance.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives each test a server database whose flag starts at 0, with the ini and the installation file
// that lead to it. Tests then break one of these files to provoke a failure.
class MaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = TestServer::fromEnvironment();
        // A skip in SetUp keeps the test body from running, so the bodies can use server without
        // checking it.
        if (!server)
            GTEST_SKIP() << "no loopback server";
        databaseName = server->databaseName(QStringLiteral("ruo_maintenance.fdb"));
        createServerDatabase(*server, databaseName,
                             {QStringLiteral("CREATE TABLE APP_MAINTENANCE (MAINTENANCE INTEGER)"),
                              QStringLiteral("INSERT INTO APP_MAINTENANCE VALUES (0)")});
        coreFolder = folder.filePath(QStringLiteral("Appli/System/Core"));
        writeServerIni(coreFolder + QStringLiteral("/RUO_Server.ini"), QStringLiteral("PathPerso"), databaseName);
        // Goes beside the ini because the connection parameters are looked up in the ini's own
        // folder.
        writeInstallationFile(coreFolder, *server);
    }

    // Read through an attachment of its own, so only committed values count.
    int storedFlag()
    {
        db::Database database;
        database.setDatabaseName(databaseName);
        database.setParams(server->adminParams());
        database.connect();
        db::Transaction transaction(&database);
        db::Statement statement(&database, &transaction);
        statement.prepare(QStringLiteral("SELECT MAINTENANCE FROM APP_MAINTENANCE"));
        statement.execute();
        statement.fetch();
        return statement.value(0).toInt();
    }

    // The ini is written below the temporary folder, so the program has to run from a copy placed
    // there to find it.
    QString copyProgram()
    {
        const QString program = folder.filePath(QStringLiteral("RUO_Maintenance"));
        QFile::copy(QStringLiteral(RUO_MAINTENANCE_PROGRAM), program);
        return program;
    }

    // Filled first in SetUp; it stays empty when the environment offers no server.
    std::optional<TestServer> server;
    QString databaseName;
    QTemporaryDir folder;
    QString coreFolder;
};

// Takes the flag from 0 to 1, back to 0, then to 0 once more, with the words in differing case.
TEST_F(MaintenanceTest, CommandLineSwitchesTheFlagAndEnds)
{
    const QString program = copyProgram();
    const ProgramResult on = runProgram(program, {QStringLiteral("ACTIF")});
    EXPECT_EQ(on.exitCode, 0) << on.output.toStdString();
    EXPECT_EQ(storedFlag(), 1);
    EXPECT_EQ(runProgram(program, {QStringLiteral("inactif")}).exitCode, 0);
    EXPECT_EQ(storedFlag(), 0);
    // The row already holds 0. The update looks for the value just read, 0, and sets 0, so one row
    // still counts as updated and the run succeeds.
    EXPECT_EQ(runProgram(program, {QStringLiteral("Inactif")}).exitCode, 0) << "writing 0 again is fine";
    EXPECT_EQ(storedFlag(), 0);
}

TEST_F(MaintenanceTest, CommandLineFailuresGiveExitCodeOneWithoutWindow)
{
    const QString program = copyProgram();
    // Only the ini is redirected. The databaseName member still names the database made in SetUp,
    // which the last check of this test reads to prove that neither failed run touched it.
    writeServerIni(coreFolder + QStringLiteral("/RUO_Server.ini"), QStringLiteral("PathPerso"),
                   server->databaseName(QStringLiteral("absent.fdb")));
    const ProgramResult unreachable = runProgram(program, {QStringLiteral("ACTIF")}, 20000);
    EXPECT_EQ(unreachable.exitCode, 1);
    EXPECT_TRUE(unreachable.output.contains(QStringLiteral("Erreur de connexion à la base de données.")))
        << unreachable.output.toStdString();

    // Without the ini there is no database name, so the run ends before any connection is tried
    // and gives the other message.
    QFile::remove(coreFolder + QStringLiteral("/RUO_Server.ini"));
    const ProgramResult missing = runProgram(program, {QStringLiteral("ACTIF")}, 20000);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.output.contains(QStringLiteral("Base de données introuvable.")));
    EXPECT_EQ(storedFlag(), 0);
}

// Each click is followed by a read through another attachment, which sees the new value only if
// the click has committed it.
TEST_F(MaintenanceTest, WindowToggleCommitsEachClick)
{
    // Created before the window so that a message raised by Start would be recorded too; the test
    // ends by requiring that there was none.
    ui::MessageRecorder recorder;
    TFMainMaintenance window(folder.path());
    ASSERT_TRUE(window.Start());
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btActive"));
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Activer le mode maintenance"));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), QStringLiteral("Désactiver le mode maintenance"));
    EXPECT_EQ(storedFlag(), 1);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(storedFlag(), 0);
    EXPECT_TRUE(recorder.shown.isEmpty());
}

TEST_F(MaintenanceTest, WindowStartMessages)
{
    ui::MessageRecorder recorder;
    // The ini still names an existing database here, so the refusal comes from the rewritten
    // installation file alone.
    writeInstallationFile(coreFolder, *server, QStringLiteral("wrong"));
    TFMainMaintenance refused(folder.path());
    EXPECT_FALSE(refused.Start());
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Erreur de connexion à la base de données."));
    EXPECT_EQ(recorder.shown.last().kind, ui::MessageKind::Error);

    // A folder with no ini gives no database name, hence the second message instead of the
    // connection error.
    QTemporaryDir empty;
    TFMainMaintenance unconfigured(empty.path());
    EXPECT_FALSE(unconfigured.Start());
    EXPECT_EQ(recorder.lastText(), QStringLiteral("Base de données introuvable."));
}

// What needs no server: the configuration's faults, the command words, and a
// database of the embedded engine, which the program opens as a local path.
class LocalMaintenanceTest : public ::testing::Test {
protected:
    // Writes no ini: a test gets one from createDatabase or writes its own, and one test relies on
    // its absence. If the copy fails, the fatal assertion keeps the test body from running.
    void SetUp() override
    {
        coreFolder = folder.filePath(QStringLiteral("Appli/System/Core"));
        databaseName = folder.filePath(QStringLiteral("maintenance.fdb"));
        program = folder.filePath(QStringLiteral("RUO_Maintenance"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(RUO_MAINTENANCE_PROGRAM), program));
    }

    // Inserts one row per item and points the ini at the new database. The items are placed in the
    // SQL as text: {"0"} gives one INSERT with VALUES (0), and an empty list leaves the table
    // without a row.
    void createDatabase(const QStringList& rows)
    {
        QStringList statements{QStringLiteral("CREATE TABLE APP_MAINTENANCE (MAINTENANCE INTEGER)")};
        for (const QString& row : rows)
            statements << QStringLiteral("INSERT INTO APP_MAINTENANCE VALUES (%1)").arg(row);
        createLocalDatabase(databaseName, statements);
        writeServerIni(coreFolder + QStringLiteral("/RUO_Server.ini"), QStringLiteral("PathPerso"), databaseName);
    }

    // Returns all rows as text, so that an empty table (an empty list) can be told from a stored
    // 0, and an unexpected extra row would show.
    QStringList storedFlags() const
    {
        QStringList values;
        db::Database database;
        database.setDatabaseName(databaseName);
        database.setParams({QStringLiteral("user_name=SYSDBA")});
        database.connect();
        db::Transaction transaction(&database);
        db::Statement statement(&database, &transaction);
        statement.prepare(QStringLiteral("SELECT MAINTENANCE FROM APP_MAINTENANCE"));
        statement.execute();
        while (statement.fetch())
            values << statement.value(0).toString();
        return values;
    }

    // Changes the flag through an attachment of its own, as another station would.
    void storeFlag(int value)
    {
        db::Database database;
        database.setDatabaseName(databaseName);
        database.setParams({QStringLiteral("user_name=SYSDBA")});
        database.connect();
        db::Transaction transaction(&database);
        transaction.start();
        {
            // The inner block ends the statement's life before the transaction is committed.
            db::Statement statement(&database, &transaction);
            // Has no WHERE clause, unlike the program's own update, so it succeeds whatever value
            // the row holds.
            statement.prepare(QStringLiteral("UPDATE APP_MAINTENANCE SET MAINTENANCE = :VALUE"));
            statement.setParam(QStringLiteral("VALUE"), value);
            statement.execute();
        }
        transaction.commit();
    }

    // Transactions that other attachments (not the engine's own) hold open on the database.
    int otherTransactions() const
    {
        db::Database database;
        database.setDatabaseName(databaseName);
        database.setParams({QStringLiteral("user_name=SYSDBA")});
        database.connect();
        db::Transaction transaction(&database);
        db::Statement statement(&database, &transaction);
        // CURRENT_CONNECTION leaves out the transaction this query itself runs in, which would
        // otherwise keep the count from ever being 0.
        statement.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM MON$TRANSACTIONS t JOIN MON$ATTACHMENTS a ON a.MON$ATTACHMENT_ID = "
            "t.MON$ATTACHMENT_ID WHERE t.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND a.MON$SYSTEM_FLAG = 0"));
        statement.execute();
        statement.fetch();
        return statement.value(0).toInt();
    }

    QTemporaryDir folder;
    QString coreFolder;
    QString databaseName;
    QString program;
};

// The word is compared whole after conversion to upper case: InActif passes, while ACTIVE fails
// although it begins like ACTIF.
TEST_F(LocalMaintenanceTest, OnlyTheTwoWordsAreCommands)
{
    for (const char* word : {"ACTIF", "actif", "INACTIF", "InActif"})
        EXPECT_TRUE(TMaintenanceCommand::IsCommand(QString::fromLatin1(word))) << word;
    for (const char* word : {"ACTIVE", "ON", "", "INACTIVE"})
        EXPECT_FALSE(TMaintenanceCommand::IsCommand(QString::fromLatin1(word))) << word;
}

// Compares the whole table after each run, so a switch that added or lost a row would fail as
// well.
TEST_F(LocalMaintenanceTest, CommandLineSwitchesALocalDatabase)
{
    createDatabase({QStringLiteral("0")});
    const ProgramResult on = runProgram(program, {QStringLiteral("ACTIF")});
    EXPECT_EQ(on.exitCode, 0) << on.output.toStdString();
    EXPECT_EQ(storedFlags(), QStringList{QStringLiteral("1")});
    EXPECT_EQ(runProgram(program, {QStringLiteral("inactif")}).exitCode, 0);
    EXPECT_EQ(storedFlags(), QStringList{QStringLiteral("0")});
}

TEST_F(LocalMaintenanceTest, ConfigurationFaultsEndWithExitCodeOne)
{
    // SetUp has only copied the program, so at this point no ini exists.
    const ProgramResult noIni = runProgram(program, {QStringLiteral("ACTIF")});
    EXPECT_EQ(noIni.exitCode, 1);
    EXPECT_TRUE(noIni.output.contains(TMaintenanceCommand::NoDatabase)) << noIni.output.toStdString();

    writeServerIni(coreFolder + QStringLiteral("/RUO_Server.ini"), QStringLiteral("PathPerso"),
                   folder.filePath(QStringLiteral("absent.fdb")));
    const ProgramResult noDatabase = runProgram(program, {QStringLiteral("ACTIF")});
    EXPECT_EQ(noDatabase.exitCode, 1);
    EXPECT_TRUE(noDatabase.output.contains(TMaintenanceCommand::ConnectionFailed)) << noDatabase.output.toStdString();
    // A failed opening must not leave a new, empty database file behind.
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("absent.fdb"))));

    // The window meets the same missing file as the program did, but reports it through the
    // message service instead of standard error.
    ui::MessageRecorder recorder;
    TFMainMaintenance window(folder.path());
    EXPECT_FALSE(window.Start());
    EXPECT_EQ(recorder.lastText(), TMaintenanceCommand::ConnectionFailed);
}

// The window stays open while another station switches the flag: the next
// click must neither fail for ever nor show a state that is not stored.
TEST_F(LocalMaintenanceTest, AFlagChangedElsewhereIsShownAndTheNextClickWorks)
{
    createDatabase({QStringLiteral("0")});
    ui::MessageRecorder recorder;
    TFMainMaintenance window(folder.path());
    ASSERT_TRUE(window.Start());
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btActive"));
    ASSERT_TRUE(button);
    // The flag's transaction is committed as soon as the row is read, so nothing may remain open
    // after Start.
    EXPECT_EQ(otherTransactions(), 0) << "an idle window holds no transaction open on the database";

    // The window has read 0 and the row now holds 1. The click therefore updates WHERE MAINTENANCE
    // = 0, matches no row and is refused; the flag is read again before the error is raised, which
    // leaves 1 as the last value read.
    storeFlag(1);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), TMaintenanceFlag::NothingChanged);
    EXPECT_EQ(storedFlags(), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(button->isChecked()) << "the button shows the value the other station stored";
    EXPECT_EQ(button->text(), QStringLiteral("Désactiver le mode maintenance"));

    // This click starts from the 1 read after the refusal, so its update finds the row and stores
    // 0. The message count stays at 1 because nothing new is reported.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(recorder.shown.size(), 1) << recorder.lastText().toStdString();
    EXPECT_EQ(storedFlags(), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(otherTransactions(), 0);
}

// The explanation and the connection line are read whole, whatever the
// fonts of the machine and the length of the database path.
TEST_F(LocalMaintenanceTest, TheWindowsTextsAreNotCut)
{
    createDatabase({QStringLiteral("0")});
    // No database is created at this path; it serves only to give the window a long text to lay
    // out.
    const QString longPath = folder.filePath(QStringLiteral("un dossier au nom très long/encore plus long/base.fdb"));
    for (const QString& path : {databaseName, longPath}) {
        writeServerIni(coreFolder + QStringLiteral("/RUO_Server.ini"), QStringLiteral("PathPerso"), path);
        ui::MessageRecorder recorder;
        TFMainMaintenance window(folder.path());
        // The result is not asserted, since the connection cannot succeed for the long path and
        // the layout has to hold in both cases.
        window.Start();
        window.show();
        // Lets the pending show and layout events run, so that the sizes read below are the final
        // ones.
        QApplication::processEvents();
        EXPECT_GE(window.width(), 410);
        EXPECT_GE(window.height(), 201);
        auto* explanation = window.findChild<QLabel*>(QStringLiteral("lbExplication"));
        auto* info = window.findChild<QLabel*>(QStringLiteral("lbInfo"));
        ASSERT_TRUE(explanation && info);
        EXPECT_GE(explanation->width(), explanation->sizeHint().width()) << path.toStdString();
        EXPECT_GE(explanation->height(), explanation->sizeHint().height()) << path.toStdString();
        // Measures the text the label really holds, in the label's own font, against the room
        // inside its frame.
        EXPECT_LE(info->fontMetrics().horizontalAdvance(info->text()), info->contentsRect().width())
            << info->text().toStdString();
        // The tooltip has to carry the path in full, however the label presents it.
        EXPECT_EQ(info->toolTip(), QStringLiteral("Connecté à ") + path);
        EXPECT_LE(window.width(), 800) << "a long path does not stretch the window";
    }
}

// No row to switch: a script must not believe maintenance started.
TEST_F(LocalMaintenanceTest, AnEmptyTableIsAFailure)
{
    // With no row to fetch, the flag is read as 0, and the update that looks for 0 then matches
    // nothing.
    createDatabase({});
    const ProgramResult on = runProgram(program, {QStringLiteral("ACTIF")});
    EXPECT_EQ(on.exitCode, 1) << on.output.toStdString();
    EXPECT_TRUE(on.output.contains(TMaintenanceFlag::NothingChanged)) << on.output.toStdString();
    // A refused switch must not insert the row it failed to find.
    EXPECT_TRUE(storedFlags().isEmpty());

    ui::MessageRecorder recorder;
    TFMainMaintenance window(folder.path());
    // An empty table does not stop the window from starting, because the missing row reads as 0;
    // only the click is refused.
    ASSERT_TRUE(window.Start());
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btActive"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown.last().kind, ui::MessageKind::Error);
    EXPECT_EQ(recorder.lastText(), TMaintenanceFlag::NothingChanged);
    // The read that follows the refused write gives 0 again, so the button must go back to
    // unchecked after the click.
    EXPECT_FALSE(button->isChecked()) << "the button shows the stored state, not the refused one";
    EXPECT_EQ(button->text(), QStringLiteral("Activer le mode maintenance"));
}

} // namespace
