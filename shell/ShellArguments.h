#pragma once
// What the main application reads of its command line: the application folder
// the Launcher adds, the switches of the login and the trace, and the
// telephony lines. Argument 0 is the program; only NOLDAP looks at it too.

#include <QString>
#include <QStringList>

class ShellArguments {
public:
    static ShellArguments parse(const QStringList& arguments);

    bool hasApplicationFolder = false;
    QString applicationFolder; // text after "APPLIPATH=", the last one winning
    bool noLdap = false;
    bool monitor = false;
    bool automaticLogin = false;
    QString loginUser;
    QString loginPassword; // never logged nor shown
    QStringList ruoLines; // "ruo:..." in argument order

    static inline const QString ApplicationFolderPrefix = QStringLiteral("APPLIPATH=");
};
