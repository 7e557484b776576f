/*
 * Shifts each byte by a repeating key, backwards to decode and forwards to encode, both through
 * shift; the constructor raises on an empty key, so the modulo there never divides by zero.
 */
#include "platform/crypto/vigenere_coder.h"

#include "platform/crypto/crypto_error.h"

namespace crypto {

VigenereCoder::VigenereCoder(QByteArray key) : m_key(std::move(key))
{
    if (m_key.isEmpty())
        throw CryptoError(QStringLiteral("La clé de l'ancien codage des mots de passe est vide"));
}

VigenereCoder::~VigenereCoder()
{
    m_key.fill('\0');
}

QByteArray VigenereCoder::decode(const QByteArray& coded) const
{
    return shift(coded, -1);
}

QByteArray VigenereCoder::encode(const QByteArray& clear) const
{
    return shift(clear, +1);
}

QByteArray VigenereCoder::shift(const QByteArray& input, int sign) const
{
    QByteArray output(input.size(), '\0');
    for (int index = 0; index < input.size(); ++index) {
        const int value = static_cast<unsigned char>(input[index]);
        const int keyValue = static_cast<unsigned char>(m_key[index % m_key.size()]);
        // Adding 256 keeps the sum non-negative before masking: value 5 less key 10 gives 251.
        output[index] = static_cast<char>((value + sign * keyValue + 256) & 0xFF);
    }
    return output;
}

} // namespace crypto
