/*
 * Runs the RC4 key schedule, then XORs the keystream over the data; the working state sits in a
 * struct whose destructor zeroes it on return.
 */
#include "platform/crypto/rc4_cipher.h"

#include <array>
#include <cstdint>

namespace crypto {

namespace {

struct CipherState {
    std::array<std::uint8_t, 256> permutation{};
    std::uint8_t i = 0;
    std::uint8_t j = 0;

    ~CipherState()
    {
        // Volatile writes so that the wipe is not optimised away.
        volatile std::uint8_t* bytes = permutation.data();
        for (std::size_t index = 0; index < permutation.size(); ++index)
            bytes[index] = 0;
        volatile std::uint8_t* indices[] = {&i, &j};
        for (auto* index : indices)
            *index = 0;
    }
};

} // namespace

QByteArray Rc4Cipher::crypt(const QByteArray& data, const QByteArray& key)
{
    CipherState state;
    auto& s = state.permutation;
    for (int k = 0; k < 256; ++k)
        s[k] = std::uint8_t(k);
    std::uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        // The key repeats to cover all 256 steps: with a three-byte key, step 4 uses byte 1. The
        // test for an empty key also avoids a modulo by zero.
        const std::uint8_t keyByte = key.isEmpty() ? 0 : std::uint8_t(key.at(k % key.size()));
        j = std::uint8_t(j + s[k] + keyByte);
        std::swap(s[k], s[j]);
    }
    state.i = 0;
    state.j = 0;
    QByteArray output(data.size(), Qt::Uninitialized);
    for (qsizetype index = 0; index < data.size(); ++index) {
        // Both indices wrap through the byte cast, so 255 is followed by 0. The increment comes
        // first, so the first keystream byte uses i = 1.
        state.i = std::uint8_t(state.i + 1);
        state.j = std::uint8_t(state.j + s[state.i]);
        std::swap(s[state.i], s[state.j]);
        output[index] = char(std::uint8_t(data.at(index)) ^ s[std::uint8_t(s[state.i] + s[state.j])]);
    }
    j = 0;
    return output;
}

} // namespace crypto
