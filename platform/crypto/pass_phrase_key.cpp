#include "platform/crypto/pass_phrase_key.h"

#include "platform/crypto/digest.h"

namespace crypto {

PassPhraseKey::PassPhraseKey(const QByteArray& passPhrase)
    : key_(Digest::sha256(passPhrase))
    , cipher_(std::make_unique<Cast256>(key_))
{
    const std::array<std::uint8_t, Cast256::BlockSize> zeros{};
    cipher_->encryptBlock(zeros.data(), initialValue_.data());
}

PassPhraseKey::~PassPhraseKey()
{
    key_.fill('\0');
    initialValue_.fill(0);
}

} // namespace crypto
