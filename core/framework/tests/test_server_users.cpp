// Synchronisation of the server accounts with the users table, on the
// loopback test server.

#include "framework_test_support.h"

#include "db/testing/server_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Checks that the server's accounts follow the users table, and that record locks work between
// those accounts. SetUp creates a demo database on the test server, gives the session a database
// number and the administrator's login, and opens two connections: one inside functions, the
// object under test, and one in admin, through which the tests edit and read tables directly. A
// typical test names the users, calls AlterUsersFB, then looks at the account list or logs in as
// one of the users. The accounts are not removed with the test database, so TearDown drops them by
// name prefix.
class ServerUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that a skipped test has built nothing. The server pointer is then still
        // null, and TearDown, which googletest runs even after a skip, relies on that.
        TAMRO_SKIP_WITHOUT_SERVER();
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        frameworktest::useTestInstallation();
        InstallationSettings& installation = Session::current().installation;
        installation.serverAdminUser = server->settings().adminUser;
        installation.serverAdminPassword = server->settings().adminPassword;
        // Database numbers of their own, so that no other test program's accounts are in reach.
        databaseNumber = 700 + int(QCoreApplication::applicationPid() % 200);
        // The number lies between 700 and 899: process 12345 gives 700 + 145 = 845.
        // LocalAccountsTest draws from 900 upwards, so the two ranges do not meet. The session
        // must hold the number before AlterUsersFB runs, because the tests expect accounts with
        // this number's prefix.
        Session::current().databaseNumber = databaseNumber;
        functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(server->connectionString());
        // A fatal assertion: without this connection the test body does not run.
        ASSERT_TRUE(functions->ConnectDataBase(installation.serverAdminUser, installation.serverAdminPassword));
        admin = server->connectAdmin();
    }

    void TearDown() override
    {
        if (!server)
            return;
        // Two prefixes are cleared because DropPassKeepsProtectedAccountsAndOtherDatabasesAccounts
        // also creates an account for ten times the number. With 845 these are TAM_845_ and
        // TAM_8450_; neither is a prefix of the other, so one test would not cover both.
        for (const QString& name : accountNames())
            if (name.startsWith(prefix(databaseNumber)) || name.startsWith(prefix(databaseNumber * 10)))
                dropAccount(name);
        // The session is shared by the tests of this program and outlives the fixture, so the
        // number must not leak into the next test.
        Session::current().databaseNumber = 0;
    }

    static QString prefix(int number) { return Session::accountPrefix(number); }

    QStringList accountNames()
    {
        QList<TUtilisateur> users;
        functions->GetRegisteredUsers(users);
        QStringList names;
        for (const TUtilisateur& user : users)
            names << user.UserName;
        return names;
    }

    // Deletes through the server's service interface instead of functions->DeleteUser, so cleaning
    // up does not depend on the code being tested. A refused deletion, for instance of an account
    // already gone, is ignored and the service is still detached; a failure to attach does
    // propagate.
    void dropAccount(const QString& name)
    {
        db::Services services;
        services.setServer(server->connectionString());
        services.setParams({QStringLiteral("user_name=") + server->settings().adminUser,
                            QStringLiteral("password=") + server->settings().adminPassword});
        services.attach();
        try {
            services.deleteUser(name);
        } catch (const db::DatabaseError&) {}
        services.detach();
    }

    // Runs one statement in a transaction of its own on the admin connection. The commit is what
    // lets the separate connection in functions see the change. Parameters fill the question marks
    // in order, from index 0.
    void run(const QString& sql, const QVariantList& params = {})
    {
        db::Transaction transaction(admin.get());
        transaction.start();
        {
            // The inner block destroys the statement before the transaction commits.
            db::Statement statement(admin.get(), &transaction);
            statement.prepare(sql);
            for (int i = 0; i < params.size(); ++i)
                statement.setParam(i, params.at(i));
            statement.execute();
        }
        transaction.commit();
    }

    // Gives the demo users accounts of this test's database number.
    void nameUsers(const QString& password)
    {
        // With database number 845, user 2 becomes TAM_845_2. The password is stored in the
        // application's encoded form, the same for each user, and no account exists until
        // AlterUsersFB is called afterwards.
        run(QStringLiteral("update GEN_CONSEILLER set NICKNAME_CONS = ? || NUM_CONS, PASS_CONS = ?"),
            {prefix(databaseNumber), QString::fromLatin1(functions->EncodedPass(password))});
    }

    // Members are destroyed in reverse order, so both connections go before the test database they
    // use. Keep the server first.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<db::Database> admin;
    int databaseNumber = 0;
};

