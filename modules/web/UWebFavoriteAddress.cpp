/*
 * Turns a stored favourite address into something that can be opened. request() calls fill(),
 * which replaces the placeholders with encoded user values, and then splits the result at its
 * first question mark. fill() works in two passes: one with the passwords emptied, to learn the
 * host, and a second with them only when that host is in the caller's list. Both passes rely on
 * placeholders() for their order and on encodeValue() for the bytes, and nothing is kept between
 * calls.
 */
#include "modules/web/UWebFavoriteAddress.h"

#include "core/framework/Session.h"
#include "platform/text/code_page.h"

namespace {

bool keptAsIs(unsigned char byte)
{
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9'))
        return true;
    static const QByteArray kept("*@._-$!'()");
    return kept.contains(char(byte));
}

// The host the address names; placeholders in the host itself make no valid
// host, and so no trusted one. A backslash is a separator to the engine but
// not to QUrl, so an address holding one is never taken as naming a host.
QString hostOf(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || address.contains(u'\\'))
        return {};
    return url.host().toLower();
}

} // namespace

TWebFavoriteAddress::UserValues TWebFavoriteAddress::UserValues::of(const Session& session)
{
    UserValues values;
    values.fullName = session.userFullName;
    values.number = QString::number(session.userNumber);
    values.lastName = session.userLastName;
    values.password = session.userPassword;
    values.extranetLogin = session.extranetLogin;
    values.extranetDigest = session.extranetPasswordDigest;
    values.extranetPassword = session.extranetPassword;
    return values;
}

// The position in this list is also the index into the values array in fill(), so an entry added
// or moved here must be added or moved there too.
const QStringList& TWebFavoriteAddress::placeholders()
{
    static const QStringList names{QStringLiteral(":NOM_AGENT"),    QStringLiteral(":NUM_AGENT"),
                                   QStringLiteral(":NOM_USER"),     QStringLiteral(":PASS_USER"),
                                   QStringLiteral(":NOM_EXTRANET"), QStringLiteral(":PASS_EXTRANET_MD5"),
                                   QStringLiteral(":PASS_EXTRANET")};
    return names;
}

// The prefix alone decides what fill() withholds, so a placeholder for a new secret must begin
// with ":PASS_" to be covered.
bool TWebFavoriteAddress::isPasswordPlaceholder(const QString& placeholder)
{
    return placeholder.startsWith(QLatin1String(":PASS_"));
}

// Works on the Windows-1252 bytes rather than on UTF-8, so "é" is the single byte E9 and gives
// "%e9", and "a b&c" gives "a+b%26c".
QString TWebFavoriteAddress::encodeValue(const QString& value)
{
    const QByteArray bytes = text::CodePage::toWindows1252(value, text::CodePage::Unrepresentable::Replace);
    QString encoded;
    // In the worst case each byte becomes three characters, a percent sign and two digits.
    encoded.reserve(bytes.size() * 3);
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (keptAsIs(byte))
            encoded += QLatin1Char(char(byte));
        else if (byte == ' ')
            encoded += QLatin1Char('+');
        else
            encoded += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return encoded;
}

QString TWebFavoriteAddress::fill(const QString& address, const UserValues& values, const QStringList& trustedHosts,
                                  bool* passwordsWithheld)
{
    // Same order as placeholders(), since the loop below reads both with one index.
    const QString byPlaceholder[] = {values.fullName,        values.number,        values.lastName,
                                     values.password,        values.extranetLogin, values.extranetDigest,
                                     values.extranetPassword};
    // Both passes start from the original address, because the first one erases the password
    // placeholders and with them the places where the passwords belong.
    const auto replaced = [&](bool withPasswords, bool* emptied) {
        QString filled = address;
        for (int index = 0; index < placeholders().size(); ++index) {
            const QString& placeholder = placeholders().at(index);
            if (!filled.contains(placeholder))
                continue;
            const bool secret = isPasswordPlaceholder(placeholder);
            if (secret && !withPasswords && emptied)
                *emptied = true;
            filled.replace(placeholder, secret && !withPasswords ? QString() : encodeValue(byPlaceholder[index]));
        }
        return filled;
    };
    bool hasPasswords = false;
    const QString withoutPasswords = replaced(false, &hasPasswords);
    // The other values are filled in first: a host they would change is not
    // the host that was trusted.
    const QString host = hostOf(withoutPasswords);
    const bool trusted = !host.isEmpty() && trustedHosts.contains(host);
    QString filled = withoutPasswords;
    if (hasPasswords && trusted) {
        filled = replaced(true, nullptr);
        if (hostOf(filled) != host)
            filled = withoutPasswords;
        else
            hasPasswords = false;
    }
    // True only if a password placeholder was present and has been left empty; an address without
    // one reports false whatever its host.
    if (passwordsWithheld)
        *passwordsWithheld = hasPasswords;
    return filled;
}

TWebFavoriteAddress::Request TWebFavoriteAddress::request(const QString& address, const UserValues& values,
                                                          const QStringList& trustedHosts)
{
    Request request;
    const QString filled = fill(address, values, trustedHosts, &request.passwordsWithheld);
    const qsizetype question = filled.indexOf(u'?');
    if (question < 0) {
        request.url = QUrl::fromUserInput(filled);
        return request;
    }
    request.url = QUrl::fromUserInput(filled.left(question));
    request.post = true;
    request.body = bodyBytes(filled.mid(question + 1));
    return request;
}

QByteArray TWebFavoriteAddress::extranetLoginBody(const QString& login, const QString& digest)
{
    return bodyBytes(QStringLiteral("login=") + encodeValue(login) + QStringLiteral("&encrypted_pwd=")
                     + encodeValue(digest));
}

QByteArray TWebFavoriteAddress::bodyBytes(const QString& text)
{
    return text::CodePage::toWindows1252(text, text::CodePage::Unrepresentable::Replace);
}
