/*
 * Reads and writes an installation's settings as ini text through tables that pair a section and
 * key with a pointer to member, so load and writeFile share one layout. Loading starts from the
 * defaults of a fresh InstallationSettings, overlays the main file, then the administrator's file
 * beside it. Writing builds the whole text in memory, converts it to Windows-1252 and replaces the
 * file through QSaveFile, so a refused value leaves the old file as it was. The administrator's
 * password goes to the second file only.
 */
#include "core/framework/InstallationSettings.h"

#include "platform/os/ini_file.h"
#include "platform/os/os_error.h"
#include "platform/text/code_page.h"
#include "platform/text/text_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

using os::IniFile;
using os::OsError;

namespace {

// One text setting; a row in the table is enough to have it both loaded and written. Rows of the
// same section must stay adjacent, because writeFile opens a new header each time the section
// changes from one row to the next.
struct Entry {
    const char* section;
    const char* key;
    QString InstallationSettings::*field;
};

// File layout, in the order the file is written.
const Entry entries[] = {
    {"PRELOGIN", "User", &InstallationSettings::preLoginUser},
    {"PRELOGIN", "Password", &InstallationSettings::preLoginPassword},
    {"SERVER_ADMIN", "User", &InstallationSettings::serverAdminUser},
    {"PASSPHRASES", "Passwords", &InstallationSettings::passwordPassPhrase},
    {"PASSPHRASES", "Files", &InstallationSettings::filePassPhrase},
    {"PASSPHRASES", "LegacyKey", &InstallationSettings::legacyPasswordKey},
    {"BACKUP", "Host", &InstallationSettings::backupHost},
    {"BACKUP", "User", &InstallationSettings::backupUser},
    {"BACKUP", "Password", &InstallationSettings::backupPassword},
    {"BACKUP", "InstallationId", &InstallationSettings::backupInstallationId},
    {"UPDATE", "Site", &InstallationSettings::updateSite},
    {"EXTRANET", "LoginPage", &InstallationSettings::extranetLoginPage},
    {"EXTRANET", "DocumentationPage", &InstallationSettings::documentationPage},
    {"EXTRANET", "ServicePage", &InstallationSettings::servicePage},
    {"EXTRANET", "HelpPage", &InstallationSettings::helpPage},
    {"TOOLS", "DatabaseConsole", &InstallationSettings::databaseConsole},
    {"MAPS", "SearchService", &InstallationSettings::mapSearchService},
    {"SUPPORT", "Email", &InstallationSettings::supportEmail},
    {"WEB", "HomePage", &InstallationSettings::webHomePage},
    {"WEB", "TrustedSites", &InstallationSettings::trustedSites},
    {"HILDA", "DefinitionUrl", &InstallationSettings::hildaDefinitionUrl},
    {"HILDA", "DefinitionUser", &InstallationSettings::hildaDefinitionUser},
    {"HILDA", "DefinitionPassword", &InstallationSettings::hildaDefinitionPasswordEnciphered},
    {"HILDA", "ProxyHost", &InstallationSettings::hildaProxyHost},
    {"HILDA", "ProxyPort", &InstallationSettings::hildaProxyPort},
    {"HILDA", "ProxyUser", &InstallationSettings::hildaProxyUser},
    {"HILDA", "ProxyPassword", &InstallationSettings::hildaProxyPasswordEnciphered},
    {"HILDA", "PassPhrase", &InstallationSettings::hildaPassPhraseEnciphered},
    {"HILDA", "ConfigHost", &InstallationSettings::hildaConfigHost},
    {"HILDA", "ConfigPort", &InstallationSettings::hildaConfigPort},
    {"HILDA", "ConfigUser", &InstallationSettings::hildaConfigUser},
    {"HILDA", "ConfigPassword", &InstallationSettings::hildaConfigPasswordEnciphered},
    {"HILDA", "UploadPrefix", &InstallationSettings::hildaUploadPrefix},
    {"RMA", "ConnectionString", &InstallationSettings::rmaConnectionString},
};

// One yes/no setting. Its section may also hold text entries, as BACKUP does, or none, as
// DOCUMENTS; writeFile handles the two cases separately.
struct Switch {
    const char* section;
    const char* key;
    bool InstallationSettings::*field;
};

// Written "0" or "1" at the end of their section.
const Switch switches[] = {
    {"BACKUP", "FtpTls", &InstallationSettings::backupFtpTls},
    {"DOCUMENTS", "FtpTls", &InstallationSettings::documentsFtpTls},
    {"HILDA", "DefinitionPlainHttp", &InstallationSettings::hildaDefinitionPlainHttp},
    {"HILDA", "ConfigFtpTls", &InstallationSettings::hildaConfigFtpTls},
    {"HILDA", "UploadFtpTls", &InstallationSettings::hildaUploadFtpTls},
};

// The user key serves in both files, but the password key has no row in the table above, which is
// what keeps writeFile from putting the password in the installation file.
const char* const adminSection = "SERVER_ADMIN";
const char* const adminUserKey = "User";
const char* const adminPasswordKey = "Password";

const char* const callTimeLimitSection = "CONNECTION";
const char* const callTimeLimitKey = "CallTimeLimit";

} // namespace

