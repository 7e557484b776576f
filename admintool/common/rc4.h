#pragma once
// The RC4 (ARCFOUR) stream cipher; the same call enciphers and deciphers.
// Kept here rather than in the main application's crypto layer, which the
// tool does not share.

#include <QByteArray>

namespace wyn {

class Rc4
{
public:
    // An empty key is a valid key: every key byte is taken as 0. The cipher
    // state is wiped before returning.
    static QByteArray crypt(const QByteArray &data, const QByteArray &key);
};

} // namespace wyn
