/*
 * Holds the single session object and the few operations that keep its derived values in step.
 * Start-up fills the folders, the login fills the user values, and clearUser resets the latter
 * while leaving the start-up values alone. The database number must be set before the application
 * folder, because the resources folder is built from both.
 */
#include "core/framework/Session.h"

#include "platform/crypto/digest.h"

#include <QDir>

Session& Session::current()
{
    static Session session;
    return session;
}

namespace {

QString withTrailingSeparator(const QString& folder)
{
    // An empty folder stays empty, since adding a slash would turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

void Session::setApplicationFolder(const QString& folder)
{
    // With database number 2, "/opt/app" gives "/opt/app/" and "/opt/app/Ressources-2/". A later
    // change of the number does not rebuild the second path.
    applicationFolder = withTrailingSeparator(QDir::fromNativeSeparators(folder));
    resourcesFolder = applicationFolder + QStringLiteral("Ressources-%1/").arg(databaseNumber);
}

void Session::setExtranetPassword(const QString& password)
{
    extranetPassword = password;
    extranetPasswordDigest = extranetDigest(password);
}

void Session::clearUser()
{
    userNumber = 0;
    userFullName.clear();
    userLastName.clear();
    serverAccount.clear();
    userPassword.clear();
    extranetLogin.clear();
    extranetPassword.clear();
    extranetPasswordDigest.clear();
    internetLogin.clear();
    internetPassword.clear();
    proxyHost.clear();
    sessionNumber = 0;
    loginToken.clear();
}

QString Session::extranetDigest(const QString& text)
{
    // Two bytes per UTF-16 unit, without the terminator: "ab" gives 4 bytes. The array is a copy,
    // so the swap below leaves the text untouched.
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // QString holds host-order UTF-16; the digest is defined over little-endian bytes.
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        for (int i = 0; i + 1 < utf16.size(); i += 2)
            std::swap(utf16[i], utf16[i + 1]);
    }
    return crypto::Digest::toUpperHex(crypto::Digest::md5(utf16));
}

QString Session::accountPrefix(int databaseNumber)
{
    return QStringLiteral("TAM_%1_").arg(databaseNumber);
}
