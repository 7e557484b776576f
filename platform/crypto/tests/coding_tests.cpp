/*
 * Checks digests, Base64 and the repeated-key byte coder against fixed values, so a change in
 * their output fails even where encoding and decoding still undo each other.
 */
#include "platform/crypto/base64.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/digest.h"
#include "platform/crypto/vigenere_coder.h"

#include <gtest/gtest.h>

namespace {

TEST(Digest, KnownValues)
{
    EXPECT_EQ(crypto::Digest::toUpperHex(crypto::Digest::md5("")), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(crypto::Digest::toUpperHex(crypto::Digest::md5("abc")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(crypto::Digest::sha256("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Base64, StandardAlphabetWithPadding)
{
    struct Case {
        QByteArray bytes;
        QByteArray text;
    };
    // The cases cover two, one and no padding signs. The last one yields both + and /, the two
    // characters that a URL-style alphabet replaces.
    const Case cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xFB\xFF", "+/8="}};
    for (const Case& c : cases) {
        EXPECT_EQ(crypto::Base64::encode(c.bytes), c.text);
        EXPECT_EQ(crypto::Base64::decode(c.text), c.bytes);
    }
}

TEST(VigenereCoder, SubtractsRepeatedKeyModulo256)
{
    crypto::VigenereCoder coder("ab");
    // 'a' = 97, 'b' = 98: clear bytes 1, 2, 200 at key positions a, b, a.
    const QByteArray coded("\x62\x64\x29", 3); // 98, 100, (200 + 97) mod 256 = 41
    EXPECT_EQ(coder.decode(coded), QByteArray("\x01\x02\xC8", 3));
    EXPECT_EQ(coder.encode(QByteArray("\x01\x02\xC8", 3)), coded);
    EXPECT_TRUE(coder.decode("").isEmpty());
    // An empty key has no bytes to repeat, so the constructor must throw, whereas empty data
    // simply decodes to nothing.
    EXPECT_THROW(crypto::VigenereCoder(""), crypto::CryptoError);
}

} // namespace
