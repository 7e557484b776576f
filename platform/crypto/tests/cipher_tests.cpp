// The block cipher against RFC 2612, and the stored-password and stored-file
// modes against an independent reading of the same definitions.
#include "platform/crypto/cast256.h"
#include "platform/crypto/cfb8_cipher.h"
#include "platform/crypto/chunked_cbc_cipher.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/pass_phrase_key.h"
#include "platform/crypto/password_cipher.h"
#include "platform/crypto/crypto_error.h"

#include <cryptopp/cast.h>
#include <cryptopp/modes.h>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Gives repeatable test data: 7, 138, then 269 & 0xFF = 13. As 131 is odd, no value returns within
// 256 bytes, so swapped or repeated blocks in that span would show.
QByteArray patternBytes(int length)
{
    QByteArray bytes(length, '\0');
    for (int index = 0; index < length; ++index)
        bytes[index] = static_cast<char>((index * 131 + 7) & 0xFF);
    return bytes;
}

const QByteArray passPhrase = "a pass phrase for tests";

TEST(Cast256, MatchesRfc2612Vectors)
{
    struct Case {
        const char* key;
        const char* cipher;
    };
    const Case cases[] = {
        {"2342bb9efa38542c0af75647f29f615d", "c842a08972b43d20836c91d1b7530f6b"},
        {"2342bb9efa38542cbed0ac83940ac298bac77a7717942863", "1b386c0210dcadcbdd0e41aa08a7a7e8"},
        {"2342bb9efa38542cbed0ac83940ac2988d7c47ce264908461cc1b5137ae6b604", "4f6a2038286897b9c9870136553317fa"},
    };
    // The same zero block is enciphered under 16, 24 and 32 key bytes, so the cases differ by key
    // alone.
    const QByteArray plain(16, '\0');
    for (const Case& c : cases) {
        crypto::Cast256 cipher(hex(c.key));
        EXPECT_EQ(cipher.encryptBlock(plain).toHex(), QByteArray(c.cipher)) << c.key;
        EXPECT_EQ(cipher.decryptBlock(hex(c.cipher)), plain) << c.key;
    }
}

TEST(Cast256, RefusesKeyOfWrongLength)
{
    // CAST-256 itself defines a 20-byte key size, yet this class is expected to throw on it.
    EXPECT_THROW(crypto::Cast256(QByteArray(20, 'k')), crypto::CryptoError);
}

TEST(PassPhraseKey, KeyIsSha256AndInitialValueEncryptsZeros)
{
    crypto::PassPhraseKey key(passPhrase);
    EXPECT_EQ(key.keyBytes(), crypto::Digest::sha256(passPhrase));
    // A separate cipher object keyed with the digest recomputes the chaining value, so the test
    // fails if the constructor encrypts anything but sixteen zero bytes or uses another key.
    crypto::Cast256 reference(crypto::Digest::sha256(passPhrase));
    const QByteArray expected = reference.encryptBlock(QByteArray(16, '\0'));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(key.initialValue().data()), 16), expected);
}

// Nothing, a single byte, both sides of the 16-byte block, and 8193 = 512 * 16 + 1, one byte past
// a long run of whole blocks.
const int roundTripLengths[] = {0, 1, 15, 16, 17, 8193};

TEST(Cfb8Cipher, AgreesWithCryptoppEightBitFeedback)
{
    crypto::PassPhraseKey key(passPhrase);
    for (int length : roundTripLengths) {
        const QByteArray plain = patternBytes(length);
        CryptoPP::CFB_Mode<CryptoPP::CAST256>::Encryption reference;
        // Crypto++ feeds back a whole block in CFB mode unless told otherwise. A feedback size of
        // 1 shifts the register by one byte per step, as CFB-8 does; without it only the first
        // byte would be sure to agree.
        reference.SetKey(reinterpret_cast<const CryptoPP::byte*>(key.keyBytes().constData()), 32,
                         CryptoPP::MakeParameters(CryptoPP::Name::FeedbackSize(), 1)(
                             CryptoPP::Name::IV(), CryptoPP::ConstByteArrayParameter(key.initialValue().data(), 16)));
        QByteArray expected(length, '\0');
        reference.ProcessData(reinterpret_cast<CryptoPP::byte*>(expected.data()),
                              reinterpret_cast<const CryptoPP::byte*>(plain.constData()),
                              static_cast<std::size_t>(length));
        const QByteArray cipherText = crypto::Cfb8Cipher::encrypt(key, plain);
        EXPECT_EQ(cipherText, expected) << length;
        EXPECT_EQ(crypto::Cfb8Cipher::decrypt(key, cipherText), plain) << length;
    }
}

