/*
 * Turns clear passwords into Base64 text and back, building a new key object from the kept pass
 * phrase for each non-empty input.
 */
#include "platform/crypto/password_cipher.h"

#include "platform/crypto/base64.h"
#include "platform/crypto/cfb8_cipher.h"
#include "platform/crypto/pass_phrase_key.h"

namespace crypto {

PasswordCipher::PasswordCipher(QByteArray passPhrase) : m_passPhrase(std::move(passPhrase)) {}

PasswordCipher::~PasswordCipher()
{
    m_passPhrase.fill('\0');
}

QByteArray PasswordCipher::encode(const QByteArray& clearBytes) const
{
    // Empty input stays empty in both directions, so no key is derived for it.
    if (clearBytes.isEmpty())
        return {};
    PassPhraseKey key(m_passPhrase);
    return Base64::encode(Cfb8Cipher::encrypt(key, clearBytes));
}

QByteArray PasswordCipher::decode(const QByteArray& storedText) const
{
    if (storedText.isEmpty())
        return {};
    PassPhraseKey key(m_passPhrase);
    return Cfb8Cipher::decrypt(key, Base64::decode(storedText));
}

} // namespace crypto
