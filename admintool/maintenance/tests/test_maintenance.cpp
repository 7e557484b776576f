/*
 * Tests the parts of the maintenance wizards first alone, then together. The plain tests cover the
 * choice of a service target, the validation flags and the text blocks of the server properties.
 * The fixture tests drive the real dialogs through their buttons against a small database file,
 * with the login prompt and the message boxes replaced so that nothing waits for a person. A click
 * starts a job, so next waits for it and then processes events before a test looks at the buffer.
 */
#include "admintool/maintenance/maintenance_settings.h"
#include "admintool/maintenance/server_properties_text.h"
#include "admintool/maintenance/service_login.h"
#include "admintool/maintenance/service_target.h"
#include "admintool/maintenance/wnd_wyn_maintenance.h"
#include "admintool/maintenance/wnd_wyn_server_info.h"

#include "admintool/common/message_boxes.h"
#include "platform/db/database.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>

namespace wyn::test {

namespace {

// Stands in for the message boxes while it lives: every question is answered no, and the texts are
// kept, so a test can count them or print them when a page did not turn.
class MessageRecorder : public MessageBoxes {
public:
    MessageRecorder() { MessageBoxes::install(this); }
    ~MessageRecorder() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        messages.append(message);
        return false;
    }
    void show(Kind, const QString& message, const QString&) override { messages.append(message); }
    QStringList messages;
};

TEST(ServiceTargetTest, AFileWithoutServerOrNamedAfterThisComputerGoesToLocalhost)
{
    struct Case {
        const char* name;
        const char* embeddedOpen;
        const char* server;
        const char* path;
    };
    // The server column holds the expected result, empty for the embedded engine. "/data/a.fdb"
    // gives "localhost" on its own but an empty server once it is the file open on the embedded
    // engine; "other:/data/a.fdb" stays on "other" in both cases. "myhost" matches MYHOST because
    // case is ignored, and the last name keeps its port.
    const Case cases[] = {
        {"localhost:/data/a.fdb", "", "localhost", "/data/a.fdb"},
        {"/data/a.fdb", "", "localhost", "/data/a.fdb"},
        {"myhost:/data/a.fdb", "", "localhost", "/data/a.fdb"},
        {"MYHOST:/data/a.fdb", "", "localhost", "/data/a.fdb"},
        {"other:/data/a.fdb", "", "other", "/data/a.fdb"},
        {"/data/a.fdb", "/data/a.fdb", "", "/data/a.fdb"},
        {"other:/data/a.fdb", "/data/a.fdb", "other", "/data/a.fdb"},
        {"127.0.0.1/3053:/data/a.fdb", "", "127.0.0.1/3053", "/data/a.fdb"},
    };
    for (const Case& item : cases) {
        const ServiceTarget target = ServiceTarget::forDatabase(
            QString::fromLatin1(item.name), QStringLiteral("MYHOST"), QString::fromLatin1(item.embeddedOpen));
        EXPECT_EQ(target.server, QLatin1String(item.server)) << item.name;
        EXPECT_EQ(target.path, QLatin1String(item.path)) << item.name;
    }
}

TEST(MaintenanceSettingsTest, ValidationAlwaysChecksOnlyAndAddsTheTickedOptions)
{
    MaintenanceSettings settings;
    // Turning the setting off changes nothing: the expected flags still contain ReadOnly, so a
    // validation started here repairs nothing.
    settings.readOnlyValidation = false;
    EXPECT_EQ(settings.validationOptions(), db::Services::ReadOnly | db::Services::ValidateDatabase);
    settings.ignoreChecksum = true;
    settings.validateFull = true;
    // Set to show that the global action adds no flag; the two flags added below come from
    // ignoreChecksum and validateFull.
    settings.globalAction = MaintenanceSettings::CommitGlobal;
    EXPECT_EQ(settings.validationOptions(),
              db::Services::ReadOnly | db::Services::ValidateDatabase | db::Services::IgnoreChecksums
                  | db::Services::CheckRecordFragments);
}

TEST(ServerPropertiesTextTest, NoAttachedDatabaseGivesZeroAndNoNameLines)
{
    // Three connections and no database: the block is a blank line, the title, a rule of 76 dashes
    // and the two counts, with no name line after them.
    const QStringList none = ServerPropertiesText::databasesBlock({3, 0, {}});
    EXPECT_EQ(none,
              (QStringList{"", "Database Information", QString(76, u'-'), "Number of connections: 3",
                           "Number of databases: 0"}));
    const QStringList two = ServerPropertiesText::databasesBlock({2, 2, {"/a.fdb", "/b.fdb"}});
    // Those five lines take indexes 0 to 4, so the names begin at 5, each indented by three
    // blanks.
    EXPECT_EQ(two.mid(5), (QStringList{"   /a.fdb", "   /b.fdb"}));
    EXPECT_EQ(ServerPropertiesText::versionBlock("LI-V3.0", "impl", 2).at(2),
              QStringLiteral("Server Version: LI-V3.0"));
}

// Gives each test its own database file and a context offering SYSDBA. path depends on folder and
// has to be declared after it.
struct MaintenanceFixture : ::testing::Test {
    QTemporaryDir folder;
    QString path = QDir(folder.path()).filePath(QStringLiteral("m.fdb"));
    MessageRecorder recorder;
    MaintenanceContext context;
    // Read when the fixture is built, before SetUp replaces the prompt; TearDown puts it back, as
    // prompt() gives access to one function shared by all tests.
    ServiceLogin::Prompt previousPrompt = ServiceLogin::prompt();
    QStringList offeredUsers;
    bool loginAnswer = true;

