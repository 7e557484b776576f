/*
 * Turns the installation's stored settings into the values an update or export works with, and
 * enciphers secrets in the matching form. fromInstallation builds one cipher from the
 * installation's pass phrase and uses it for the four enciphered secrets; encipherForFile goes the
 * opposite way with the same key.
 */
#include "modules/analysis/HildaSettings.h"

#include "core/framework/InstallationSettings.h"
#include "platform/crypto/password_cipher.h"

namespace {

QString decipher(const crypto::PasswordCipher& cipher, const QString& stored)
{
    // An empty entry means no secret was set; it stays empty and is not passed to the cipher.
    if (stored.isEmpty())
        return {};
    return QString::fromUtf8(cipher.decode(stored.toLatin1()));
}

// Accepts 1 to 65535 with blanks around it: " 2121 " gives 2121, while an empty text, abc, 0 or
// 70000 gives the fallback.
int portOr(const QString& text, int fallback)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : fallback;
}

} // namespace

HildaSettings HildaSettings::fromInstallation(const InstallationSettings& installation)
{
    const crypto::PasswordCipher cipher(installation.passwordPassPhrase.toUtf8());
    HildaSettings settings;
    settings.definitionUrl = installation.hildaDefinitionUrl.trimmed();
    settings.definitionUser = installation.hildaDefinitionUser;
    settings.definitionPassword = decipher(cipher, installation.hildaDefinitionPasswordEnciphered);
    settings.definitionPlainHttp = installation.hildaDefinitionPlainHttp;
    settings.proxy.host = installation.hildaProxyHost.trimmed();
    settings.proxy.port = portOr(installation.hildaProxyPort, 80);
    settings.proxy.user = installation.hildaProxyUser;
    settings.proxy.password = decipher(cipher, installation.hildaProxyPasswordEnciphered);
    settings.passPhrase = decipher(cipher, installation.hildaPassPhraseEnciphered);
    settings.adminUser = installation.serverAdminUser;
    settings.adminPassword = installation.serverAdminPassword;
    settings.configHost = installation.hildaConfigHost.trimmed();
    settings.configPort = portOr(installation.hildaConfigPort, 21);
    settings.configUser = installation.hildaConfigUser;
    settings.configPassword = decipher(cipher, installation.hildaConfigPasswordEnciphered);
    settings.configFtpTls = installation.hildaConfigFtpTls;
    settings.uploadPrefix = installation.hildaUploadPrefix;
    settings.uploadFtpTls = installation.hildaUploadFtpTls;
    return settings;
}

QString HildaSettings::encipherForFile(const InstallationSettings& installation, const QString& clear)
{
    // Mirrors decipher(): empty stays empty, and the clear text goes through UTF-8 and the result
    // through Latin-1, so both functions must change together.
    if (clear.isEmpty())
        return {};
    const crypto::PasswordCipher cipher(installation.passwordPassPhrase.toUtf8());
    return QString::fromLatin1(cipher.encode(clear.toUtf8()));
}
