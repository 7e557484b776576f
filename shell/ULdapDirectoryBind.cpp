/*
 * Checks a user's name and password by binding to a directory server as that user. bind() turns
 * the directory path into a server address, opens a connection, starts TLS unless the plain bind
 * is allowed, and reports whether the server accepted the bind. The connection serves this one
 * check and is closed before returning.
 */
#include "shell/ULdapDirectoryBind.h"

#include "core/framework/InstallationSettings.h"
#include "platform/os/ini_file.h"

#include <QFile>

#include <ldap.h>

bool TLdapDirectoryBind::plainBindAllowed(const QString& serverIniPath)
{
    const QString path = InstallationSettings::pathBeside(serverIniPath);
    // Without the installation file the plain bind stays off.
    if (!QFile::exists(path))
        return false;
    return os::IniFile(path).readBool(QStringLiteral("LDAP"), QStringLiteral("AllowPlainBind"), false);
}

QString TLdapDirectoryBind::serverUri(const QString& directoryPath)
{
    const int scheme = directoryPath.indexOf(QStringLiteral("://"));
    if (scheme < 0)
        return {};
    const QString host = directoryPath.mid(scheme + 3).section(QLatin1Char('/'), 0, 0).trimmed();
    if (host.isEmpty())
        return {};
    return QStringLiteral("ldap://") + host;
}

bool TLdapDirectoryBind::bind(const QString& directoryPath, const QString& userPath, const QString& password)
{
    // An empty password would be an anonymous bind, which proves nothing.
    const QString uri = serverUri(directoryPath);
    if (uri.isEmpty() || userPath.isEmpty() || password.isEmpty())
        return false;
    LDAP* connection = nullptr;
    if (ldap_initialize(&connection, uri.toUtf8().constData()) != LDAP_SUCCESS || !connection)
        return false;
    int version = LDAP_VERSION3;
    ldap_set_option(connection, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Referrals are not followed, so the answer comes from the named server alone.
    ldap_set_option(connection, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    struct timeval timeout {
        10, 0
    };
    ldap_set_option(connection, LDAP_OPT_NETWORK_TIMEOUT, &timeout);
    bool bound = false;
    // When the plain bind is allowed, StartTLS is not even tried. Otherwise its failure skips the
    // block, and the password is never sent.
    if (mAllowPlainBind || ldap_start_tls_s(connection, nullptr, nullptr) == LDAP_SUCCESS) {
        // A buffer of its own, because the bind wants a writable pointer and the bytes are
        // overwritten afterwards.
        QByteArray secret = password.toUtf8();
        berval credentials;
        credentials.bv_val = secret.data();
        credentials.bv_len = static_cast<ber_len_t>(secret.size());
        bound = ldap_sasl_bind_s(connection, userPath.toUtf8().constData(), LDAP_SASL_SIMPLE, &credentials, nullptr,
                                 nullptr, nullptr)
            == LDAP_SUCCESS;
        secret.fill('\0');
    }
    // Also frees the handle, so it has to run whether or not the bind succeeded.
    ldap_unbind_ext_s(connection, nullptr, nullptr);
    return bound;
}
