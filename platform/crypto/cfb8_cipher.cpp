/*
 * Turns the block cipher into a byte-by-byte stream cipher over an array held in memory. Both
 * public methods share one loop and differ only in which byte is fed back into the register. Each
 * call starts again from the key's initial value, so no state passes between calls.
 */
#include "platform/crypto/cfb8_cipher.h"

#include "platform/crypto/pass_phrase_key.h"

#include <algorithm>
#include <array>

namespace crypto {

namespace {

enum class Direction { Encrypt, Decrypt };

QByteArray run(const PassPhraseKey& key, const QByteArray& input, Direction direction)
{
    std::array<std::uint8_t, Cast256::BlockSize> shiftRegister = key.initialValue();
    std::array<std::uint8_t, Cast256::BlockSize> keyStream{};
    QByteArray output(input.size(), '\0');
    for (int index = 0; index < input.size(); ++index) {
        // Decryption runs encryptBlock too: both ways need the same key stream byte, and XORing
        // with it again restores the plain byte.
        key.cipher().encryptBlock(shiftRegister.data(), keyStream.data());
        const auto inByte = static_cast<std::uint8_t>(input[index]);
        const auto outByte = static_cast<std::uint8_t>(inByte ^ keyStream[0]);
        output[index] = static_cast<char>(outByte);
        // The register always takes the cipher byte, whichever way we go.
        const std::uint8_t cipherByte = direction == Direction::Encrypt ? outByte : inByte;
        std::copy(shiftRegister.begin() + 1, shiftRegister.end(), shiftRegister.begin());
        shiftRegister.back() = cipherByte;
    }
    shiftRegister.fill(0);
    keyStream.fill(0);
    return output;
}

} // namespace

QByteArray Cfb8Cipher::encrypt(const PassPhraseKey& key, const QByteArray& plain)
{
    return run(key, plain, Direction::Encrypt);
}

QByteArray Cfb8Cipher::decrypt(const PassPhraseKey& key, const QByteArray& cipherText)
{
    return run(key, cipherText, Direction::Decrypt);
}

} // namespace crypto
