#pragma once
// The installation's HILDA settings in clear, for the time of one update or
// one export: the passwords and the pass phrase are deciphered from the
// installation file here and nowhere else, and never logged or shown.

#include "platform/net/transfer_options.h"

#include <QString>

class InstallationSettings;

struct HildaSettings {
    QString definitionUrl;
    QString definitionUser;
    QString definitionPassword;
    bool definitionPlainHttp = false;
    net::ProxySettings proxy;
    QString passPhrase;
    QString adminUser = QStringLiteral("SYSDBA");
    QString adminPassword;
    QString configHost;
    int configPort = 21;
    QString configUser;
    QString configPassword;
    bool configFtpTls = false;
    QString uploadPrefix;
    bool uploadFtpTls = false;

    // An installation without a definition address takes no part in the collection.
    bool takesPart() const { return !definitionUrl.trimmed().isEmpty(); }

    static HildaSettings fromInstallation(const InstallationSettings& installation);
    // A secret as the installation file keeps it (the users' password cipher
    // under the installation's password pass phrase), for whoever writes the file.
    static QString encipherForFile(const InstallationSettings& installation, const QString& clear);
};
