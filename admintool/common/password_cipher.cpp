/*
 * Converts a password to its stored text and back. Both directions run the same crypt call, since
 * applying RC4 twice with one key restores the input.
 */
#include "admintool/common/password_cipher.h"

#include "admintool/common/string_formats.h"
#include "platform/crypto/rc4_cipher.h"
#include "platform/text/code_page.h"

namespace wyn {

namespace {

// The user name is part of the stored form: once it changes, even in case, the password must be
// enciphered again under the new name.
QByteArray keyOf(const QString& userName)
{
    return text::CodePage::toWindows1252(userName, text::CodePage::Unrepresentable::Replace);
}

} // namespace

QString PasswordCipher::encipher(const QString& password, const QString& userName)
{
    // An empty password is stored as empty text, which decipher() maps straight back.
    if (password.isEmpty())
        return {};
    QByteArray plain = text::CodePage::toWindows1252(password, text::CodePage::Unrepresentable::Replace);
    const QByteArray cipher = crypto::Rc4Cipher::crypt(plain, keyOf(userName));
    plain.fill('\0');
    return QString::fromLatin1(StringFormats::convertToFormat(cipher, StringFormats::kHex));
}

QString PasswordCipher::decipher(const QString& stored, const QString& userName)
{
    if (stored.isEmpty())
        return {};
    const QByteArray cipher = StringFormats::convertFromFormat(
        text::CodePage::toWindows1252(stored, text::CodePage::Unrepresentable::Replace), StringFormats::kHex);
    QByteArray plain = crypto::Rc4Cipher::crypt(cipher, keyOf(userName));
    const QString password = text::CodePage::fromWindows1252(plain);
    plain.fill('\0');
    return password;
}

} // namespace wyn