    void SetUp() override
    {
        db::Database database;
        database.setDatabaseName(path);
        database.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("page_size=8192")});
        database.create();
        // Only the file is needed from here on; the wizards make their own attachments.
        database.disconnect();
        context.localComputerName = QStringLiteral("MYHOST");
        context.user = QStringLiteral("SYSDBA");
        // Names the file as the one open on the embedded engine, the case in which ServiceTarget
        // leaves the server empty.
        context.embeddedOpenFile = path;
        // Leaves the offered login as it is and notes its user. loginAnswer is read when the
        // prompt is called, so a test may change it after SetUp.
        ServiceLogin::prompt() = [this](ServiceLogin& login, QWidget*) {
            offeredUsers.append(login.user);
            return loginAnswer;
        };
    }
    void TearDown() override { ServiceLogin::prompt() = previousPrompt; }

    static void next(ServiceWizard& wizard)
    {
        wizard.findChild<QPushButton*>(QStringLiteral("btNext"))->click();
        // Returns at once if the click started no run, as on a refused login.
        wizard.waitForRun();
        // The job's lines are queued for the window's thread, which was blocked in the wait;
        // without this call the buffer could still lack them.
        QCoreApplication::processEvents();
    }
    static void back(ServiceWizard& wizard) { wizard.findChild<QPushButton*>(QStringLiteral("btBack"))->click(); }
};

TEST_F(MaintenanceFixture, StatisticsAndValidationStreamTheirLinesIntoTheBuffer)
{
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(path);
    // No operation is chosen, so this first run shows what the wizard does by default: the
    // statistics.
    next(wizard);
    ASSERT_EQ(wizard.currentPage(), ServiceWizard::ResultPage) << recorder.messages.join(u'\n').toStdString();
    EXPECT_TRUE(wizard.bufferLines().join(u'\n').contains(QStringLiteral("Analyzing database pages")))
        << wizard.bufferLines().join(u'\n').toStdString();
    EXPECT_TRUE(wizard.statusText().startsWith(QStringLiteral("Elapsed time: ")));
    back(wizard);
    wizard.chooseOperation(Twnd_wyn_Maintenance::Validation);
    next(wizard);
    ASSERT_EQ(wizard.currentPage(), ServiceWizard::ResultPage) << recorder.messages.join(u'\n').toStdString();
    // The second run emptied the buffer first.
    EXPECT_FALSE(wizard.bufferLines().join(u'\n').contains(QStringLiteral("Analyzing database pages")));
    EXPECT_EQ(wizard.bufferLines().last(), QStringLiteral("Validation finished."));
    const QString saved = QDir(folder.path()).filePath(QStringLiteral("out.txt"));
    wizard.saveBufferTo(saved);
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The last line is ended with CR LF like the others, so the file does not stop at the bare
    // text.
    EXPECT_TRUE(file.readAll().endsWith("Validation finished.\r\n"));
    // The picture goes below the build folder if the variable is set, otherwise below the
    // temporary folder.
    const QString folderPath =
        qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QDir().mkpath(folderPath);
    EXPECT_TRUE(wizard.grab().save(folderPath + QStringLiteral("/wnd_wyn_Maintenance_result.png")));
}

TEST_F(MaintenanceFixture, SavingTheResultsToAFileThatCannotTakeThemFails)
{
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(path);
    wizard.chooseOperation(Twnd_wyn_Maintenance::Validation);
    next(wizard);
    // An empty buffer would write no bytes, and a full device would then have nothing to refuse.
    ASSERT_FALSE(wizard.bufferLines().isEmpty());
    // Fails at opening, because the folder "no folder" does not exist; the full device added below
    // opens and fails later.
    QStringList refused = {QDir(folder.path()).filePath(QStringLiteral("no folder/out.txt"))};
    // A device that is always full: the bytes are taken into a buffer, and lost when it is written out.
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        refused << QStringLiteral("/dev/full");
    for (const QString& fileName : refused)
        EXPECT_ANY_THROW(wizard.saveBufferTo(fileName)) << fileName.toStdString();
}

TEST_F(MaintenanceFixture, AWaitThatIsNoWholeNumberIsReportedOnTheResultsPage)
{
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(path);
    wizard.chooseOperation(Twnd_wyn_Maintenance::Shutdown);
    wizard.setWait(QStringLiteral("x"));
    next(wizard);
    // The bad wait does not hold the wizard back on the choice page: the failure is the result, a
    // single line beginning with "Error: ".
    EXPECT_EQ(wizard.currentPage(), ServiceWizard::ResultPage);
    ASSERT_EQ(wizard.bufferLines().size(), 1);
    EXPECT_TRUE(wizard.bufferLines().first().startsWith(QStringLiteral("Error: ")))
        << wizard.bufferLines().first().toStdString();
}

