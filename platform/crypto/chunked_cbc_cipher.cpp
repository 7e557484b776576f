/*
 * Ciphers a stream in one direction, chosen at construction, through successive process calls made
 * in stream order. Each call splits its chunk into full blocks, which go to Crypto++, and a tail,
 * which is XORed with one enciphered block. The chaining value links the two paths, and once the
 * last chunk is done further calls throw.
 */
#include "platform/crypto/chunked_cbc_cipher.h"

#include "platform/crypto/crypto_error.h"
#include "platform/crypto/pass_phrase_key.h"

#include <cryptopp/cast.h>
#include <cryptopp/modes.h>

#include <algorithm>
#include <cstring>

namespace crypto {

// Crypto++'s own CBC does the full blocks: it is the fastest serial CBC at hand.
struct ChunkedCbcCipher::Mode {
    CryptoPP::CBC_Mode<CryptoPP::CAST256>::Encryption encryption;
    CryptoPP::CBC_Mode<CryptoPP::CAST256>::Decryption decryption;
};

// Only a reference to the key's cipher is kept, so that cipher must outlive this object.
ChunkedCbcCipher::ChunkedCbcCipher(const PassPhraseKey& key, Direction direction)
    : m_mode(std::make_unique<Mode>()),
      m_blockCipher(key.cipher()),
      m_direction(direction),
      m_chainingValue(key.initialValue())
{
    const auto* keyBytes = reinterpret_cast<const CryptoPP::byte*>(key.keyBytes().constData());
    const auto keyLength = static_cast<std::size_t>(key.keyBytes().size());
    if (m_direction == Direction::Encrypt)
        m_mode->encryption.SetKeyWithIV(keyBytes, keyLength, m_chainingValue.data(), m_chainingValue.size());
    else
        m_mode->decryption.SetKeyWithIV(keyBytes, keyLength, m_chainingValue.data(), m_chainingValue.size());
}

ChunkedCbcCipher::~ChunkedCbcCipher()
{
    m_chainingValue.fill(0);
}

void ChunkedCbcCipher::process(const std::uint8_t* in, std::uint8_t* out, std::size_t length, bool lastChunk)
{
    if (m_finished)
        throw CryptoError(QStringLiteral("Le flux chiffré est déjà terminé"));
    const std::size_t partial = length % Cast256::BlockSize;
    if (partial != 0 && !lastChunk)
        throw CryptoError(QStringLiteral("Seul le dernier morceau peut finir par un bloc incomplet"));
    // A last chunk of 20 bytes gives 16 for CBC and a tail of 4.
    const std::size_t fullLength = length - partial;
    processFullBlocks(in, out, fullLength);
    if (partial != 0)
        processPartialBlock(in + fullLength, out + fullLength, partial);
    m_finished = lastChunk;
}

void ChunkedCbcCipher::processFullBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    if (length == 0)
        return;
    const std::size_t lastBlock = length - Cast256::BlockSize;
    if (m_direction == Direction::Encrypt) {
        m_mode->encryption.ProcessData(out, in, length);
        // Crypto++ chains its own register between calls; this copy exists for the tail, which
        // needs the last cipher block.
        std::memcpy(m_chainingValue.data(), out + lastBlock, Cast256::BlockSize);
    } else {
        // Keep the last cipher block before an in-place decryption overwrites it.
        std::memcpy(m_chainingValue.data(), in + lastBlock, Cast256::BlockSize);
        m_mode->decryption.ProcessData(out, in, length);
    }
}

void ChunkedCbcCipher::processPartialBlock(const std::uint8_t* in, std::uint8_t* out, std::size_t length)
{
    // The tail is enciphered and deciphered alike, with encryptBlock. The chaining value is left
    // as it is because no data may follow.
    std::array<std::uint8_t, Cast256::BlockSize> keyStream{};
    m_blockCipher.encryptBlock(m_chainingValue.data(), keyStream.data());
    for (std::size_t index = 0; index < length; ++index)
        out[index] = static_cast<std::uint8_t>(in[index] ^ keyStream[index]);
    keyStream.fill(0);
}

} // namespace crypto