TEST_F(ServerUsersTest, UsersGetAccountsWithTheApplicationRoleAndTheirPassword)
{
    nameUsers(QStringLiteral("mosu"));
    run(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = null where NUM_CONS = 5"));
    // -1 names no particular user: the whole table is synchronised.
    functions->AlterUsersFB(false, -1);
    const QStringList names = accountNames();
    for (int user : {1, 2, 3, 4})
        EXPECT_TRUE(names.contains(prefix(databaseNumber) + QString::number(user), Qt::CaseInsensitive)) << user;
    // No password, no account.
    EXPECT_FALSE(names.contains(prefix(databaseNumber) + QStringLiteral("5"), Qt::CaseInsensitive));
    // Logging in with the plain text shows that the stored password was decoded before it was
    // given to the account. The query then shows that the account can read an application table.
    auto asUser = server->connect(prefix(databaseNumber) + QStringLiteral("2"), QStringLiteral("mosu"));
    db::Transaction transaction(asUser.get());
    transaction.start();
    db::Statement read(asUser.get(), &transaction);
    read.prepare(QStringLiteral("select count(*) from APP_PARAM"));
    read.execute();
    EXPECT_TRUE(read.fetch());
    // The cursor is closed before its transaction ends, and the transaction ends before the
    // connection does.
    read.close();
    transaction.commit();
    asUser->disconnect();

    // ForceModify re-sets every existing account's password.
    run(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = ? where NUM_CONS = 2"),
        {QString::fromLatin1(functions->EncodedPass(QStringLiteral("nouveau")))});
    functions->AlterUsersFB(true, 2);
    // Both halves are needed: the old password must be refused and the new one accepted, which
    // together show a replacement.
    EXPECT_THROW(server->connect(prefix(databaseNumber) + QStringLiteral("2"), QStringLiteral("mosu")),
                 db::DatabaseError);
    server->connect(prefix(databaseNumber) + QStringLiteral("2"), QStringLiteral("nouveau"))->disconnect();
}

// Runs AlterUsersFB four times with the administrator's password unknown, and checks for each
// whether a question was asked, whether an error was raised, what password the session kept and
// whether user 3 has an account.
TEST_F(ServerUsersTest, WithoutTheAdministratorsPasswordTheLoginSkipsAndTheUsersFormAsks)
{
    nameUsers(QStringLiteral("mosu"));
    InstallationSettings& installation = Session::current().installation;
    // Copied before the loop, which clears the session's own value.
    const QString secret = installation.serverAdminPassword;
    const QString account = prefix(databaseNumber) + QStringLiteral("3");
    ui::MessageRecorder recorder;
    // The order of the cases matters. Only the last one creates the account; placed earlier, it
    // would make the later checks for a missing account fail.
    const struct {
        const char* what;
        int userModified; // -1: the login's synchronisation
        std::optional<QString> typed; // the administrator's answer, when asked
        bool asked;
        bool throws;
        bool accountMade;
    } cases[] = {
        {"the login", -1, std::nullopt, false, false, false},
        {"the users form, the question cancelled", 3, std::nullopt, true, false, false},
        {"the users form, a wrong password typed", 3, QStringLiteral("wrong"), true, true, false},
        {"the users form, the password typed", 3, secret, true, false, true},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Each case starts from the same state: no password known, the read flag down and no
        // prompt recorded. Otherwise the password restored at the end of one round would spare the
        // next its question.
        installation.serverAdminPassword.clear();
        installation.serverAdminRead = false;
        recorder.prompts.clear();
        // An empty optional plays the cancelled question. The login case has one too, but it goes
        // unused, since no prompt is expected there.
        recorder.inputAnswers = {testCase.typed};
        if (testCase.throws)
            EXPECT_THROW(functions->AlterUsersFB(true, testCase.userModified), db::DatabaseError);
        else
            EXPECT_NO_THROW(functions->AlterUsersFB(true, testCase.userModified));
        EXPECT_EQ(recorder.prompts.size(), testCase.asked ? 1 : 0);
        if (testCase.asked && !recorder.prompts.isEmpty())
            EXPECT_EQ(recorder.prompts.first(),
                      TGlobalFunction::administratorPasswordPrompt(installation.serverAdminUser));
        // A wrong password is not kept; a right one is, for the rest of the session.
        EXPECT_EQ(installation.serverAdminPassword, testCase.accountMade ? secret : QString());
        // Put back before the accounts are listed, so the listing does not run without a password
        // or add a question of its own.
        installation.serverAdminPassword = secret;
        EXPECT_EQ(accountNames().contains(account, Qt::CaseInsensitive), testCase.accountMade);
    }
}

TEST_F(ServerUsersTest, AStructureChangeAsksForTheAdministratorsPasswordWhereItCannotBeRead)
{
    InstallationSettings& installation = Session::current().installation;
    const QString secret = installation.serverAdminPassword;
    ui::MessageRecorder recorder;
    installation.serverAdminPassword.clear();
    recorder.inputAnswers = {QStringLiteral("wrong")};
    // The wrong answer must raise and leave the session's password empty, so that the next call
    // asks again.
    EXPECT_THROW(functions->connectAsAdministrator(false), db::DatabaseError);
    EXPECT_TRUE(installation.serverAdminPassword.isEmpty());
    recorder.inputAnswers = {secret};
    EXPECT_NO_THROW(functions->connectAsAdministrator(false)->disconnect());
    // One prompt for the wrong answer and one for the right one. The third connection below must
    // leave this count unchanged.
    EXPECT_EQ(recorder.prompts.size(), 2);
    // Known for the rest of the session: not asked again.
    EXPECT_NO_THROW(functions->connectAsAdministrator(false)->disconnect());
    EXPECT_EQ(recorder.prompts.size(), 2);
    // Restores the password even if an expectation above failed, since those do not stop the test
    // and TearDown still lists accounts.
    installation.serverAdminPassword = secret;
}

// Synchronises twice. The first run creates the accounts; then one user is deleted, one is renamed
// to lower case and a foreign account is added. The second run must drop only the deleted user's
// account among those checked.
TEST_F(ServerUsersTest, DropPassKeepsProtectedAccountsAndOtherDatabasesAccounts)
{
    nameUsers(QStringLiteral("mosu"));
    functions->AlterUsersFB(false, -1);
    // TAM_<N*10>_ begins like TAM_<N>_ but for one more digit: another database's.
    const QString otherDatabaseAccount = prefix(databaseNumber * 10) + QStringLiteral("3");
    // With 845 this is TAM_8450_3. In an SQL LIKE pattern the underscore matches any single
    // character, so TAM_845_% would match this name too; the prefix has to be compared literally.
    functions->CreateUser(otherDatabaseAccount, QStringLiteral("AUTRE"), QString(), QStringLiteral("pw"));
    // A user stored in lower case keeps his account.
    run(QStringLiteral("update GEN_CONSEILLER set NICKNAME_CONS = lower(NICKNAME_CONS) where NUM_CONS = 3"));
    // The adviser leaves with the job sheet the demonstration gives him.
    run(QStringLiteral("delete from GEN_CONS_PREVI where NUM_CONS_PREVI = 4"));
    run(QStringLiteral("delete from GEN_CONSEILLER where NUM_CONS = 4"));
    // User 4 is now missing from the table while his account remains on the server, which is the
    // situation this second run has to settle.
    functions->AlterUsersFB(false, -1);
    const QStringList names = accountNames();
    EXPECT_FALSE(names.contains(prefix(databaseNumber) + QStringLiteral("4"), Qt::CaseInsensitive));
    EXPECT_TRUE(names.contains(prefix(databaseNumber) + QStringLiteral("3"), Qt::CaseInsensitive));
    EXPECT_TRUE(names.contains(otherDatabaseAccount, Qt::CaseInsensitive));
    EXPECT_TRUE(names.contains(server->settings().adminUser, Qt::CaseInsensitive));
    // Dropped here by name; TearDown's second prefix covers it if an exception ends the test
    // earlier.
    dropAccount(otherDatabaseAccount);
}

// An account name is written into the statement as an identifier, not passed as a value, so a name
// that is not a plain identifier must raise DatabaseError in creation, change and deletion alike.
TEST_F(ServerUsersTest, AccountNamesAreCheckedBeforeEveryStatement)
{
    const QString hostile = QStringLiteral("X PASSWORD 'a'; DROP");
    EXPECT_THROW(functions->CreateUser(hostile, QString(), QString(), QStringLiteral("pw")), db::DatabaseError);
    EXPECT_THROW(functions->ModifyUser(hostile, QString(), QString(), QStringLiteral("pw")), db::DatabaseError);
    EXPECT_THROW(functions->DeleteUser(QStringLiteral("SYSDBA;")), db::DatabaseError);
    // Made only of letters and digits, but an unquoted SQL identifier cannot begin with a digit.
    EXPECT_THROW(functions->DeleteUser(QStringLiteral("1ABC")), db::DatabaseError);
    // A password with quotes is one literal.
    const QString account = prefix(databaseNumber) + QStringLiteral("77");
    functions->CreateUser(account, QStringLiteral("O'Brien"), QStringLiteral("Seán"), QStringLiteral("it's 'quoted'"));
    // The login succeeds only if the server received the password exactly as typed, quotes
    // included.
    server->connect(account, QStringLiteral("it's 'quoted'"))->disconnect();
    functions->DeleteUser(account);
    EXPECT_FALSE(accountNames().contains(account, Qt::CaseInsensitive));
}

// Lock returns an empty string when the caller obtains the lock, and otherwise the display name of
// the user who holds it. Two connections under different accounts stand for two workstations.
TEST_F(ServerUsersTest, LocksBetweenTwoServerAccounts)
{
    nameUsers(QStringLiteral("mosu"));
    functions->AlterUsersFB(false, -1);
    // Each workstation works under its user's own account, with the application role.
    TGlobalFunction claire;
    claire.DBBrelac->setDatabaseName(server->connectionString());
    ASSERT_TRUE(claire.ConnectDataBase(prefix(databaseNumber) + QStringLiteral("2"), QStringLiteral("mosu")));
    TGlobalFunction yann;
    yann.DBBrelac->setDatabaseName(server->connectionString());
    ASSERT_TRUE(yann.ConnectDataBase(prefix(databaseNumber) + QStringLiteral("3"), QStringLiteral("mosu")));
    // A failed login on an object already connected must leave it disconnected, not on its former
    // connection. That is why yann has to connect again before the locks are tried.
    EXPECT_FALSE(yann.ConnectDataBase(prefix(databaseNumber) + QStringLiteral("3"), QStringLiteral("wrong")));
    EXPECT_FALSE(yann.DBBrelac->connected());
    ASSERT_TRUE(yann.ConnectDataBase(prefix(databaseNumber) + QStringLiteral("3"), QStringLiteral("mosu")));

    EXPECT_EQ(claire.Lock(QStringLiteral("AM009CN7"), 2, QString()), QString());
    EXPECT_EQ(yann.Lock(QStringLiteral("AM009CN7"), 3, QString()), QStringLiteral("Claire MARTIN"));
    claire.UnLock(QStringLiteral("AM009CN7"), 2, QString());
    // The same request that was refused above succeeds once the holder has released the lock.
    EXPECT_EQ(yann.Lock(QStringLiteral("AM009CN7"), 3, QString()), QString());
    yann.UnLock(QStringLiteral("AM009CN7"), 3, QString());
    claire.DBBrelac->disconnect();
    yann.DBBrelac->disconnect();
}

// Run as a child process by the test below: takes a lock as the account it
// is given, says so, and holds it until it is killed.
TEST(LockHolderChild, HoldsALockUntilKilled)
{
    // In an ordinary run of the whole program the variable is unset and the test skips. Without
    // this exit the endless loop below would block the run.
    const QString database = qEnvironmentVariable("TAMRO_LOCK_CHILD_DATABASE");
    if (database.isEmpty())
        GTEST_SKIP() << "started only by ServerUsersTest.ALockWhoseHolderWasKilledIsFreeForAnotherAccount";
    frameworktest::useTestInstallation();
    TGlobalFunction holder;
    holder.DBBrelac->setDatabaseName(database);
    ASSERT_TRUE(holder.ConnectDataBase(qEnvironmentVariable("TAMRO_LOCK_CHILD_USER"), QStringLiteral("mosu")));
    // User number 2 must agree with the account passed by the parent, which ends in 2, and the
    // password above with the one the parent gives to nameUsers.
    ASSERT_EQ(holder.Lock(QStringLiteral("AM009CN9"), 2, QString()), QString());
    std::fputs("LOCKED\n", stdout);
    // Output to a pipe is buffered, and this process never ends normally, so without the flush the
    // parent would wait in vain for the word.
    std::fflush(stdout);
    // Never returning keeps the connection open and the lock held: no UnLock and no destructor
    // runs before the kill.
    for (;;)
        QThread::sleep(1);
}

TEST_F(ServerUsersTest, ALockWhoseHolderWasKilledIsFreeForAnotherAccount)
{
    nameUsers(QStringLiteral("mosu"));
    functions->AlterUsersFB(false, -1);
    // If an assertion ends the test early, the destructor of QProcess kills the child, so the
    // endless loop does not survive the test.
    QProcess child;
    // Starts from this process's environment, so the child keeps whatever settings it needs to
    // start, and adds only the two variables it reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMRO_LOCK_CHILD_DATABASE"), server->connectionString());
    environment.insert(QStringLiteral("TAMRO_LOCK_CHILD_USER"), prefix(databaseNumber) + QStringLiteral("2"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child is this same program, limited by the filter to the lock holder's test.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LockHolderChild.HoldsALockUntilKilled")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // The output is accumulated because the word may arrive in pieces and among googletest's own
    // lines. The loop ends on the word, on the child's exit or after 60 seconds of silence; the
    // assertion below tells these apart.
    while (!said.contains("LOCKED") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("LOCKED")) << said.toStdString();

    TGlobalFunction yann;
    yann.DBBrelac->setDatabaseName(server->connectionString());
    ASSERT_TRUE(yann.ConnectDataBase(prefix(databaseNumber) + QStringLiteral("3"), QStringLiteral("mosu")));
    // Shows first that the child's lock is really in force; otherwise the success after the kill
    // would prove nothing.
    EXPECT_EQ(yann.Lock(QStringLiteral("AM009CN9"), 3, QString()), QStringLiteral("Claire MARTIN"));

    // The process ends without releasing its lock or closing its connection properly.
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    // The server ends the dead attachment when it sees its connection close.
    QString holder = QStringLiteral("Claire MARTIN");
    // Polls for about ten seconds, 100 pauses of 100 ms, plus the time of the calls. Each try is a
    // real request, so the one that returns an empty string has also taken the lock.
    for (int attempt = 0; attempt < 100 && !holder.isEmpty(); ++attempt) {
        QThread::msleep(100);
        holder = yann.Lock(QStringLiteral("AM009CN9"), 3, QString());
    }
    EXPECT_EQ(holder, QString());
    db::Transaction transaction(admin.get());
    transaction.start();
    db::Statement locks(admin.get(), &transaction);
    locks.prepare(QStringLiteral("select NUM_CONS_VER from APP_VERROU where ID_VER = 'AM009CN9'"));
    locks.execute();
    ASSERT_TRUE(locks.fetch());
    // The row must now carry user 3, the new holder, and no longer user 2, whose process was
    // killed.
    EXPECT_EQ(locks.value(0).toInt(), 3);
    locks.close();
    transaction.commit();
    yann.UnLock(QStringLiteral("AM009CN9"), 3, QString());
    yann.DBBrelac->disconnect();
}

// Creates, lists and deletes an account in a local demo database, without the test server or its
// fixture.
TEST(LocalAccountsTest, LocalDatabaseManagesAccountsThroughTheEmbeddedEngine)
{
    const QString path = frameworktest::freshDemoDatabase();
    auto functions = frameworktest::connectedFunctions(path);
    ASSERT_TRUE(functions);
    Session::current().installation.serverAdminUser = QStringLiteral("SYSDBA");
    Session::current().installation.serverAdminPassword.clear();
    // The number lies between 900 and 998: process 12345 gives 900 + 69, hence TAM_969_9.
    const QString account = QStringLiteral("TAM_%1_9").arg(900 + QCoreApplication::applicationPid() % 99);
    try {
        // A database error at this point is taken to mean that accounts are not supported here,
        // and skips the test; later errors are not caught.
        functions->CreateUser(account, QStringLiteral("LOCAL"), QString(), QStringLiteral("pw"));
    } catch (const db::DatabaseError& error) {
        GTEST_SKIP() << "the embedded engine of this machine keeps no accounts: " << error.message().toStdString();
    }
    QList<TUtilisateur> users;
    functions->GetRegisteredUsers(users);
    bool found = false;
    for (const TUtilisateur& user : users)
        found = found || user.UserName.compare(account, Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(found);
    functions->DeleteUser(account);
    // Emptied so that an entry from the first listing cannot be mistaken for an account that
    // survived the deletion.
    users.clear();
    functions->GetRegisteredUsers(users);
    for (const TUtilisateur& user : users)
        EXPECT_NE(user.UserName.toUpper(), account.toUpper());
}

} // namespace
