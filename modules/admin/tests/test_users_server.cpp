// The user record and list against the database server's accounts, on the
// loopback test server: what was typed is what the account takes, and a
// deleted user's account goes with him.

#include "modules/admin/UAM012B.h"
#include "modules/admin/UAM012C.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UUtilisateur.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Each test gets a server database of its own with an administrator connection and a form
// environment. AlterUsersFB carries rows of GEN_CONSEILLER over to server accounts, and the tests
// judge the outcome from the server's side, by logging in or by listing the accounts.
class UsersServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        // Made only once the skip check has passed: gtest runs TearDown after a skipped SetUp too,
        // and a null server tells it there is nothing to undo.
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        frameworktest::useTestInstallation();
        InstallationSettings& installation = Session::current().installation;
        installation.serverAdminUser = server->settings().adminUser;
        installation.serverAdminPassword = server->settings().adminPassword;
        // A database number of its own, so that no other test program's accounts are in reach.
        databaseNumber = 500 + int(QCoreApplication::applicationPid() % 200);
        // The remainder by 200 keeps the number between 500 and 699: process 12345 gets 645.
        // TearDown sets the session's number back to 0.
        Session::current().databaseNumber = databaseNumber;
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(server->connectionString());
        ASSERT_TRUE(functions->ConnectDataBase(installation.serverAdminUser, installation.serverAdminPassword));
        admin = server->connectAdmin();
        // Gives the existing rows the names account() builds, so row 2 becomes the prefix followed
        // by 2, and clears their passwords so that a test starts only from those it sets.
        run(QStringLiteral("update GEN_CONSEILLER set NICKNAME_CONS = ? || NUM_CONS, PASS_CONS = null"),
            {Session::accountPrefix(databaseNumber)});
        environment = std::make_unique<formtest::FormEnvironment>(admin.get());
        environment->main->setLockDatabase(admin.get(), 1);
        environment->services.rights.insert(QStringLiteral("ADMIN/2"));
        // The tests ask the factory for these windows by class name, so both names are registered
        // before any test opens one.
        TClassRegistry::instance().RegisterWidgetClass<TFAM012B>(QStringLiteral("TFAM012B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM012C>(QStringLiteral("TFAM012C"));
    }

    // Finds the accounts to drop by this run's prefix, whatever their case, so a test need not
    // keep track of those it made. The form environment goes first, while the connection it was
    // given is still there.
    void TearDown() override
    {
        if (!server)
            return;
        environment.reset();
        QList<TUtilisateur> users;
        functions->GetRegisteredUsers(users);
        for (const TUtilisateur& user : users)
            if (user.UserName.startsWith(Session::accountPrefix(databaseNumber), Qt::CaseInsensitive))
                dropAccount(user.UserName);
        Session::current().databaseNumber = 0;
    }

    // Binds params to the question marks in order, counting from 0. The inner block ends the
    // statement before its transaction is committed.
    void run(const QString& sql, const QVariantList& params = {})
    {
        db::Transaction transaction(admin.get());
        transaction.start();
        {
            db::Statement statement(admin.get(), &transaction);
            statement.prepare(sql);
            for (int i = 0; i < params.size(); ++i)
                statement.setParam(i, params.at(i));
            statement.execute();
        }
        transaction.commit();
    }

    void dropAccount(const QString& name)
    {
        db::Services services;
        services.setServer(server->connectionString());
        services.setParams({QStringLiteral("user_name=") + server->settings().adminUser,
                            QStringLiteral("password=") + server->settings().adminPassword});
        services.attach();
        // A failed deletion is swallowed so that detach still runs and TearDown goes on to the
        // next account. A failure to attach is not caught here.
        try {
            services.deleteUser(name);
        } catch (const db::DatabaseError&) {}
        services.detach();
    }

    // Ignores case, because a nickname may be stored in lower case, as the deletion test does.
    bool accountExists(const QString& name)
    {
        QList<TUtilisateur> users;
        functions->GetRegisteredUsers(users);
        for (const TUtilisateur& user : users)
            if (user.UserName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // Tries a real login and closes it at once. Any database error counts as a refusal, whatever
    // its cause.
    bool attaches(const QString& account, const QString& password)
    {
        try {
            server->connect(account, password)->disconnect();
            return true;
        } catch (const db::DatabaseError&) {
            return false;
        }
    }

    // A number of -1 opens a new record. The result is null when the factory returns no TFAM012C,
    // so callers assert on it before use.
    TFAM012C* openUser(int number)
    {
        return qobject_cast<TFAM012C*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM012C"), number, QStringLiteral("NUM_CONS"), nullptr, QStringLiteral("AM012C"),
            QStringLiteral("AM012-C:Agent"), TFAM012B::kRecordImage, true, true, 0, QString()));
    }

    QString account(int user) const { return Session::accountPrefix(databaseNumber) + QString::number(user); }

    // Members are destroyed in reverse order: the form environment before the administrator
    // connection it uses, and that connection before the server database.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<db::Database> admin;
    std::unique_ptr<formtest::FormEnvironment> environment;
    int databaseNumber = 0;
};