TEST_F(MaintenanceFixture, ShutdownThenOnlineCompleteAndTheDatabaseOpensAgain)
{
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(path);
    wizard.chooseOperation(Twnd_wyn_Maintenance::Shutdown);
    next(wizard);
    EXPECT_EQ(wizard.bufferLines(), QStringList{QStringLiteral("Operation completed")});
    back(wizard);
    wizard.chooseOperation(Twnd_wyn_Maintenance::Online);
    next(wizard);
    // The whole buffer is compared, so this also shows that the second run cleared the line of the
    // first; otherwise there would be two.
    EXPECT_EQ(wizard.bufferLines(), QStringList{QStringLiteral("Operation completed")});
    db::Database database;
    database.setDatabaseName(path);
    database.setParams({QStringLiteral("user_name=SYSDBA")});
    // The messages alone would not prove that the database is open again; a real connection does.
    EXPECT_NO_THROW(database.connect());
}

TEST_F(MaintenanceFixture, ACancelledLoginStaysOnTheChoicePage)
{
    loginAnswer = false;
    context.connected = true;
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(path);
    next(wizard);
    EXPECT_EQ(wizard.currentPage(), ServiceWizard::ChoicePage);
    // The user of the context was offered exactly once: a refused prompt is not repeated.
    EXPECT_EQ(offeredUsers, QStringList{QStringLiteral("SYSDBA")});
}

TEST_F(MaintenanceFixture, AMissingFileIsShownAndTheWizardStaysOnTheChoicePage)
{
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(QDir(folder.path()).filePath(QStringLiteral("missing.fdb")));
    next(wizard);
    EXPECT_EQ(wizard.currentPage(), ServiceWizard::ChoicePage);
    // The login is accepted here, so the single message is about the file, and no results page
    // hides the choice that has to be corrected.
    EXPECT_EQ(recorder.messages.size(), 1);
}

TEST_F(MaintenanceFixture, ARunKeepsTheWindowResponsiveAndCancelEndsIt)
{
    {
        db::Database database;
        database.setDatabaseName(path);
        database.setParams({QStringLiteral("user_name=SYSDBA")});
        database.connect();
        db::Transaction transaction(&database);
        transaction.start();
        // The 150 tables give the statistics enough to read that the run is still going while the
        // timer is counted.
        for (int table = 0; table < 150; ++table) {
            db::Statement create(&database, &transaction);
            create.prepare(QStringLiteral("create table T%1 (ID integer primary key, V varchar(20))").arg(table));
            create.execute();
        }
        transaction.commit();
    }
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(path);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // An interval of 0 fires whenever the event loop comes round, so ticks counts turns of the
    // loop.
    timer.start(0);
    // Clicked directly, since next would wait for the end of the run and leave nothing to cancel.
    wizard.findChild<QPushButton*>(QStringLiteral("btNext"))->click();
    ASSERT_TRUE(wizard.running());
    // The run goes on off the window's thread while the window's timer ticks.
    while (wizard.running() && ticks < 3)
        QCoreApplication::processEvents();
    EXPECT_GE(ticks, 3);
    wizard.findChild<QPushButton*>(QStringLiteral("btCancel"))->click();
    // No events are processed in between: reject itself waits for the job, so the run is over when
    // the click returns.
    EXPECT_FALSE(wizard.running());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(MaintenanceFixture, ServerInformation)
{
    Twnd_wyn_ServerInfo wizard(context);
    // A name of blanks counts as none: Next does nothing at all, neither asking for a login nor
    // showing a message.
    wizard.setServerName(QStringLiteral("  "));
    next(wizard);
    EXPECT_EQ(wizard.currentPage(), ServiceWizard::ChoicePage);
    EXPECT_TRUE(offeredUsers.isEmpty());
    EXPECT_TRUE(recorder.messages.isEmpty());
    wizard.setServerName(QStringLiteral("myhost"));
    // Two rounds, because a buffer that is not cleared would hold the version title twice after
    // the second.
    for (int round = 0; round < 2; ++round) {
        next(wizard);
        ASSERT_EQ(wizard.currentPage(), ServiceWizard::ResultPage) << recorder.messages.join(u'\n').toStdString();
        EXPECT_EQ(wizard.bufferLines().count(QStringLiteral("Server Version Info")), 1);
        back(wizard);
    }
    // Read after Back, which turns the page but keeps the buffer.
    const QStringList lines = wizard.bufferLines();
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("Server Version: LI-V3."))) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Configuration Info")));
    wizard.chooseLog(true);
    next(wizard);
    EXPECT_EQ(wizard.currentPage(), ServiceWizard::ResultPage);
    EXPECT_EQ(offeredUsers.last(), QStringLiteral("SYSDBA"));
}

} // namespace

} // namespace wyn::test
