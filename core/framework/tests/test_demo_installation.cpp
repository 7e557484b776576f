// The demonstration installation: its settings file made from the shipped
// template and the demonstration passwords, as the login reads them.

#include "framework_test_support.h"

#include "db/tool/demo_installation.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The environment variable wins over the source folder fixed at build time, so the tests can also
// run against a source tree that has been moved.
QString templatePath()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("TAMRO_SOURCE_DIR"),
                                                          QStringLiteral(TAMRO_SOURCE_DIR_FALLBACK))
        + QStringLiteral("/db/demo/Tamro_Install.ini");
}

TEST(DemoInstallationTest, SettingsFileIsPrivateAndKeptOnceWritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tamro_Install.ini"));
    const InstallationSettings first = DemoInstallation::prepare(
        path, templatePath(), AdminAccount{QStringLiteral("SYSDBA"), QStringLiteral("admin-pw")});
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(
        permissions
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    EXPECT_EQ(first.serverAdminPassword, QStringLiteral("admin-pw"));
    EXPECT_EQ(first.preLoginUser, QStringLiteral("USERPUBLIC"));
    // The template and the administrator's account are all prepare() is given; the pre-login
    // password has to come out with at least 16 characters.
    EXPECT_GE(first.preLoginPassword.size(), 16);
    EXPECT_FALSE(first.passwordPassPhrase.isEmpty());
    EXPECT_FALSE(first.filePassPhrase.isEmpty());
    // A second run with another administrator password must change nothing: the pre-login password
    // stays the same and the answer is still admin-pw, not other. A new pre-login password would
    // no longer match an account already created with the first.
    const InstallationSettings again = DemoInstallation::prepare(
        path, templatePath(), AdminAccount{QStringLiteral("SYSDBA"), QStringLiteral("other")});
    EXPECT_EQ(again.preLoginPassword, first.preLoginPassword);
    EXPECT_EQ(again.serverAdminPassword, QStringLiteral("admin-pw"));
}

TEST(DemoInstallationTest, TheAdministratorsAccountGoesToItsOwnFileEvenForAnEarlierInstallation)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tamro_Install.ini"));
    const QString adminPath = folder.filePath(QStringLiteral("Tamro_Admin.ini"));
    // A file that cannot be opened reads as empty, so a missing file fails the checks for its
    // content.
    const auto text = [](const QString& file) {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    // An installation of an earlier version: its file every user reads holds the password.
    QFile::copy(templatePath(), path);
    // QFile::copy also copies the permissions, and a read-only template would keep the file from
    // being opened for writing below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray earlier = text(path);
    // The template may have either line ending. On a CRLF file the second replacement finds
    // nothing, because a carriage return follows the bracket, so the password goes in once.
    earlier.replace("[SERVER_ADMIN]\r\n", "[SERVER_ADMIN]\r\nPassword=admin-pw\r\n");
    earlier.replace("[SERVER_ADMIN]\n", "[SERVER_ADMIN]\nPassword=admin-pw\n");
    {
        QFile write(path);
        ASSERT_TRUE(write.open(QIODevice::WriteOnly | QIODevice::Truncate));
        write.write(earlier);
    }
    // Makes sure the password really is in the file. Without this, the later check that it has
    // gone would pass on a file that never held it.
    ASSERT_TRUE(text(path).contains("admin-pw"));

    // tamro-db run without a password of its own: the earlier file's moves.
    for (const char* run : {"earlier installation", "again"}) {
        // The first run finds the password in the settings file and moves it; the second finds it
        // in the administrators' file alone and must give the same result.
        SCOPED_TRACE(run);
        const InstallationSettings settings =
            DemoInstallation::prepare(path, templatePath(), AdminAccount{QStringLiteral("SYSDBA"), QString()});
        EXPECT_EQ(settings.serverAdminPassword, QStringLiteral("admin-pw"));
        EXPECT_TRUE(settings.hasServerAdminAccount());
        EXPECT_FALSE(text(path).contains("admin-pw"));
        EXPECT_TRUE(text(adminPath).contains("Password=admin-pw"));
        // Qt also reports the rights of the current user, which depend on who runs the test, so
        // those bits are masked out. What remains is read and write for the owner, read for the
        // group and nothing for others.
        EXPECT_EQ(QFile::permissions(adminPath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
}

TEST(DemoInstallationTest, TamroDbTakesTheAdministratorFromTheEnvironmentElseFromHisFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tamro_Install.ini"));
    DemoInstallation::prepare(path, templatePath(), AdminAccount{QStringLiteral("ADMIN"), QStringLiteral("from-file")});
    // qgetenv gives a null array for a variable that is not set, which lets the end of the test
    // tell unset from empty.
    const QByteArray saved[] = {qgetenv("ISC_USER"), qgetenv("ISC_PASSWORD"), qgetenv("TAMRO_INSTALL_INI")};
    const struct {
        const char* what;
        const char* password; // ISC_PASSWORD, unset when null
        bool installation; // TAMRO_INSTALL_INI names the file
        const char* user;
        const char* expected;
    } cases[] = {
        {"the environment's", "from-environment", true, "SYSDBA", "from-environment"},
        {"the administrators' file", nullptr, true, "ADMIN", "from-file"},
        {"neither", nullptr, false, "SYSDBA", ""},
    };
    // Unset for all three cases, so SYSDBA in the table is the default name. In the first case it
    // stands although the file names ADMIN: a password from the environment is not combined with
    // the user from the file.
    qunsetenv("ISC_USER");
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        if (testCase.password)
            qputenv("ISC_PASSWORD", testCase.password);
        else
            qunsetenv("ISC_PASSWORD");
        // The variable holds the path of the settings file, not that of the administrators' file
        // from which the account is expected.
        if (testCase.installation)
            qputenv("TAMRO_INSTALL_INI", path.toLocal8Bit());
        else
            qunsetenv("TAMRO_INSTALL_INI");
        const AdminAccount account = AdminAccount::fromEnvironment();
        EXPECT_EQ(account.user, QString::fromLatin1(testCase.user));
        EXPECT_EQ(account.password, QString::fromLatin1(testCase.expected));
    }
    const char* const names[] = {"ISC_USER", "ISC_PASSWORD", "TAMRO_INSTALL_INI"};
    // The names stand in the same order as the saved values, since the index pairs them. Variables
    // that were unset are removed again and not left empty.
    for (int index = 0; index < 3; ++index) {
        if (saved[index].isNull())
            qunsetenv(names[index]);
        else
            qputenv(names[index], saved[index]);
    }
}

TEST(DemoInstallationTest, DemoUsersLogInWithTheHintPassword)
{
    QTemporaryDir folder;
    const InstallationSettings settings =
        DemoInstallation::prepare(folder.filePath(QStringLiteral("Tamro_Install.ini")), templatePath(),
                                  AdminAccount{QStringLiteral("SYSDBA"), QString()});
    const QString databasePath = frameworktest::freshDemoDatabase();
    {
        // This block has its own attachment, closed before connectedFunctions() opens the same
        // file.
        auto database = testdb::EmbeddedTestDatabase::connect(databasePath);
        DemoInstallation::setDemoPasswords(*database, settings);
        database->disconnect();
    }
    auto functions = frameworktest::connectedFunctions(databasePath);
    ASSERT_TRUE(functions);
    // The demonstration passwords were stored with these settings, so the session must hold the
    // same ones before DecodedPassText and EncodedPass are used.
    Session::current().installation = settings;
    db::Transaction transaction(functions->DBBrelac);
    transaction.start();
    db::Statement users(functions->DBBrelac, &transaction);
    // The values below are read by position in this list: 1 is PASS_CONS, 2 USER_RODUV_CONS, 3
    // PASS_RODUV_CONS and 4 ENCODED_CONS. A column put in between would shift them.
    users.prepare(QStringLiteral("select NUM_CONS, PASS_CONS, USER_RODUV_CONS, PASS_RODUV_CONS, ENCODED_CONS "
                                 "from GEN_CONSEILLER where VISU_LOGGIN_CONS = 1 order by NUM_CONS"));
    users.execute();
    int count = 0;
    bool automaticLogin = false;
    while (users.fetch()) {
        ++count;
        EXPECT_EQ(functions->DecodedPassText(users.value(1).toString()), DemoInstallation::DemoPassword);
        EXPECT_EQ(users.value(4).toInt(), 2);
        if (users.value(2).toString() == DemoInstallation::AutomaticLoginUser) {
            automaticLogin = true;
            // The automatic login compares the enciphered typed password with the stored one.
            EXPECT_EQ(users.value(3).toString(), QString::fromLatin1(functions->EncodedPass(QStringLiteral("mosu"))));
        }
    }
    // The checks inside the loop say nothing when no row is fetched, so the count and the flag
    // make sure that users were seen and the automatic login was among them.
    EXPECT_GE(count, 2);
    EXPECT_TRUE(automaticLogin);
    users.close();
    transaction.commit();
    // Replaces the demonstration settings in the session, which the next tests would otherwise
    // inherit.
    frameworktest::useTestInstallation();
}

} // namespace
