#pragma once
// Message digests: SHA-256 for key derivation, MD5 for the extranet log-in.

#include <QByteArray>
#include <QString>

namespace crypto {

class Digest {
public:
    static QByteArray sha256(const QByteArray& data);
    static QByteArray md5(const QByteArray& data);
    // Upper-case hexadecimal text of a digest, two digits per byte.
    static QString toUpperHex(const QByteArray& digest);
};

} // namespace crypto