TEST(PasswordCipher, StoredFormAndRoundTrip)
{
    crypto::PasswordCipher cipher(passPhrase);
    EXPECT_TRUE(cipher.encode("").isEmpty());
    const QByteArray oneByte = cipher.encode("x");
    // One cipher byte becomes four Base64 characters, two of them padding, which shows that the
    // cipher adds no bytes of its own.
    EXPECT_EQ(oneByte.size(), 4);
    EXPECT_TRUE(oneByte.endsWith("=="));
    EXPECT_EQ(cipher.encode("mosu"), cipher.encode("mosu")); // comparable enciphered
    EXPECT_NE(cipher.encode("mosu"), crypto::PasswordCipher("another phrase").encode("mosu"));
    const QByteArray latin = "l'\xE9t\xE9 \x80"; // Windows-1252 bytes
    EXPECT_EQ(cipher.decode(cipher.encode(latin)), latin);
    // 21 bytes make seven groups of three, so 7 * 4 = 28 characters. A 22nd byte would start an
    // eighth group and give 32, more than the column holds.
    EXPECT_EQ(cipher.encode(QByteArray(21, 'p')).size(), 28); // fits VARCHAR(30)
}

// Reference: the whole blocks are ordinary CBC from the initial value; the tail
// of k bytes is XORed with the encryption of the last cipher block.
QByteArray referenceCbc(const crypto::PassPhraseKey& key, const QByteArray& plain)
{
    // Rounds down to whole blocks: 17 gives 16 and 15 gives 0. With 0 the whole input is tail, and
    // the chain below has to be the initial value because there is no earlier cipher block.
    const int full = plain.size() - plain.size() % 16;
    QByteArray out(plain.size(), '\0');
    CryptoPP::CBC_Mode<CryptoPP::CAST256>::Encryption cbc(
        reinterpret_cast<const CryptoPP::byte*>(key.keyBytes().constData()), 32, key.initialValue().data());
    cbc.ProcessData(reinterpret_cast<CryptoPP::byte*>(out.data()),
                    reinterpret_cast<const CryptoPP::byte*>(plain.constData()), static_cast<std::size_t>(full));
    if (full < plain.size()) {
        QByteArray chain = full == 0 ? QByteArray(reinterpret_cast<const char*>(key.initialValue().data()), 16)
                                     : out.mid(full - 16, 16);
        const QByteArray stream = key.cipher().encryptBlock(chain);
        for (int index = full; index < plain.size(); ++index)
            out[index] = static_cast<char>(plain[index] ^ stream[index - full]);
    }
    return out;
}

// Passes the input in place through one cipher object, in pieces of at most chunkSize bytes, and
// marks the piece that reaches the end as the last. Callers must give a multiple of 16, since a
// partial block is accepted only in the last piece.
QByteArray runCbc(const QByteArray& input, crypto::ChunkedCbcCipher::Direction direction, int chunkSize)
{
    crypto::PassPhraseKey key(passPhrase);
    crypto::ChunkedCbcCipher cipher(key, direction);
    QByteArray data = input;
    auto* bytes = reinterpret_cast<std::uint8_t*>(data.data());
    int offset = 0;
    // The test stands at the end of the loop so that empty input still makes one call, with length
    // 0 and the last flag set.
    do {
        const int length = std::min(chunkSize, static_cast<int>(data.size()) - offset);
        const bool last = offset + length >= data.size();
        cipher.process(bytes + offset, bytes + offset, static_cast<std::size_t>(length), last);
        offset += length;
    } while (offset < data.size());
    return data;
}

TEST(ChunkedCbcCipher, MatchesReferenceIncludingPartialTail)
{
    crypto::PassPhraseKey key(passPhrase);
    // The longest input takes three calls at a chunk size of 8192, the third with only 5 bytes,
    // while 1 << 20 takes every length in a single call. Equal output for all sizes shows that the
    // chaining value carries over between calls.
    for (int length : {0, 1, 15, 16, 17, 8193, 8192 * 2 + 5}) {
        const QByteArray plain = patternBytes(length);
        const QByteArray expected = referenceCbc(key, plain);
        for (int chunk : {16, 8192, 1 << 20}) {
            const QByteArray cipherText = runCbc(plain, crypto::ChunkedCbcCipher::Direction::Encrypt, chunk);
            EXPECT_EQ(cipherText, expected) << length << " by " << chunk;
            EXPECT_EQ(runCbc(cipherText, crypto::ChunkedCbcCipher::Direction::Decrypt, chunk), plain) << length;
        }
    }
}

TEST(ChunkedCbcCipher, PartialBlockOnlyInLastChunk)
{
    crypto::PassPhraseKey key(passPhrase);
    crypto::ChunkedCbcCipher cipher(key, crypto::ChunkedCbcCipher::Direction::Encrypt);
    std::uint8_t buffer[20] = {};
    // Twenty bytes are one block and a tail of 4, refused while more data is announced. The
    // refused call must leave the object usable, because the same buffer is then accepted as the
    // last chunk. After that even a whole block throws.
    EXPECT_THROW(cipher.process(buffer, buffer, 20, false), crypto::CryptoError);
    cipher.process(buffer, buffer, 20, true);
    EXPECT_THROW(cipher.process(buffer, buffer, 16, true), crypto::CryptoError);
}

} // namespace
