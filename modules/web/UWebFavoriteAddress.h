#pragma once
// A web favourite's address made ready to open: the placeholders replaced by
// the user's values, each URL-encoded as the extranet sites read them, the
// three passwords only for a trusted host, and the part after the first "?"
// split off as the body of a form post. Pure: the web window opens the result.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

class Session;

class TWebFavoriteAddress {
public:
    // The values the placeholders stand for.
    struct UserValues {
        QString fullName; // :NOM_AGENT, first name, blank, surname
        QString number; // :NUM_AGENT
        QString lastName; // :NOM_USER
        QString password; // :PASS_USER
        QString extranetLogin; // :NOM_EXTRANET
        QString extranetDigest; // :PASS_EXTRANET_MD5
        QString extranetPassword; // :PASS_EXTRANET

        static UserValues of(const Session& session);
    };

    // What a favourite opens: a post of body to url, or a plain navigation
    // (an address without its scheme is taken as the engine takes a typed one).
    struct Request {
        QUrl url;
        bool post = false;
        QByteArray body;
        // A password placeholder was emptied because the host is not trusted.
        bool passwordsWithheld = false;
    };

    // The placeholders in the order they are replaced: the digest's before
    // the plain extranet password, which is its prefix.
    static const QStringList& placeholders();
    static bool isPasswordPlaceholder(const QString& placeholder);

    // The value in Windows-1252, letters, digits and *@._-$!'() kept, a blank
    // as "+", any other byte as "%" and two lower-case hexadecimal digits.
    static QString encodeValue(const QString& value);

    // Every placeholder of address replaced, passwords only when the
    // address's host is one of trustedHosts (lower case).
    static QString fill(const QString& address, const UserValues& values, const QStringList& trustedHosts,
                        bool* passwordsWithheld = nullptr);
    // fill, then split at the first "?" into a post.
    static Request request(const QString& address, const UserValues& values, const QStringList& trustedHosts);

    // The extranet log-in form's body.
    static QByteArray extranetLoginBody(const QString& login, const QString& digest);
    // Text of the address as bytes of the body (Windows-1252, others as "?").
    static QByteArray bodyBytes(const QString& text);

    static inline const QString PasswordsWithheldText =
        QStringLiteral("Les mots de passe ne sont transmis qu'aux sites autorisés : ce favori est ouvert sans eux.");
};
