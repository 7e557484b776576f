// The start-up on the loopback server of a workstation that may or may not
// read the server administrator's password: the users' server accounts are
// made at the login only where it can, and a user whose account is missing
// is told to ask the administrator.

#include "core/framework/Session.h"
#include "core/framework/UAM012A.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"

#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"

#include "platform/crypto/password_cipher.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/sql_quoting.h"
#include "platform/os/ini_file.h"
#include "platform/os/qt_settings_store.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Fixture that prepares a server database, a session and a main window whose login dialog fills
// itself in for user 2. The administrator's name is put in the session but not the password, so a
// test starts as a workstation that cannot read it and adds it when it needs the other case.
// Server accounts outlive the test database, so TearDown removes those carrying this run's prefix.
class AccountStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp at this point, but GoogleTest still calls TearDown, which is why
        // that one tests server first.
        TAMRO_SKIP_WITHOUT_SERVER();
        qputenv("TAMRO_STARTUP_WAITS", "0");
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        // A database number of its own: the synchronisation reaches every
        // account of the number, which no other test program uses.
        databaseNumber = 600 + int(QCoreApplication::applicationPid() % 90);
        Session& session = Session::current();
        session.clearUser();
        // Starting from default settings drops an administrator's password that an earlier test
        // put there.
        session.installation = InstallationSettings();
        session.installation.passwordPassPhrase = QStringLiteral("account-startup-phrase");
        session.installation.filePassPhrase = QStringLiteral("STARTFILES");
        session.installation.legacyPasswordKey = QStringLiteral("startlegacy");
        session.installation.preLoginPassword = testdb::ServerTestDatabase::uniqueName(QStringLiteral("pre"));
        session.installation.serverAdminUser = server->settings().adminUser;
        admin = server->connectAdmin();
        // "create or alter" works whether or not the server already has this user. The password is
        // quoted into the text because such a statement takes no parameters.
        testdb::execute(*admin,
                        QStringLiteral("create or alter user USERPUBLIC password ")
                            + db::quoteLiteral(session.installation.preLoginPassword));
        // The same phrase as the session's, so that the application can check the password encoded
        // here when the dialog submits "mosu".
        const QByteArray phrase = session.installation.passwordPassPhrase.toLatin1();
        // The nickname is the account prefix followed by the user's number, so user 2 gets the
        // prefix plus "2", the account name both tests look for.
        testdb::execute(*admin,
                        QStringLiteral("update GEN_CONSEILLER set PASS_CONS = ?, ENCODED_CONS = 2, NICKNAME_CONS = ? "
                                       "|| NUM_CONS"),
                        {QString::fromLatin1(crypto::PasswordCipher(phrase).encode("mosu")),
                         Session::accountPrefix(databaseNumber)});

        serverIni = std::make_unique<os::IniFile>(folder.filePath(QStringLiteral("Tamro_Server.ini")));
        // The entries carry the database number in their names, and the "DB" value stored below
        // holds the same number; together they lead to this test's database.
        serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("Pathperso%1").arg(databaseNumber),
                               server->connectionString());
        serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("Aliasperso%1").arg(databaseNumber),
                               QStringLiteral("Serveur"));
        serverIni->writeString(QStringLiteral("SERVER"), QStringLiteral("AL%1").arg(databaseNumber),
                               QStringLiteral("1"));
        store = std::make_unique<os::QtSettingsStore>(folder.filePath(QStringLiteral("user-settings.ini")));
        store->writeString(QStringLiteral("DB"), QString::number(databaseNumber));
        functions = std::make_unique<TGlobalFunction>();
        data = std::make_unique<TGlobalData>(functions.get());

        splash.setLoginPreparer([](TFAM012A& dialog) {
            // The zero delay puts the input off until the event loop runs again, so the preparer
            // has returned before the button is clicked. With the dialog as context, nothing fires
            // once it is gone.
            QTimer::singleShot(0, &dialog, [&dialog] {
                dialog.selectUser(2);
                dialog.edPass->setText(QStringLiteral("mosu"));
                dialog.Button1->click();
            });
        });
        window.setSplash(&splash);
        window.setSettingsStore(store.get());
        window.setProgramFolder(folder.path());
        // Records the exit code instead of ending the process, so that the test can check it.
        window.setTerminator([this](int code) { endings << code; });
        window.setArguments({QStringLiteral("Tamro_Core"), QStringLiteral("APPLIPATH=") + folder.path() + "/"});
    }

    void TearDown() override
    {
        if (!server)
            return;
        // The application's connection is closed before the accounts it may have used are deleted.
        if (functions->DBBrelac->connected())
            functions->DBBrelac->disconnect();
        // The names are collected completely before the first deletion. The prefix test keeps
        // other accounts of the server out of it, and ignores case because the server may return
        // names in capitals.
        for (const QString& name : accounts())
            if (name.startsWith(Session::accountPrefix(databaseNumber), Qt::CaseInsensitive))
                adminServices([&name](db::Services& services) { services.deleteUser(name); });
        admin->disconnect();
        // The session is shared by the process, so user, number and settings are put back for the
        // tests that follow.
        Session::current().clearUser();
        Session::current().databaseNumber = 0;
        Session::current().installation = InstallationSettings();
    }

    // Runs work on a service connection of its own, attached as administrator with the password
    // from the test server's settings, not the session's. It therefore works in both tests.
    void adminServices(const std::function<void(db::Services&)>& work)
    {
        db::Services services;
        services.setServer(server->connectionString());
        services.setParams({QStringLiteral("user_name=") + server->settings().adminUser,
                            QStringLiteral("password=") + server->settings().adminPassword});
        services.attach();
        try {
            // A database error in work is dropped so that detach still runs, and so that one
            // account that cannot be deleted does not stop the loop in TearDown. Errors from
            // attach do reach the caller.
            work(services);
        } catch (const db::DatabaseError&) {}
        services.detach();
    }

    QStringList accounts()
    {
        QStringList names;
        adminServices([&names](db::Services& services) {
            for (const db::ServerUser& user : services.users())
                names << user.userName;
        });
        return names;
    }

    // Members are destroyed in reverse order, so the window goes before the splash, store and data
    // modules it works with, and the server database goes last.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> admin;
    int databaseNumber = 0;
    QTemporaryDir folder;
    std::unique_ptr<os::IniFile> serverIni;
    std::unique_ptr<os::QtSettingsStore> store;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<TGlobalData> data;
    ui::MessageRecorder recorder;
    TFSplash splash;
    // Built together with the fixture, before SetUp runs; what it needs is handed to it there
    // through its setters.
    TFMainRUO window;
    QList<int> endings;
};

