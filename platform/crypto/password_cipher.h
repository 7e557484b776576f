#pragma once
// Passwords as the users table stores them: CFB-8 under the password pass
// phrase, then Base64. The same clear text always gives the same stored text,
// so stored passwords can be compared enciphered.

#include <QByteArray>

namespace crypto {

class PasswordCipher {
public:
    explicit PasswordCipher(QByteArray passPhrase);
    ~PasswordCipher();

    QByteArray encode(const QByteArray& clearBytes) const;
    QByteArray decode(const QByteArray& storedText) const;

private:
    QByteArray m_passPhrase;
};

} // namespace crypto