// Only the folder of the argument counts, and a relative path is resolved against the current
// directory.
QString InstallationSettings::pathBeside(const QString& serverIniPath)
{
    return QFileInfo(serverIniPath).absoluteDir().filePath(FileName);
}

QString InstallationSettings::adminPathBeside(const QString& settingsPath)
{
    return QFileInfo(settingsPath).absoluteDir().filePath(AdminFileName);
}

InstallationSettings InstallationSettings::load(const QString& path)
{
    if (!QFile::exists(path))
        throw OsError(QStringLiteral("Fichier des paramètres de l'installation introuvable : %1").arg(path));
    const IniFile file(path);
    InstallationSettings settings;
    // Each read passes the field's current value as its default, so a missing key keeps the value
    // the header gives it.
    for (const Entry& entry : entries)
        settings.*entry.field =
            file.readString(QLatin1String(entry.section), QLatin1String(entry.key), settings.*entry.field);
    for (const Switch& entry : switches)
        settings.*entry.field =
            file.readBool(QLatin1String(entry.section), QLatin1String(entry.key), settings.*entry.field);
    // A negative limit becomes 0, which means no limit: -5 in the file is loaded as 0, while a
    // missing key leaves 60.
    settings.serverCallTimeLimit =
        std::max(0,
                 file.readInteger(QLatin1String(callTimeLimitSection), QLatin1String(callTimeLimitKey),
                                  settings.serverCallTimeLimit));
    // The warning names the two files but not the value found.
    if (!file.readString(QLatin1String(adminSection), QLatin1String(adminPasswordKey)).isEmpty())
        qWarning("%s holds the server administrator's password, which every user can read: it is not used; "
                 "move it to %s, readable by the administrators' group only",
                 qPrintable(FileName), qPrintable(AdminFileName));
    const QFileInfo admin(adminPathBeside(path));
    // An absent or unreadable file is a normal case for ordinary users: nothing is raised, the
    // password stays empty and serverAdminRead stays false.
    if (admin.exists() && admin.isReadable()) {
        const IniFile adminFile(admin.filePath());
        // This name takes precedence over the one from the installation file, which remains the
        // default when the key is absent.
        settings.serverAdminUser =
            adminFile.readString(QLatin1String(adminSection), QLatin1String(adminUserKey), settings.serverAdminUser);
        settings.serverAdminPassword =
            adminFile.readString(QLatin1String(adminSection), QLatin1String(adminPasswordKey));
        // Set even when the password read is empty, so that hasServerAdminAccount still holds for
        // an account without one.
        settings.serverAdminRead = true;
    }
    return settings;
}

