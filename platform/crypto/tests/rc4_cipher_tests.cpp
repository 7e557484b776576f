// RC4 against the published test vectors, and the empty key of data stored
// by programs that enciphered with an empty user name.
#include "platform/crypto/rc4_cipher.h"

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

TEST(Rc4Cipher, AgreesWithThePublishedVectorsAndTheEmptyKey)
{
    struct Case {
        QByteArray key;
        QByteArray plain;
        QByteArray cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", hex("BBF316E8D940AF0AD3")},
        {"Wiki", "pedia", hex("1021BF0420")},
        {"Secret", "Attack at dawn", hex("45A01F645FC35B383552544B9BF5")},
        {"", "Plaintext", hex("8E74E828CD433842FE")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crypto::Rc4Cipher::crypt(c.plain, c.key), c.cipher) << c.key.constData();
        EXPECT_EQ(crypto::Rc4Cipher::crypt(c.cipher, c.key), c.plain);
    }
}

} // namespace
