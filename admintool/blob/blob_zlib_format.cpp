#include "admintool/blob/blob_zlib_format.h"

#include "admintool/blob/zlib_codec.h"

namespace wyn {

namespace {

constexpr int kLevel = 8;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

} // namespace

bool BlobZlibFormat::isMarked(const QByteArray& value)
{
    return value.size() >= 2 && uchar(value.at(0)) == 0x78 && uchar(value.at(1)) == 0xDA;
}

std::optional<QByteArray> BlobZlibFormat::compress(const QByteArray& value)
{
    QByteArray compressed = ZlibCodec::deflate(value, kLevel, kWindowBits, kMemoryLevel);
    if (compressed.size() >= value.size())
        return std::nullopt;
    return compressed;
}

std::optional<QByteArray> BlobZlibFormat::decompress(const QByteArray& value, qint64 outputCap)
{
    if (!isMarked(value))
        return std::nullopt;
    ZlibCodec::Inflated inflated = ZlibCodec::inflate(value, outputCap);
    if (!inflated.complete)
        return std::nullopt;
    return std::move(inflated.bytes);
}

} // namespace wyn
