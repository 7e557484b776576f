/*
 * Writes installation settings to files in temporary folders, loads them again and compares the
 * two, starting from the delivered template or from default settings. One write can produce two
 * files: a server administrator's password goes to a file of its own beside the installation file,
 * and load brings both together again. File modes are checked with stat. The trusted host test
 * works in memory, and the tests share no state, since those that write have their own folder.
 */
#include "core/framework/InstallationSettings.h"
#include "platform/os/os_error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(InstallationSettings, DeliveredTemplateHoldsPassPhrasesAndNoSecrets)
{
    // The macro must expand to a string literal, because QStringLiteral puts a prefix in front of
    // it.
    const InstallationSettings delivered = InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE));
    // Lengths alone are compared for the phrases: a replacement of the same length passes here, a
    // shorter or longer one fails.
    EXPECT_EQ(delivered.passwordPassPhrase.size(), 10);
    EXPECT_EQ(delivered.filePassPhrase.size(), 6);
    EXPECT_EQ(delivered.legacyPasswordKey.size(), 13);
    EXPECT_EQ(delivered.preLoginUser, QStringLiteral("USERPUBLIC"));
    EXPECT_EQ(delivered.serverAdminUser, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(delivered.preLoginPassword.isEmpty());
    EXPECT_TRUE(delivered.serverAdminPassword.isEmpty());
    EXPECT_TRUE(delivered.backupPassword.isEmpty());
    EXPECT_EQ(delivered.serverCallTimeLimit, 60);
}

TEST(InstallationSettings, WrittenPrivateAndReadBack)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(InstallationSettings::FileName);
    InstallationSettings settings = InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE));
    settings.preLoginPassword = "pre-login secret";
    // The semicolon and the equals sign have a meaning in many INI readers, so this value shows
    // that neither cuts it short.
    settings.serverAdminPassword = "admin;secret=x";
    settings.supportEmail = "support@example.org";
    settings.webHomePage = "https://accueil.exemple.fr/";
    settings.trustedSites = "intranet.local, outils.exemple.fr";
    settings.serverCallTimeLimit = 300;
    InstallationSettings::writeFile(path, settings);

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
    // owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const InstallationSettings back = InstallationSettings::load(path);
    EXPECT_EQ(back.preLoginPassword, settings.preLoginPassword);
    EXPECT_EQ(back.serverAdminPassword, settings.serverAdminPassword);
    // The phrases come from the template and were not set above, so untouched fields must survive
    // the write as well.
    EXPECT_EQ(back.passwordPassPhrase, settings.passwordPassPhrase);
    EXPECT_EQ(back.filePassPhrase, settings.filePassPhrase);
    EXPECT_EQ(back.supportEmail, settings.supportEmail);
    EXPECT_EQ(back.webHomePage, settings.webHomePage);
    EXPECT_EQ(back.trustedSites, settings.trustedSites);
    EXPECT_EQ(back.serverCallTimeLimit, 300);

    // A line break would split the value over two lines of the file, so writeFile throws instead
    // of storing it.
    settings.backupPassword = "line\nbreak";
    EXPECT_THROW(InstallationSettings::writeFile(path, settings), os::OsError);
    EXPECT_THROW(InstallationSettings::load(folder.filePath("absent.ini")), os::OsError);
    // The name given is replaced within its folder; Tamro_Server.ini itself does not have to
    // exist.
    EXPECT_EQ(InstallationSettings::pathBeside(folder.filePath("Tamro_Server.ini")), path);
}

