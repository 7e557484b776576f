// The zlib codec and the tool's stored form against plain zlib.

#include "admintool/blob/blob_zlib_format.h"
#include "admintool/blob/zlib_codec.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <zlib.h>

using namespace wyn;

namespace {

// Whole copies of the 45-byte sentence are appended until the length is reached, and the surplus
// is cut off. A size of 100000 takes 2223 copies, 100035 bytes, and loses the last 35.
QByteArray repetitive(int size)
{
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += "The quick brown fox jumps over the lazy dog. ";
    bytes.truncate(size);
    return bytes;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes in each run, so a test that expects no gain from
    // compression can't pass or fail by chance.
    QRandomGenerator generator(42);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QByteArray zlibCompress(const QByteArray& data, int level)
{
    // `size` goes in as the room available, the worst case for this input, and comes back from
    // compress2 as the bytes written. The truncation below relies on that second meaning.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                        uLong(data.size()), level),
              Z_OK);
    out.truncate(qsizetype(size));
    return out;
}

// A stream whose deflate data holds a sync flush before its final block.
QByteArray syncFlushed(const QByteArray& data)
{
    z_stream stream{};
    deflateInit2(&stream, 8, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound allows for one finishing call, so the 64 spare bytes make room for what the
    // flush halfway adds.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size())) + 64), Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const qsizetype half = data.size() / 2;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(half);
    // The flush ends the first half on a byte boundary with an empty stored block. The stream then
    // goes on, and Z_FINISH writes the final block and the checksum.
    deflate(&stream, Z_SYNC_FLUSH);
    stream.avail_in = uInt(data.size() - half);
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

TEST(BlobZlibFormat, OurStreamHasTheMarkerAndInflatesWithZlib)
{
    const QByteArray original = repetitive(100000);
    const auto compressed = BlobZlibFormat::compress(original);
    ASSERT_TRUE(compressed.has_value());
    EXPECT_TRUE(BlobZlibFormat::isMarked(*compressed));
    uLongf size = uLongf(original.size());
    QByteArray back(original.size(), Qt::Uninitialized);
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size,
                         reinterpret_cast<const Bytef*>(compressed->constData()), uLong(compressed->size())),
              Z_OK);
    EXPECT_EQ(back, original);
    // Equality byte for byte ties the stored form to zlib's level 8. Another level could still
    // inflate correctly and yet fail here.
    EXPECT_EQ(*compressed, zlibCompress(original, 8));
}

TEST(BlobZlibFormat, MarkedValuesDecompressOnlyWhenOneValidStream)
{
    const QByteArray original = repetitive(20000);
    const QByteArray ours = *BlobZlibFormat::compress(original);
    QByteArray wrongChecksum = ours;
    // The stream ends with its Adler-32, so flipping one bit of the last byte spoils the checksum
    // alone and the deflate data still decodes.
    wrongChecksum[wrongChecksum.size() - 1] = char(wrongChecksum.back() ^ 0x01);
    QByteArray level9 = zlibCompress(original, 9);
    // All these values carry the marker, so a refusal has to come from decoding the stream.
    // Cutting 6 bytes removes the 4 checksum bytes and 2 bytes of deflate data.
    const struct {
        const char* name;
        QByteArray value;
        bool decompressed;
    } cases[] = {
        {"ours", ours, true},
        {"zlib level 9", level9, true},
        {"sync flush inside", syncFlushed(original), true},
        {"truncated", ours.left(ours.size() - 6), false},
        {"followed by a byte", ours + 'x', false},
        {"wrong Adler-32", wrongChecksum, false},
        {"binary that only begins with the marker", QByteArray("\x78\xDA not a stream at all", 23), false},
        {"the marker alone", QByteArray("\x78\xDA", 2), false},
    };
    for (const auto& item : cases) {
        ASSERT_TRUE(BlobZlibFormat::isMarked(item.value)) << item.name;
        const auto result = BlobZlibFormat::decompress(item.value);
        EXPECT_EQ(result.has_value(), item.decompressed) << item.name;
        // A failed EXPECT doesn't end the test, so the result is tested again before it is
        // dereferenced.
        if (item.decompressed && result)
            EXPECT_EQ(*result, original) << item.name;
    }
    EXPECT_FALSE(BlobZlibFormat::decompress(zlibCompress(original, 6)).has_value()) << "0x78 0x9C is not the marker";
}

TEST(BlobZlibFormat, AStreamPastTheCapIsLeftWithMemoryBoundedByTheCap)
{
    const QByteArray zeros(4 * 1024 * 1024, '\0');
    const QByteArray bomb = *BlobZlibFormat::compress(zeros);
    EXPECT_FALSE(BlobZlibFormat::decompress(bomb, 64 * 1024).has_value());
    const ZlibCodec::Inflated capped = ZlibCodec::inflate(bomb, 64 * 1024);
    EXPECT_FALSE(capped.complete);
    // The cap is inclusive: 4194304 bytes pass a cap of 4194304, while the 65536 above refuses the
    // same stream.
    EXPECT_EQ(BlobZlibFormat::decompress(bomb, zeros.size()).value_or(QByteArray()), zeros) << "exactly the cap";
}

TEST(BlobZlibFormat, AnIncompressibleValueStaysAsItIs)
{
    // An empty optional means there is no compressed form to store, both for data that doesn't
    // shrink and for an empty value.
    EXPECT_FALSE(BlobZlibFormat::compress(randomBytes(10000)).has_value());
    EXPECT_FALSE(BlobZlibFormat::compress(QByteArray()).has_value());
    EXPECT_FALSE(BlobZlibFormat::isMarked(QByteArray("\x78", 1)));
}
