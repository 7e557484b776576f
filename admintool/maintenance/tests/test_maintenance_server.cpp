// The wizards against the loopback test server: accounts, logins and a real shutdown.
#include "admintool/maintenance/service_login.h"
#include "admintool/maintenance/wnd_wyn_maintenance.h"
#include "admintool/maintenance/wnd_wyn_server_info.h"

#include "admintool/common/message_boxes.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

namespace wyn::test {

namespace {

// Keeps what the wizards would show and answers no to questions, so that a refusal by the server
// can be checked as text.
class ShownRecorder : public MessageBoxes {
public:
    ShownRecorder() { MessageBoxes::install(this); }
    ~ShownRecorder() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        messages.append(message);
        return false;
    }
    void show(Kind, const QString& message, const QString&) override { messages.append(message); }
    QStringList messages;
};

// Replaces the login prompt by one that always accepts and hands over typed, whatever the wizard
// offered. Each test fills typed before its first click.
struct ServerFixture : ::testing::Test {
    ShownRecorder recorder;
    ServiceLogin::Prompt previous = ServiceLogin::prompt();
    ServiceLogin typed;

    void SetUp() override
    {
        ServiceLogin::prompt() = [this](ServiceLogin& login, QWidget*) {
            // Overwrites the whole login, password included; typed is read at the time of the
            // prompt, so setting it after SetUp is early enough.
            login = typed;
            return true;
        };
    }
    // The prompt is shared by the whole program, and the replacement holds a pointer to this
    // fixture, so it must not outlive the test.
    void TearDown() override { ServiceLogin::prompt() = previous; }
    static void next(ServiceWizard& wizard)
    {
        wizard.findChild<QPushButton*>(QStringLiteral("btNext"))->click();
        // The wait blocks this thread, so the lines the job queued are delivered only by the
        // processing of events that follows.
        wizard.waitForRun();
        QCoreApplication::processEvents();
    }
    static void back(ServiceWizard& wizard) { wizard.findChild<QPushButton*>(QStringLiteral("btBack"))->click(); }
};

TEST_F(ServerFixture, AForcedShutdownRefusesAnOrdinaryUserAndOnlineLetsItInAgain)
{
    // Stands before the test database, which needs the server as soon as it is built.
    TAMRO_SKIP_WITHOUT_SERVER();
    testdb::ServerTestDatabase database;
    const QString user = testdb::ServerTestDatabase::uniqueName(QStringLiteral("MNT"));
    database.createUser(user, QStringLiteral("pw1"));
    // The wizard logs in as administrator, while the new user serves only to probe the database
    // from outside.
    typed = {database.settings().adminUser, database.settings().adminPassword};
    MaintenanceContext context;
    // Differs from the server's name, so the target is not taken for this computer by its name.
    context.localComputerName = QStringLiteral("NOT_THIS_ONE");
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(database.connectionString());
    wizard.chooseOperation(Twnd_wyn_Maintenance::Shutdown);
    next(wizard);
    ASSERT_EQ(wizard.bufferLines(), QStringList{QStringLiteral("Operation completed")});
    // The shutdown is proved by its effect: the ordinary user is refused while the administrator
    // still gets in. After Online the same user and password must work, so the refusal came from
    // the shutdown and not from the login.
    EXPECT_THROW(database.connect(user, QStringLiteral("pw1")), db::DatabaseError);
    EXPECT_NO_THROW(database.connectAdmin());
    back(wizard);
    wizard.chooseOperation(Twnd_wyn_Maintenance::Online);
    next(wizard);
    ASSERT_EQ(wizard.bufferLines(), QStringList{QStringLiteral("Operation completed")});
    EXPECT_NO_THROW(database.connect(user, QStringLiteral("pw1")));
}

TEST_F(ServerFixture, ARefusedLoginStaysOnTheChoicePageWithTheServersMessage)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    testdb::ServerTestDatabase database;
    // A real user with a wrong password, so the refusal comes from the server itself.
    typed = {database.settings().adminUser, QStringLiteral("wrong")};
    MaintenanceContext context;
    Twnd_wyn_Maintenance wizard(context);
    wizard.setFileName(database.connectionString());
    next(wizard);
    EXPECT_EQ(wizard.currentPage(), ServiceWizard::ChoicePage);
    ASSERT_EQ(recorder.messages.size(), 1);
    // The message is shown to the user and must not repeat the password that was typed.
    EXPECT_FALSE(recorder.messages.first().contains(QStringLiteral("wrong")));
}

TEST_F(ServerFixture, ServerPropertiesBeginWithTheVersionAndTheLogShowsLines)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    // Dereferenced below without a check, so the skip has to stay ahead of it.
    const auto settings = testdb::ServerSettings::fromEnvironment();
    typed = {settings->adminUser, settings->adminPassword};
    MaintenanceContext context;
    Twnd_wyn_ServerInfo wizard(context);
    wizard.setServerName(settings->server);
    next(wizard);
    ASSERT_EQ(wizard.currentPage(), ServiceWizard::ResultPage) << recorder.messages.join(u'\n').toStdString();
    // value(2) gives an empty string for a shorter buffer, so the check fails and prints the lines
    // instead of reading past the end.
    EXPECT_TRUE(wizard.bufferLines().value(2).startsWith(QStringLiteral("Server Version: LI-V3.")))
        << wizard.bufferLines().join(u'\n').toStdString();
    EXPECT_TRUE(wizard.bufferLines().contains(QStringLiteral("Database Information")));
    back(wizard);
    // The same wizard is used again, so the switch from properties to log is tested after a
    // finished run.
    wizard.chooseLog(true);
    next(wizard);
    ASSERT_EQ(wizard.currentPage(), ServiceWizard::ResultPage) << recorder.messages.join(u'\n').toStdString();
    EXPECT_FALSE(wizard.bufferLines().isEmpty());
}

} // namespace

} // namespace wyn::test
