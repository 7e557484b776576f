#pragma once
// The byte-wise Vigenère code of passwords stored by earlier versions, read once
// to convert them: each stored byte is the clear byte plus the key byte at the
// same position (the key repeated from its first letter), modulo 256.

#include <QByteArray>

namespace crypto {

class VigenereCoder {
public:
    explicit VigenereCoder(QByteArray key);
    ~VigenereCoder();

    QByteArray decode(const QByteArray& coded) const;
    QByteArray encode(const QByteArray& clear) const;

private:
    QByteArray shift(const QByteArray& input, int sign) const;

    QByteArray m_key;
};

} // namespace crypto
