/*
 * Expands one key into two Crypto++ key schedules, one per direction, then runs single blocks
 * through them. The pointer overloads do the work on 16 bytes the caller must guarantee. The
 * QByteArray overloads check the size, allocate the result and call them.
 */
#include "platform/crypto/cast256.h"

#include "platform/crypto/crypto_error.h"

#include <cryptopp/cast.h>

namespace crypto {

struct Cast256::Schedules {
    CryptoPP::CAST256::Encryption encryption;
    CryptoPP::CAST256::Decryption decryption;
};

Cast256::Cast256(const QByteArray& key) : m_schedules(std::make_unique<Schedules>())
{
    // A 20-byte key, for example, is refused here before either schedule is set.
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw CryptoError(QStringLiteral("Longueur de clé CAST-256 invalide : %1 octets").arg(key.size()));
    const auto* bytes = reinterpret_cast<const CryptoPP::byte*>(key.constData());
    m_schedules->encryption.SetKey(bytes, static_cast<std::size_t>(key.size()));
    m_schedules->decryption.SetKey(bytes, static_cast<std::size_t>(key.size()));
}

// Defined where Schedules is complete, since unique_ptr needs the full type to delete it.
Cast256::~Cast256() = default;

void Cast256::encryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_schedules->encryption.ProcessBlock(in, out);
}

void Cast256::decryptBlock(const std::uint8_t* in, std::uint8_t* out) const
{
    m_schedules->decryption.ProcessBlock(in, out);
}

QByteArray Cast256::encryptBlock(const QByteArray& block) const
{
    // A shorter array would make the pointer overload read past its end.
    if (block.size() != static_cast<int>(BlockSize))
        throw CryptoError(QStringLiteral("Un bloc CAST-256 fait 16 octets"));
    QByteArray out(BlockSize, '\0');
    encryptBlock(reinterpret_cast<const std::uint8_t*>(block.constData()), reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

QByteArray Cast256::decryptBlock(const QByteArray& block) const
{
    if (block.size() != static_cast<int>(BlockSize))
        throw CryptoError(QStringLiteral("Un bloc CAST-256 fait 16 octets"));
    QByteArray out(BlockSize, '\0');
    decryptBlock(reinterpret_cast<const std::uint8_t*>(block.constData()), reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

} // namespace crypto