// SetUp left the administrator's password unset, so the login cannot create the account for user
// 2. The start-up has to end once, with code 1, and leave no such account on the server.
TEST_F(AccountStartupTest, WithoutTheAdministratorsPasswordAMissingAccountIsToldToAskTheAdministrator)
{
    EXPECT_FALSE(window.FormShow());
    EXPECT_EQ(endings, QList<int>{1});
    EXPECT_FALSE(
        accounts().contains(Session::accountPrefix(databaseNumber) + QStringLiteral("2"), Qt::CaseInsensitive));
    // Stops the test here when nothing was shown, since last() on an empty list is not allowed.
    ASSERT_FALSE(recorder.shown.isEmpty());
    EXPECT_EQ(recorder.shown.last().kind, ui::MessageKind::Error);
    // Checks only the start, because the text goes on after it; the request to ask the
    // administrator is looked for separately below.
    EXPECT_TRUE(recorder.lastText().startsWith(TFSplash::userAccountRefusedText(false)))
        << recorder.lastText().toStdString();
    EXPECT_TRUE(recorder.lastText().contains(TFSplash::AskAdministratorText));
}

TEST_F(AccountStartupTest, AWorkstationThatReadsTheAdministratorsPasswordMakesTheAccountAndLogsIn)
{
    // Must be set before FormShow, because the login and the creation of the account take place
    // inside that call.
    Session::current().installation.serverAdminPassword = server->settings().adminPassword;
    ASSERT_TRUE(window.FormShow()) << recorder.lastText().toStdString();
    // User 2 is the one the login preparer selected, so this shows that the dialog's input led to
    // the session.
    EXPECT_EQ(Session::current().userNumber, 2);
    EXPECT_TRUE(accounts().contains(Session::accountPrefix(databaseNumber) + QStringLiteral("2"), Qt::CaseInsensitive));
    EXPECT_FALSE(recorder.lastText().contains(TFSplash::AskAdministratorText));
}

} // namespace
