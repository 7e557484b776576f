#pragma once
// The process-wide values of one run: where the program and its installation
// are, which database it works on, and, once someone has logged in, who the
// user is. The start-up and the login set them; every window reads them.
// The clear passwords live here only for the run and are never written out.

#include "core/framework/InstallationSettings.h"

#include <QString>

class Session {
public:
    static Session& current();

    // Start-up values.
    QString programFolder; // with a trailing separator
    QString serverIniFile; // <program folder>Tamro_Server.ini
    int databaseNumber = 0; // N of the ...<N> ini keys
    QString databasePath;
    QString databaseAlias;
    QString applicationFolder; // with a trailing separator
    QString resourcesFolder; // <application folder>Ressources-<N>/
    QString departmentCode = QStringLiteral("00");
    InstallationSettings installation;

    // Values of the logged-in user.
    int userNumber = 0; // NUM_CONS; 0 before the login
    QString userFullName; // first name, blank, surname
    QString userLastName;
    QString serverAccount; // NICKNAME_CONS
    QString userPassword;
    QString extranetLogin;
    QString extranetPassword;
    QString extranetPasswordDigest;
    QString internetLogin;
    QString internetPassword;
    QString proxyHost; // parameter ETH_PROXY_HOST
    qint64 sessionNumber = 0; // ID_SES of the journal's connection row
    // The one-time token of the checked login, which the journal's connection
    // and disconnection rows of this session need.
    QString loginToken;

    // Sets the application folder and the resources folder that follows from it and N.
    void setApplicationFolder(const QString& folder);
    // Sets the extranet password and its digest together, so they never disagree.
    void setExtranetPassword(const QString& password);
    // Forgets every value of the logged-in user.
    void clearUser();

    // MD5 of the UTF-16LE bytes of text as 32 upper-case hexadecimal digits,
    // the form the extranet's log-in page compares.
    static QString extranetDigest(const QString& text);
    // "TAM_<N>_": the prefix of the server accounts of database N.
    static QString accountPrefix(int databaseNumber);
};
