#include "platform/os/installation_settings.h"
#include "platform/os/os_error.h"
#include "platform/os/qt_settings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(QtSettingsStore, CaseInsensitiveNamesAndPersistence)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("user.ini");
    {
        os::QtSettingsStore store(path);
        EXPECT_EQ(store.readString("DB", "0"), QStringLiteral("0"));
        store.writeString("DB", "3");
        store.writeString("db", "4");  // the same value, not a second one
        EXPECT_EQ(store.names(), QStringList{"DB"});
        store.flush();
    }
    os::QtSettingsStore reopened(path);
    EXPECT_EQ(reopened.readString("Db"), QStringLiteral("4"));
    EXPECT_TRUE(reopened.contains("dB"));
    reopened.remove("db");
    EXPECT_FALSE(reopened.contains("DB"));
}

TEST(InstallationSettings, DeliveredTemplateHoldsPassPhrasesAndNoSecrets)
{
    const os::InstallationSettings delivered = os::InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE));
    EXPECT_EQ(delivered.passwordPassPhrase.size(), 10);
    EXPECT_EQ(delivered.filePassPhrase.size(), 6);
    EXPECT_EQ(delivered.legacyPasswordKey.size(), 13);
    EXPECT_EQ(delivered.preLoginUser, QStringLiteral("USERPUBLIC"));
    EXPECT_EQ(delivered.serverAdminUser, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(delivered.preLoginPassword.isEmpty());
    EXPECT_TRUE(delivered.serverAdminPassword.isEmpty());
    EXPECT_TRUE(delivered.backupPassword.isEmpty());
}

TEST(InstallationSettings, WrittenPrivateAndReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(os::InstallationSettings::FileName);
    os::InstallationSettings settings = os::InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE));
    settings.preLoginPassword = "pre-login secret";
    settings.serverAdminPassword = "admin;secret=x";
    settings.supportEmail = "support@example.org";
    os::InstallationSettings::writeFile(path, settings);

    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const os::InstallationSettings back = os::InstallationSettings::load(path);
    EXPECT_EQ(back.preLoginPassword, settings.preLoginPassword);
    EXPECT_EQ(back.serverAdminPassword, settings.serverAdminPassword);
    EXPECT_EQ(back.passwordPassPhrase, settings.passwordPassPhrase);
    EXPECT_EQ(back.filePassPhrase, settings.filePassPhrase);
    EXPECT_EQ(back.supportEmail, settings.supportEmail);

    settings.backupPassword = "line\nbreak";
    EXPECT_THROW(os::InstallationSettings::writeFile(path, settings), os::OsError);
    EXPECT_THROW(os::InstallationSettings::load(folder.filePath("absent.ini")), os::OsError);
    EXPECT_EQ(os::InstallationSettings::pathBeside(folder.filePath("Tamro_Server.ini")), path);
}

} // namespace
