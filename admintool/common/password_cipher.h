#pragma once
// The stored form of connection passwords: the Windows-1252 bytes of the
// password enciphered with RC4 keyed with the connection's user name, written
// as upper-case hexadecimal text. The form only hides the password from a
// casual look (the key is stored beside it); it is kept so that existing
// connection files stay readable. Deciphered passwords are never logged.

#include <QString>

namespace wyn {

class PasswordCipher {
public:
    static QString encipher(const QString& password, const QString& userName);
    // Raises StringFormatError for a value that is not hexadecimal text.
    static QString decipher(const QString& stored, const QString& userName);
};

} // namespace wyn
