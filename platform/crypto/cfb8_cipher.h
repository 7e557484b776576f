#pragma once
// CAST-256 in 8-bit cipher feedback: one cipher byte per plain byte, the
// 16-byte register starting at the key's initial value and shifted left by one
// byte with the cipher byte appended after each byte. Used for passwords, which
// must keep the length of their text.

#include <QByteArray>

namespace crypto {

class PassPhraseKey;

class Cfb8Cipher {
public:
    static QByteArray encrypt(const PassPhraseKey& key, const QByteArray& plain);
    static QByteArray decrypt(const PassPhraseKey& key, const QByteArray& cipherText);
};

} // namespace crypto
