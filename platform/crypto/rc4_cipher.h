#pragma once
// The RC4 (ARCFOUR) stream cipher; the same call enciphers and deciphers.
// Only for reading and writing data that older programs stored with it (saved
// connection passwords): it is no protection for new data.

#include <QByteArray>

namespace crypto {

class Rc4Cipher {
public:
    // An empty key is a valid key: every key byte is taken as 0. The cipher
    // state is wiped before returning.
    static QByteArray crypt(const QByteArray& data, const QByteArray& key);
};

} // namespace crypto
