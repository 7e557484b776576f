#pragma once
// CAST-256 in CBC mode over a stream fed in chunks, the chaining value carried
// from chunk to chunk. Full 16-byte blocks are plain CBC; a final partial block
// of k bytes is XORed with the first k bytes of the encryption of the current
// chaining value, so the output has exactly the input's length (stored files
// carry no padding and no header).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/crypto/cast256.h"

namespace crypto {

class PassPhraseKey;

class ChunkedCbcCipher {
public:
    enum class Direction { Encrypt, Decrypt };

    ChunkedCbcCipher(const PassPhraseKey& key, Direction direction);
    ~ChunkedCbcCipher();
    ChunkedCbcCipher(const ChunkedCbcCipher&) = delete;
    ChunkedCbcCipher& operator=(const ChunkedCbcCipher&) = delete;

    // A chunk that is not the last must be a whole number of blocks; the last
    // one may end in a partial block, after which the stream is finished.
    // `in` and `out` may be the same buffer.
    void process(const std::uint8_t* in, std::uint8_t* out, std::size_t length, bool lastChunk);

private:
    void processFullBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t length);
    void processPartialBlock(const std::uint8_t* in, std::uint8_t* out, std::size_t length);

    struct Mode;
    std::unique_ptr<Mode> m_mode;
    const Cast256& m_blockCipher;
    Direction m_direction;
    std::array<std::uint8_t, Cast256::BlockSize> m_chainingValue{};
    bool m_finished = false;
};

} // namespace crypto
