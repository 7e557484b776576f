#pragma once
// The key setup every stored password and file was written with: the key is the
// SHA-256 digest of the pass phrase, the initial chaining value the encryption
// of sixteen zero bytes under it. Built afresh for every operation so that no
// chaining state carries over; the key bytes are wiped on destruction.

#include <array>
#include <cstdint>
#include <memory>
#include <QByteArray>

#include "platform/crypto/cast256.h"

namespace crypto {

class PassPhraseKey {
public:
    explicit PassPhraseKey(const QByteArray& passPhrase);
    ~PassPhraseKey();
    PassPhraseKey(const PassPhraseKey&) = delete;
    PassPhraseKey& operator=(const PassPhraseKey&) = delete;

    // The 32 key bytes, for ciphers that need their own key schedule.
    const QByteArray& keyBytes() const { return m_key; }
    const std::array<std::uint8_t, Cast256::BlockSize>& initialValue() const { return m_initialValue; }
    const Cast256& cipher() const { return *m_cipher; }

private:
    QByteArray m_key;
    std::unique_ptr<Cast256> m_cipher;
    std::array<std::uint8_t, Cast256::BlockSize> m_initialValue{};
};

} // namespace crypto
