#pragma once
// The settings of one installation that the program must not hold itself: the
// pre-login and administrator accounts' passwords, the pass phrases stored
// passwords and files are enciphered with, the online-backup server, the web
// addresses and the support address. Read from Tamro_Install.ini; the file is
// written with mode 0600. No value of it is ever logged or shown. The small
// programs and tamro-db read it too, so it builds as a library of its own
// (core_installation) that needs only platform/os.

#include <QString>
#include <QStringList>

class InstallationSettings {
public:
    static inline const QString FileName = QStringLiteral("Tamro_Install.ini");

    // The file beside the server ini file (Tamro_Server.ini).
    static QString pathBeside(const QString& serverIniPath);
    // Raises os::OsError when the file does not exist.
    static InstallationSettings load(const QString& path);
    // Writes a complete file (replacing any existing one) readable by its owner only.
    static void writeFile(const QString& path, const InstallationSettings& settings);

    QString preLoginUser = QStringLiteral("USERPUBLIC");
    QString preLoginPassword;
    QString serverAdminUser = QStringLiteral("SYSDBA");
    QString serverAdminPassword;
    QString passwordPassPhrase;
    QString filePassPhrase;
    QString legacyPasswordKey;
    QString backupHost;
    QString backupUser;
    QString backupPassword;
    QString backupInstallationId;
    // Explicit TLS on the backup service's FTP connection, its certificate checked (off: plain FTP).
    bool backupFtpTls = false;
    QString updateSite;
    QString extranetLoginPage;
    QString documentationPage;
    QString servicePage;
    // The online help the help action opens (http or https only).
    QString helpPage;
    // The database console started by the administration page, in place of
    // the one shipped with the resources.
    QString databaseConsole;
    QString mapSearchService;
    QString supportEmail;
    // The web window's home page.
    QString webHomePage;
    // Host names, separated by commas or blanks, besides the extranet's, to
    // which the web favourites may send the user's passwords.
    QString trustedSites;

    // The extranet log-in page's host (when there is one) and the listed
    // sites, in lower case.
    QStringList trustedHosts() const;
    // Seconds a call to the database server may go unanswered before the
    // program ends the connection from its side (0: wait for ever).
    int serverCallTimeLimit = 60;
};
