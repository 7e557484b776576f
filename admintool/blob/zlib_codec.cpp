/*
 * Compresses to and expands from zlib streams held in memory. deflate works in one pass and raises
 * on failure, while inflate grows its output in blocks up to the cap and reports failure by an
 * unset complete flag and empty bytes. Each call has its own z_stream, so calls share no state.
 */
#include "admintool/blob/zlib_codec.h"

#include "admintool/common/wyn_error.h"

#include <zlib.h>

#include <algorithm>

namespace wyn {

namespace {

constexpr qsizetype kBlock = 64 * 1024;

} // namespace

QByteArray ZlibCodec::deflate(const QByteArray& data, int level, int windowBits, int memoryLevel)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, memoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw WynError(QStringLiteral("zlib: the compression parameters were refused"));
    QByteArray out;
    // deflateBound gives the largest size the result can have, so a single Z_FINISH call must
    // reach the end of the stream.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = ::deflate(&stream, Z_FINISH);
    const qsizetype written = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw WynError(QStringLiteral("zlib: the value could not be compressed"));
    out.truncate(written);
    return out;
}

ZlibCodec::Inflated ZlibCodec::inflate(const QByteArray& data, qint64 outputCap)
{
    Inflated inflated;
    z_stream stream{};
    // 15 is the largest window, which accepts streams made with any smaller one.
    if (inflateInit2(&stream, 15) != Z_OK)
        return inflated;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    int result = Z_OK;
    while (result == Z_OK) {
        // With a cap of 100 and 100 bytes read, room is 0 and block 1: a 101st byte ends the loop
        // as too long.
        const qint64 room = outputCap - inflated.bytes.size();
        // One byte past the cap tells a stream that ends at the cap from one that goes on.
        const qsizetype block = qsizetype(std::min<qint64>(kBlock, room + 1));
        const qsizetype before = inflated.bytes.size();
        inflated.bytes.resize(before + block);
        stream.next_out = reinterpret_cast<Bytef*>(inflated.bytes.data() + before);
        stream.avail_out = uInt(block);
        result = ::inflate(&stream, Z_NO_FLUSH);
        inflated.bytes.truncate(before + block - qsizetype(stream.avail_out));
        if (inflated.bytes.size() > outputCap)
            break;
        // A full output block with input left only means more room is needed. Input cut short ends
        // the loop instead.
        if (result == Z_BUF_ERROR && stream.avail_in > 0 && stream.avail_out == 0)
            result = Z_OK;
    }
    inflated.complete = result == Z_STREAM_END && stream.avail_in == 0 && inflated.bytes.size() <= outputCap;
    inflateEnd(&stream);
    if (!inflated.complete)
        inflated.bytes.clear();
    return inflated;
}

} // namespace wyn
