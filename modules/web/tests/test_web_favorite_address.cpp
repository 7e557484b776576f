// The favourite's address made ready to open: the placeholders in their
// order, the encoding the extranet sites read, the passwords only for a
// trusted host, and the split into a form post.

#include "modules/web/UWebFavoriteAddress.h"

#include <gtest/gtest.h>

namespace {

// Checks how a favourite's address is filled in and split, without a window or a database. The
// tests share one sample user and one list of trusted hosts: encodeValue is tried on its own, fill
// puts the encoded values in place of the placeholders, and request makes an address, a body and a
// post flag of the result. Expected texts are written out in full, since the encoding has one byte
// for an accented letter and lower-case hexadecimal digits, unlike the UTF-8 form usual in
// addresses. The body of the extranet log-in is checked last.
TWebFavoriteAddress::UserValues sampleUser()
{
    TWebFavoriteAddress::UserValues values;
    values.fullName = QStringLiteral("Hélène Le Gall");
    values.number = QStringLiteral("7");
    values.lastName = QStringLiteral("Le Gall");
    // Left as they are, & and = would cut a form body in the wrong place; encoded, the password
    // reads s3cret%26%3d.
    values.password = QStringLiteral("s3cret&=");
    values.extranetLogin = QStringLiteral("hlegall@gie.fr");
    values.extranetDigest = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    values.extranetPassword = QStringLiteral("ext pass");
    return values;
}

// Bare host names: the cases below match them with http or https, with a port and in capitals.
const QStringList kTrusted{QStringLiteral("extranet.gie.fr"), QStringLiteral("intranet.local")};

TEST(WebFavoriteAddress, ValuesAreEncodedAsTheSitesReadThem)
{
    struct Case {
        const char* value;
        const char* encoded;
    };
    // A space becomes a plus, so a typed plus has to become %2b. The euro sign is %80, its byte in
    // Windows-1252.
    const Case cases[] = {
        {"Le Gall", "Le+Gall"},
        {"Hélène", "H%e9l%e8ne"},
        {"a*b@c.d_e-f$g!h'i(j)k", "a*b@c.d_e-f$g!h'i(j)k"},
        {"50%/&=?#+", "50%25%2f%26%3d%3f%23%2b"},
        {"€uro", "%80uro"},
        {"Zz09", "Zz09"},
        {"", ""},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(TWebFavoriteAddress::encodeValue(QString::fromUtf8(testCase.value)),
                  QString::fromUtf8(testCase.encoded))
            << testCase.value;
}

TEST(WebFavoriteAddress, PlaceholdersAreReplacedInTheirOrder)
{
    struct Case {
        const char* address;
        const char* filled;
    };
    // Were the shorter :PASS_EXTRANET replaced first, :PASS_EXTRANET_MD5 would turn into
    // ext+pass_MD5. A placeholder that occurs twice is filled twice.
    const Case cases[] = {
        {"https://extranet.gie.fr/a?u=:NOM_AGENT&n=:NUM_AGENT&l=:NOM_USER",
         "https://extranet.gie.fr/a?u=H%e9l%e8ne+Le+Gall&n=7&l=Le+Gall"},
        // The digest's placeholder is not taken for the plain password followed by "_MD5".
        {"https://extranet.gie.fr/?login=:NOM_EXTRANET&md5=:PASS_EXTRANET_MD5&pwd=:PASS_EXTRANET",
         "https://extranet.gie.fr/?login=hlegall@gie.fr&md5=0123456789ABCDEF0123456789ABCDEF&pwd=ext+pass"},
        {"https://extranet.gie.fr/:NOM_USER/:NOM_USER", "https://extranet.gie.fr/Le+Gall/Le+Gall"},
        {"https://extranet.gie.fr/?p=:PASS_USER", "https://extranet.gie.fr/?p=s3cret%26%3d"},
        {"https://extranet.gie.fr/nothing", "https://extranet.gie.fr/nothing"},
    };
    for (const Case& testCase : cases) {
        bool withheld = true;
        EXPECT_EQ(TWebFavoriteAddress::fill(QString::fromUtf8(testCase.address), sampleUser(), kTrusted, &withheld),
                  QString::fromUtf8(testCase.filled))
            << testCase.address;
        EXPECT_FALSE(withheld) << testCase.address;
    }
}

TEST(WebFavoriteAddress, PasswordsGoOnlyToTrustedHosts)
{
    struct Case {
        const char* address;
        const char* filled;
        bool withheld;
    };
    // A withheld password becomes empty text, so the address keeps its shape: p=&e=&m=. Browsers
    // read a backslash as a slash, which ends the host before the @; without the backslash, what
    // stands before the @ is not the host, so intranet.local counts.
    const Case cases[] = {
        // A listed host, whatever the scheme and wherever the placeholder stands.
        {"http://intranet.local/login/:NOM_USER/:PASS_USER", "http://intranet.local/login/Le+Gall/s3cret%26%3d", false},
        {"https://intranet.local:8443/x?pwd=:PASS_EXTRANET", "https://intranet.local:8443/x?pwd=ext+pass", false},
        {"HTTPS://INTRANET.LOCAL/?d=:PASS_EXTRANET_MD5", "HTTPS://INTRANET.LOCAL/?d=0123456789ABCDEF0123456789ABCDEF",
         false},
        // Any other host gets the other values and no password.
        {"https://collect.example.com/?u=:NOM_USER&p=:PASS_USER&e=:PASS_EXTRANET&m=:PASS_EXTRANET_MD5",
         "https://collect.example.com/?u=Le+Gall&p=&e=&m=", true},
        {"http://collect.example.com/:PASS_USER", "http://collect.example.com/", true},
        // A trusted name inside another host, or where the engine reads another host.
        {"https://intranet.local.example.com/?p=:PASS_USER", "https://intranet.local.example.com/?p=", true},
        {"https://collect.example.com\\@intranet.local/?p=:PASS_USER",
         "https://collect.example.com\\@intranet.local/?p=", true},
        {"https://:PASS_USER@intranet.local/", "https://s3cret%26%3d@intranet.local/", false},
        // Without a scheme, as a typed address: the host it names.
        {"intranet.local/?p=:PASS_USER", "intranet.local/?p=s3cret%26%3d", false},
        {"collect.example.com/?p=:PASS_USER", "collect.example.com/?p=", true},
        // Nothing to withhold: no message.
        {"https://collect.example.com/?u=:NOM_USER", "https://collect.example.com/?u=Le+Gall", false},
    };
    for (const Case& testCase : cases) {
        // Starts as the opposite of what is expected, so a flag left untouched fails the case.
        bool withheld = !testCase.withheld;
        EXPECT_EQ(TWebFavoriteAddress::fill(QString::fromUtf8(testCase.address), sampleUser(), kTrusted, &withheld),
                  QString::fromUtf8(testCase.filled))
            << testCase.address;
        EXPECT_EQ(withheld, testCase.withheld) << testCase.address;
    }
}

TEST(WebFavoriteAddress, AnAddressWithAQuestionMarkIsAPostOfWhatFollowsIt)
{
    // The first question mark is the cut and is dropped; the second one stays in the body as a?b.
    // Placeholders after the cut are filled as well.
    const TWebFavoriteAddress::Request post = TWebFavoriteAddress::request(
        QStringLiteral("https://extranet.gie.fr/login.php?login=:NOM_EXTRANET&pwd=:PASS_EXTRANET_MD5&next=a?b"),
        sampleUser(), kTrusted);
    EXPECT_TRUE(post.post);
    EXPECT_EQ(post.url, QUrl(QStringLiteral("https://extranet.gie.fr/login.php")));
    EXPECT_EQ(post.body, QByteArray("login=hlegall@gie.fr&pwd=0123456789ABCDEF0123456789ABCDEF&next=a?b"));

    // Without a question mark the request is a plain navigation with an empty body, and the path
    // is filled: the number 7 ends it.
    const TWebFavoriteAddress::Request navigation =
        TWebFavoriteAddress::request(QStringLiteral("https://extranet.gie.fr/page/:NUM_AGENT"), sampleUser(), kTrusted);
    EXPECT_FALSE(navigation.post);
    EXPECT_TRUE(navigation.body.isEmpty());
    EXPECT_EQ(navigation.url, QUrl(QStringLiteral("https://extranet.gie.fr/page/7")));
}

TEST(WebFavoriteAddress, ExtranetLogInBodyCarriesTheAccountAndTheDigest)
{
    // The account is encoded like any value, with %e9 for é; the digest, made of hexadecimal
    // digits, passes unchanged.
    EXPECT_EQ(TWebFavoriteAddress::extranetLoginBody(QStringLiteral("Hélène L"),
                                                     QStringLiteral("0123456789ABCDEF0123456789ABCDEF")),
              QByteArray("login=H%e9l%e8ne+L&encrypted_pwd=0123456789ABCDEF0123456789ABCDEF"));
}

} // namespace
