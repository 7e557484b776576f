#pragma once
// One CAST-256 block cipher (RFC 2612) under a 128-, 192- or 256-bit key, for
// single 16-byte blocks. The key schedule is wiped when the object dies.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <QByteArray>

namespace crypto {

class Cast256 {
public:
    static constexpr std::size_t BlockSize = 16;

    explicit Cast256(const QByteArray& key);
    ~Cast256();
    Cast256(const Cast256&) = delete;
    Cast256& operator=(const Cast256&) = delete;

    void encryptBlock(const std::uint8_t* in, std::uint8_t* out) const;
    void decryptBlock(const std::uint8_t* in, std::uint8_t* out) const;

    QByteArray encryptBlock(const QByteArray& block) const;
    QByteArray decryptBlock(const QByteArray& block) const;

private:
    struct Schedules;
    std::unique_ptr<Schedules> m_schedules;
};

} // namespace crypto
