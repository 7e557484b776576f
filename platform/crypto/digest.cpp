/*
 * Computes digests in one call over data held in memory, with one template serving both
 * algorithms.
 */
#include "platform/crypto/digest.h"

// Must precede md5.h, which declares the Weak namespace used below only when this is set.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#include <cryptopp/sha.h>

namespace crypto {

namespace {

template <typename Hash>
QByteArray digestOf(const QByteArray& data)
{
    Hash hash;
    // Sized beforehand because CalculateDigest writes straight into it: 32 bytes for SHA-256, 16
    // for MD5.
    QByteArray out(static_cast<int>(Hash::DIGESTSIZE), '\0');
    hash.CalculateDigest(reinterpret_cast<CryptoPP::byte*>(out.data()),
                         reinterpret_cast<const CryptoPP::byte*>(data.constData()),
                         static_cast<std::size_t>(data.size()));
    return out;
}

} // namespace

QByteArray Digest::sha256(const QByteArray& data)
{
    return digestOf<CryptoPP::SHA256>(data);
}

QByteArray Digest::md5(const QByteArray& data)
{
    return digestOf<CryptoPP::Weak::MD5>(data);
}

QString Digest::toUpperHex(const QByteArray& digest)
{
    return QString::fromLatin1(digest.toHex()).toUpper();
}

} // namespace crypto
