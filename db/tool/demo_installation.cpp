/*
 * Prepares the settings and the passwords a demonstration database needs. settingsPath picks the
 * location of the installation file, prepare loads or creates it with the administrator's account,
 * and setDemoPasswords uses the pass phrase of those settings to encode the demo password into the
 * advisers' rows. The settings must therefore exist before the passwords are set. Failures to read
 * or write the files are passed on as SchemaError.
 */
#include "db/tool/demo_installation.h"

#include "db/tool/schema_error.h"

#include "platform/crypto/password_cipher.h"
#include "platform/db/database.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/os/os_error.h"
#include "platform/text/code_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>

namespace {

// A password nobody chose: 20 letters and digits from the system's generator.
QString randomPassword()
{
    // I, O, l, 0 and 1 are left out because they are easily confused when read. bounded excludes
    // its upper limit, so the index stays within the string.
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789");
    QString password;
    for (int i = 0; i < 20; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size())));
    return password;
}

} // namespace

QString DemoInstallation::settingsPath(const QString& databasePath)
{
    const QString configured = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TAMRO_INSTALL_INI"));
    if (!configured.isEmpty())
        return configured;
    // A local database gets its settings beside it. With a host part the path belongs to another
    // machine, so the current folder is used.
    if (db::Services::hostPart(databasePath).isEmpty())
        return QFileInfo(databasePath).absoluteDir().filePath(InstallationSettings::FileName);
    return QDir::current().filePath(InstallationSettings::FileName);
}

InstallationSettings DemoInstallation::prepare(const QString& settingsPath, const QString& templatePath,
                                               const AdminAccount& account)
{
    try {
        // The administrator's account goes to its own file, which the demo's
        // user may read: an installation made by an earlier version gets it
        // from tamro-db's account, and its installation file loses the
        // password it held.
        const bool exists = QFile::exists(settingsPath);
        // When both files exist they are loaded unchanged, and the account passed in is ignored.
        if (exists && QFile::exists(InstallationSettings::adminPathBeside(settingsPath)))
            return InstallationSettings::load(settingsPath);
        InstallationSettings settings = InstallationSettings::load(exists ? settingsPath : templatePath);
        // An existing installation keeps the pre-login password it already has.
        if (!exists)
            settings.preLoginPassword = randomPassword();
        settings.serverAdminUser = account.user;
        settings.serverAdminPassword = account.password;
        // Without a password of tamro-db's own, the one the earlier file held moves.
        if (exists && account.password.isEmpty())
            settings.serverAdminPassword =
                os::IniFile(settingsPath).readString(QStringLiteral("SERVER_ADMIN"), QStringLiteral("Password"));
        settings.serverAdminRead = true;
        InstallationSettings::writeFile(settingsPath, settings);
        return settings;
    } catch (const os::OsError& error) {
        throw SchemaError(error.message());
    }
}

void DemoInstallation::setDemoPasswords(db::Database& database, const InstallationSettings& settings)
{
    if (settings.passwordPassPhrase.isEmpty())
        throw SchemaError(
            QStringLiteral("La phrase de passe des mots de passe manque dans les paramètres de l'installation"));
    const crypto::PasswordCipher cipher(text::CodePage::toWindows1252(settings.passwordPassPhrase));
    const QString stored = QString::fromLatin1(cipher.encode(text::CodePage::toWindows1252(DemoPassword)));
    db::Transaction transaction(&database);
    // The inner block destroys both statements before the commit.
    transaction.start();
    {
        db::Statement users(&database, &transaction);
        // Only advisers without a password get one, so a password already chosen survives a second
        // run.
        users.prepare(QStringLiteral("update GEN_CONSEILLER set PASS_CONS = :PASS, ENCODED_CONS = 2 "
                                     "where VISU_LOGGIN_CONS = 1 and PASS_CONS is null"));
        users.setParam(QStringLiteral("PASS"), stored);
        users.execute();
        db::Statement automatic(&database, &transaction);
        // Adviser 2 has no such condition: the automatic login is overwritten on each run.
        automatic.prepare(
            QStringLiteral("update GEN_CONSEILLER set USER_RODUV_CONS = :LOGIN_USER, PASS_RODUV_CONS = :PASS "
                           "where NUM_CONS = 2"));
        automatic.setParam(QStringLiteral("LOGIN_USER"), AutomaticLoginUser);
        automatic.setParam(QStringLiteral("PASS"), stored);
        automatic.execute();
    }
    transaction.commit();
}
