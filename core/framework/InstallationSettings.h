#pragma once
// The settings of one installation that the program must not hold itself: the
// pre-login account's password, the pass phrases stored passwords and files
// are enciphered with, the online-backup server, the web addresses and the
// support address, read from Tamro_Install.ini, which every user's program
// reads; and the server administrator's account, read from Tamro_Admin.ini
// beside it, which only the installation's administrators' group may read
// (mode 0640): where it cannot be read the password stays empty and what
// needs it is skipped or asks for it. No value is ever logged or shown. The
// small programs and tamro-db read them too, so this builds as a library of
// its own (core_installation) that needs only platform/os.

#include <QString>
#include <QStringList>

class InstallationSettings {
public:
    static inline const QString FileName = QStringLiteral("Tamro_Install.ini");
    static inline const QString AdminFileName = QStringLiteral("Tamro_Admin.ini");

    // The file beside the server ini file (Tamro_Server.ini).
    static QString pathBeside(const QString& serverIniPath);
    // The administrator's file beside the installation file.
    static QString adminPathBeside(const QString& settingsPath);
    // Raises os::OsError when the file does not exist. The administrator's
    // account comes from the file beside it when this user may read it; a
    // password still left in the installation file is not taken.
    static InstallationSettings load(const QString& path);
    // Writes a complete file (replacing any existing one) readable by its
    // owner only, without the administrator's password; when the settings
    // know his account, the administrator's file beside it too.
    static void writeFile(const QString& path, const InstallationSettings& settings);
    // Writes the administrator's file, mode 0640: the installation gives it
    // the group of its administrators.
    static void writeAdminFile(const QString& path, const QString& user, const QString& password);

    // Whether this program knows the administrator's account: his file was
    // read (on the embedded engine his password may be empty), or his
    // password was typed.
    bool hasServerAdminAccount() const { return serverAdminRead || !serverAdminPassword.isEmpty(); }

    QString preLoginUser = QStringLiteral("USERPUBLIC");
    QString preLoginPassword;
    QString serverAdminUser = QStringLiteral("SYSDBA");
    // Empty where this user may not read the administrator's file.
    QString serverAdminPassword;
    bool serverAdminRead = false;
    QString passwordPassPhrase;
    QString filePassPhrase;
    QString legacyPasswordKey;
    QString backupHost;
    QString backupUser;
    QString backupPassword;
    QString backupInstallationId;
    // Explicit TLS on the backup service's FTP connection, its certificate checked (off: plain FTP).
    bool backupFtpTls = false;
    // Explicit TLS, its certificate checked, on the organisation's FTP server
    // of the document store (off: plain FTP, as those servers commonly speak).
    bool documentsFtpTls = false;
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
    // The HILDA collection: the view definition's download (https unless
    // plain http is allowed, Basic authentication), its fallback proxy (port
    // 80 when empty), the definition's pass phrase, the configuration FTP
    // endpoint (port 21 when empty), the upload login prefix and, per FTP
    // server, explicit TLS with the certificate checked. An empty definition
    // address: the installation takes no part in the collection. The
    // "...Enciphered" values are kept as the file holds them, enciphered like
    // the users' passwords; the export deciphers them when it needs them.
    QString hildaDefinitionUrl;
    QString hildaDefinitionUser;
    QString hildaDefinitionPasswordEnciphered;
    bool hildaDefinitionPlainHttp = false;
    QString hildaProxyHost;
    QString hildaProxyPort;
    QString hildaProxyUser;
    QString hildaProxyPasswordEnciphered;
    QString hildaPassPhraseEnciphered;
    QString hildaConfigHost;
    QString hildaConfigPort;
    QString hildaConfigUser;
    QString hildaConfigPasswordEnciphered;
    bool hildaConfigFtpTls = false;
    QString hildaUploadPrefix;
    bool hildaUploadFtpTls = false;

    // The ODBC connection string of the outside RMA services database (its
    // tables under the schema CNASEA), which the RMA import reads; it may
    // hold the database's password.
    QString rmaConnectionString;

    // Seconds a call to the database server may go unanswered before the
    // program ends the connection from its side (0: wait for ever).
    int serverCallTimeLimit = 60;
};