TEST_F(UsersServerTest, ANewUserSavedTwiceLogsInWithThePasswordTyped)
{
    TFAM012C* user = openUser(-1);
    ASSERT_NE(user, nullptr);
    user->show();
    user->QDetail->fieldByName(QStringLiteral("NOM_CONS"))->setValue(QStringLiteral("SERVEUR"));
    user->QDetail->fieldByName(QStringLiteral("PNOM_CONS"))->setValue(QStringLiteral("Test"));
    user->QDetail->fieldByName(QStringLiteral("VISU_LOGGIN_CONS"))->setValue(1);
    user->passwordBox(QStringLiteral("PASS_CONS"))->setText(QStringLiteral("Pa55word"));
    // Changing page is the first of the two saves, after which the record has its number and needs
    // edit() to be changed again. The password is not typed a second time, so the save by Ok must
    // keep it.
    user->pgCons->setCurrentWidget(user->TsPlan);
    const int number = user->QDetail->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
    ASSERT_GT(number, 0);
    user->QDetail->edit();
    user->QDetail->fieldByName(QStringLiteral("FONCTION_CONS"))->setValue(QStringLiteral("Essai"));
    user->btOkClick();
    // "Ok" leaves the account to the next synchronisation, which the login runs.
    functions->AlterUsersFB(true, number);
    EXPECT_TRUE(attaches(account(number), QStringLiteral("Pa55word")));
}

TEST_F(UsersServerTest, EnregistrerBringsAChangedPasswordToTheAccount)
{
    // The column holds the encoded password, so the row is given what EncodedPass returns. The box
    // is then expected to show the plain text.
    run(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = ? where NUM_CONS = 2"),
        {QString::fromLatin1(functions->EncodedPass(QStringLiteral("ancien")))});
    functions->AlterUsersFB(true, 2);
    ASSERT_TRUE(attaches(account(2), QStringLiteral("ancien")));
    TFAM012C* user = openUser(2);
    ASSERT_NE(user, nullptr);
    QLineEdit* box = user->passwordBox(QStringLiteral("PASS_CONS"));
    EXPECT_EQ(box->text(), QStringLiteral("ancien"));
    box->setText(QStringLiteral("nouveau"));
    // No AlterUsersFB follows, unlike after Ok: this save must itself update the account. The old
    // password is tried as well, to show it was replaced.
    user->btEnregClick();
    EXPECT_TRUE(attaches(account(2), QStringLiteral("nouveau")));
    EXPECT_FALSE(attaches(account(2), QStringLiteral("ancien")));
}

TEST_F(UsersServerTest, DeletingAUserRemovesHisServerAccount)
{
    run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, NICKNAME_CONS, VISU_LOGGIN_CONS, "
                       "PASS_CONS) values (7, 'PARTANT', 'Paul', ?, 1, ?)"),
        {account(7).toLower(), QString::fromLatin1(functions->EncodedPass(QStringLiteral("mosu")))});
    functions->AlterUsersFB(true, 7);
    // Shows the account was really there, without which its absence at the end would prove
    // nothing.
    ASSERT_TRUE(accountExists(account(7)));
    auto* list = qobject_cast<TFAM012B*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM012B"), QStringLiteral("FAM012B"),
                                               QStringLiteral("AM012-B:Agents"), 15, true, true, false));
    ASSERT_NE(list, nullptr);
    // Makes user 7 the current row, the one the delete button acts on.
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_CONS"), 7));
    // The answer is queued before the click, because the deletion asks for confirmation while
    // btDelClick runs.
    environment->messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_FALSE(accountExists(account(7)));
}

} // namespace
