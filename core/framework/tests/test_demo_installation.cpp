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
    EXPECT_GE(first.preLoginPassword.size(), 16);
    EXPECT_FALSE(first.passwordPassPhrase.isEmpty());
    EXPECT_FALSE(first.filePassPhrase.isEmpty());
    const InstallationSettings again = DemoInstallation::prepare(
        path, templatePath(), AdminAccount{QStringLiteral("SYSDBA"), QStringLiteral("other")});
    EXPECT_EQ(again.preLoginPassword, first.preLoginPassword);
    EXPECT_EQ(again.serverAdminPassword, QStringLiteral("admin-pw"));
}

TEST(DemoInstallationTest, DemoUsersLogInWithTheHintPassword)
{
    QTemporaryDir folder;
    const InstallationSettings settings =
        DemoInstallation::prepare(folder.filePath(QStringLiteral("Tamro_Install.ini")), templatePath(),
                                  AdminAccount{QStringLiteral("SYSDBA"), QString()});
    const QString databasePath = frameworktest::freshDemoDatabase();
    {
        auto database = testdb::EmbeddedTestDatabase::connect(databasePath);
        DemoInstallation::setDemoPasswords(*database, settings);
        database->disconnect();
    }
    auto functions = frameworktest::connectedFunctions(databasePath);
    ASSERT_TRUE(functions);
    Session::current().installation = settings;
    db::Transaction transaction(functions->DBBrelac);
    transaction.start();
    db::Statement users(functions->DBBrelac, &transaction);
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
    EXPECT_GE(count, 2);
    EXPECT_TRUE(automaticLogin);
    users.close();
    transaction.commit();
    frameworktest::useTestInstallation();
}

} // namespace
