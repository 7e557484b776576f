#include "admintool/common/password_cipher.h"

#include "admintool/common/rc4.h"
#include "admintool/common/string_formats.h"
#include "admintool/common/windows1252.h"

namespace wyn {

QString PasswordCipher::encipher(const QString &password, const QString &userName)
{
    if (password.isEmpty())
        return {};
    QByteArray plain = Windows1252::encode(password);
    const QByteArray cipher = Rc4::crypt(plain, Windows1252::encode(userName));
    plain.fill('\0');
    return QString::fromLatin1(StringFormats::convertToFormat(cipher, StringFormats::kHex));
}

QString PasswordCipher::decipher(const QString &stored, const QString &userName)
{
    if (stored.isEmpty())
        return {};
    const QByteArray cipher = StringFormats::convertFromFormat(Windows1252::encode(stored), StringFormats::kHex);
    QByteArray plain = Rc4::crypt(cipher, Windows1252::encode(userName));
    const QString password = Windows1252::decode(plain);
    plain.fill('\0');
    return password;
}

} // namespace wyn
