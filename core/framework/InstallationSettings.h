#pragma once
// The settings of one installation that the program must not hold itself: the
// pre-login and administrator accounts' passwords, the pass phrases stored
// passwords and files are enciphered with, the online-backup server, the web
// addresses and the support address. Read from Tamro_Install.ini; the file is
// written with mode 0600. No value of it is ever logged or shown. The small
// programs and tamro-db read it too, so it builds as a library of its own
// (core_installation) that needs only platform/os.

#include <QString>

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
    QString updateSite;
    QString extranetLoginPage;
    QString documentationPage;
    QString servicePage;
    QString mapSearchService;
    QString supportEmail;
    // Seconds a call to the database server may go unanswered before the
    // program ends the connection from its side (0: wait for ever).
    int serverCallTimeLimit = 60;
};