TEST(InstallationSettings, TheAdministratorsPasswordIsReadOnlyFromItsOwnFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(InstallationSettings::FileName);
    const QString adminPath = InstallationSettings::adminPathBeside(path);
    EXPECT_EQ(adminPath, folder.filePath(QStringLiteral("Tamro_Admin.ini")));
    InstallationSettings settings = InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE));
    settings.preLoginPassword = QStringLiteral("pre-login secret");
    settings.serverAdminUser = QStringLiteral("ADMINISTRATEUR");
    settings.serverAdminPassword = QStringLiteral("the-admin-secret");
    // With an administrator's password set, this one call creates both files; adminPath is not
    // passed in.
    InstallationSettings::writeFile(path, settings);

    // The file every user reads holds no trace of it; the administrators' file does, for its group.
    QFile installation(path);
    ASSERT_TRUE(installation.open(QIODevice::ReadOnly));
    EXPECT_FALSE(installation.readAll().contains("the-admin-secret"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(adminPath).constData(), &info), 0);
    // Owner reads and writes, the group reads, others get nothing.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    const struct {
        const char* what;
        QFileDevice::Permissions adminMode; // empty: no administrators' file
        const char* leftInTheInstallationFile;
        const char* password;
        const char* user;
    } cases[] = {
        {"readable administrators' file", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
         nullptr, "the-admin-secret", "ADMINISTRATEUR"},
        {"no administrators' file", {}, nullptr, "", "SYSDBA"},
        {"an old installation file that still holds it", {}, "old-secret", "", "SYSDBA"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The installation file is rewritten without a password for each case, so the line
        // inserted below is the only one it can hold. SYSDBA is the user to expect when no
        // administrators' file replaces it.
        settings.serverAdminPassword.clear();
        settings.serverAdminUser = QStringLiteral("SYSDBA");
        InstallationSettings::writeFile(path, settings);
        // Empty flags count as false: the file is then removed, which also clears what an earlier
        // case wrote.
        if (testCase.adminMode)
            InstallationSettings::writeAdminFile(adminPath, QStringLiteral("ADMINISTRATEUR"),
                                                 QStringLiteral("the-admin-secret"));
        else
            QFile::remove(adminPath);
        if (testCase.leftInTheInstallationFile) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            QByteArray text = old.readAll();
            old.close();
            // The match needs the section header followed directly by a bare line feed; without a
            // match, replace leaves the text as it was.
            text.replace("[SERVER_ADMIN]\n",
                         QByteArray("[SERVER_ADMIN]\nPassword=") + testCase.leftInTheInstallationFile + "\n");
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write(text);
            old.close();
        }
        const InstallationSettings back = InstallationSettings::load(path);
        EXPECT_EQ(back.serverAdminPassword, QString::fromLatin1(testCase.password));
        // The account exists when there is a password: with an empty one the answer is false,
        // though the user is still SYSDBA.
        EXPECT_EQ(back.hasServerAdminAccount(), *testCase.password != 0);
        EXPECT_EQ(back.serverAdminUser, QString::fromLatin1(testCase.user));
        EXPECT_EQ(back.preLoginPassword, settings.preLoginPassword);
    }
}

TEST(InstallationSettings, TrustedHostsAreTheExtranetsAndTheListedOnes)
{
    struct Case {
        const char* loginPage;
        const char* sites;
        QStringList hosts;
    };
    // The login page's host comes first, then the listed sites in their order, cut at commas,
    // semicolons and spaces. Names are lowered before they are compared, so EXTRANET.exemple.fr
    // adds nothing to a login page on extranet.exemple.fr. Two empty inputs give an empty list.
    const Case cases[] = {
        {"https://extranet.exemple.fr/login.php", "", {"extranet.exemple.fr"}},
        {"https://Extranet.Exemple.fr/login.php",
         "intranet.local, Outils.exemple.fr;wiki",
         {"extranet.exemple.fr", "intranet.local", "outils.exemple.fr", "wiki"}},
        {"", " intranet.local  extranet.exemple.fr ", {"intranet.local", "extranet.exemple.fr"}},
        {"https://extranet.exemple.fr/", "EXTRANET.exemple.fr", {"extranet.exemple.fr"}},
        {"", "", {}},
    };
    for (const Case& testCase : cases) {
        InstallationSettings settings;
        settings.extranetLoginPage = QString::fromUtf8(testCase.loginPage);
        settings.trustedSites = QString::fromUtf8(testCase.sites);
        EXPECT_EQ(settings.trustedHosts(), testCase.hosts) << testCase.loginPage << " / " << testCase.sites;
    }
}

} // namespace

namespace {

TEST(InstallationSettings, TheBackupServiceSpeaksPlainFtpUnlessTlsIsAsked)
{
    EXPECT_FALSE(InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE)).backupFtpTls);
    QTemporaryDir folder;
    const QString path = folder.filePath(InstallationSettings::FileName);
    // True goes first, so the second pass must replace a stored true in the same file; false
    // cannot come from a default there.
    for (bool tls : {true, false}) {
        InstallationSettings settings;
        settings.backupFtpTls = tls;
        settings.backupHost = QStringLiteral("sauvegarde.exemple.fr");
        InstallationSettings::writeFile(path, settings);
        const InstallationSettings back = InstallationSettings::load(path);
        EXPECT_EQ(back.backupFtpTls, tls);
        EXPECT_EQ(back.backupHost, settings.backupHost);
    }
}

} // namespace

namespace {

TEST(InstallationSettings, TheRmaConnectionStringIsReadBackWholeAndDeliveredEmpty)
{
    EXPECT_TRUE(InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE)).rmaConnectionString.isEmpty());
    QTemporaryDir folder;
    const QString path = folder.filePath(InstallationSettings::FileName);
    InstallationSettings settings = InstallationSettings::load(QStringLiteral(TAMRO_INSTALL_TEMPLATE));
    // Everything after the first equals sign belongs to the value, with its further equals signs,
    // semicolons and braces.
    settings.rmaConnectionString = QStringLiteral("DSN=RMA;UID=cnasea;PWD={p;w=d}");
    InstallationSettings::writeFile(path, settings);
    EXPECT_EQ(InstallationSettings::load(path).rmaConnectionString, settings.rmaConnectionString);
}

} // namespace