void InstallationSettings::writeAdminFile(const QString& path, const QString& user, const QString& password)
{
    // A line break would end the value, and the rest would be read back as another key or section.
    if (user.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\n')) || user.contains(QLatin1Char('\r'))
        || password.contains(QLatin1Char('\r')))
        throw OsError(QStringLiteral("Valeur sur plusieurs lignes refusée pour le compte administrateur"));
    // The values are given in a single arg call, which substitutes them in one pass: a password
    // containing "%2" is written unchanged.
    const QString content =
        QStringLiteral("; The database server's administrator. Readable by the installation's administrators' group "
                       "only (mode 0640).\n\n[%1]\n%2=%3\n%4=%5\n")
            .arg(QLatin1String(adminSection), QLatin1String(adminUserKey), user, QLatin1String(adminPasswordKey),
                 password);
    QByteArray bytes;
    try {
        // Converted before the file is opened, so a failure leaves the existing file alone; it is
        // rethrown as OsError, the type the other failures here use.
        bytes = text::CodePage::toWindows1252(content);
    } catch (const text::TextError& error) {
        throw OsError(QStringLiteral("Compte administrateur impossible à écrire : %1").arg(error.message()));
    }
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    // Private while it is written, then readable by the group the installation gives it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    // QSaveFile remembers an earlier write error and makes commit fail, so this one test covers
    // the write above too.
    if (!file.commit())
        throw OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    QFile::setPermissions(path, mode);
}

void InstallationSettings::writeFile(const QString& path, const InstallationSettings& settings)
{
    QString content =
        QStringLiteral("; Settings of this installation. Secrets: keep this file readable by its owner only.\n");
    QString section;
    QStringList written;
    // Closes the current section: adds its switches, then records its name for the later pass. The
    // first call comes before any header, so it matches no switch.
    const auto endSection = [&] {
        for (const Switch& entry : switches)
            if (section == QLatin1String(entry.section))
                content += QStringLiteral("%1=%2\n").arg(QLatin1String(entry.key)).arg(settings.*entry.field ? 1 : 0);
        written << section;
    };
    for (const Entry& entry : entries) {
        const QString value = settings.*entry.field;
        // The message names the key only, as the value may be a secret.
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            throw OsError(QStringLiteral("Valeur sur plusieurs lignes refusée pour %1").arg(QLatin1String(entry.key)));
        // When the UPDATE row follows the last BACKUP row, endSection first adds "FtpTls=0" (or 1)
        // under [BACKUP], and only then does the [UPDATE] header start.
        if (section != QLatin1String(entry.section)) {
            endSection();
            section = QLatin1String(entry.section);
            content += QStringLiteral("\n[%1]\n").arg(section);
        }
        content += QStringLiteral("%1=%2\n").arg(QLatin1String(entry.key), value);
    }
    // The last section has no following row to close it; without this call its switches would be
    // lost and its name not recorded.
    endSection();
    // Sections that hold switches only.
    for (const Switch& entry : switches) {
        // With the present tables only DOCUMENTS gets past this test. endSection writes all the
        // switches of a section and records it, so a second switch there would not repeat the
        // header.
        if (written.contains(QLatin1String(entry.section)))
            continue;
        section = QLatin1String(entry.section);
        content += QStringLiteral("\n[%1]\n").arg(section);
        endSection();
    }
    // This section has its own header here, so CONNECTION must not be added to the tables as well,
    // or it would appear twice.
    content += QStringLiteral("\n[%1]\n%2=%3\n")
                   .arg(QLatin1String(callTimeLimitSection), QLatin1String(callTimeLimitKey))
                   .arg(settings.serverCallTimeLimit);
    QByteArray bytes;
    try {
        bytes = text::CodePage::toWindows1252(content);
    } catch (const text::TextError& error) {
        throw OsError(QStringLiteral("Paramètre de l'installation impossible à écrire : %1").arg(error.message()));
    }
    // The temporary file is created private, so the secrets are never readable by others.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        throw OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Skipped when the account is unknown, so a program that could not read the administrator's
    // file does not replace it with an empty password. The main file is already in place, and
    // stays so if this step fails.
    if (settings.hasServerAdminAccount())
        writeAdminFile(adminPathBeside(path), settings.serverAdminUser, settings.serverAdminPassword);
}

QStringList InstallationSettings::trustedHosts() const
{
    QStringList hosts;
    const QString extranetHost = QUrl(extranetLoginPage).host().toLower();
    // QUrl finds no host in an address without a scheme, so such a log-in page adds nothing to the
    // list.
    if (!extranetHost.isEmpty())
        hosts << extranetHost;
    // Any run of commas, semicolons and blanks counts as one separator: "Alpha, beta;ALPHA" gives
    // alpha and beta, after the extranet host and without duplicates.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& site : trustedSites.split(separators, Qt::SkipEmptyParts))
        if (!hosts.contains(site.toLower()))
            hosts << site.toLower();
    return hosts;
}
