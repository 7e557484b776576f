#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding, no line breaks), the form
// enciphered passwords are stored in.

#include <QByteArray>

namespace crypto {

class Base64 {
public:
    static QByteArray encode(const QByteArray& bytes);
    // Lenient like the stored data's readers: characters outside the alphabet
    // are skipped, so a damaged column deciphers to meaningless bytes.
    static QByteArray decode(const QByteArray& text);
};

} // namespace crypto
