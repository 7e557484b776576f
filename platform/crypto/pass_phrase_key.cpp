/*
 * Derives everything from the pass phrase in member order: the digest, then the cipher keyed with
 * it, then the chaining value that cipher produces.
 */
#include "platform/crypto/pass_phrase_key.h"

#include "platform/crypto/digest.h"

namespace crypto {

PassPhraseKey::PassPhraseKey(const QByteArray& passPhrase)
    : m_key(Digest::sha256(passPhrase)),
      m_cipher(std::make_unique<Cast256>(m_key))
{
    const std::array<std::uint8_t, Cast256::BlockSize> zeros{};
    m_cipher->encryptBlock(zeros.data(), m_initialValue.data());
}

PassPhraseKey::~PassPhraseKey()
{
    m_key.fill('\0');
    m_initialValue.fill(0);
}

} // namespace crypto
