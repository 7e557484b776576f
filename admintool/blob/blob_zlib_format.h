#pragma once
// The tool's stored form of a compressed BLOB value: one zlib stream at level
// 8 (header 0x78 0xDA, window bits 15, memory level 8, default strategy) and
// nothing around it. A value counts as compressed when it begins with that
// header; it is decompressed only when it is one complete stream with its
// checksum, under an output cap, so binary data that merely starts with the
// two bytes, or a crafted stream, stays as it is.

#include <QByteArray>

#include <optional>

namespace wyn {

class BlobZlibFormat {
public:
    static constexpr qint64 kOutputCap = qint64(1) << 30;

    static bool isMarked(const QByteArray& value);
    // The compressed form, or nothing when it would not be smaller.
    static std::optional<QByteArray> compress(const QByteArray& value);
    // The original bytes of a marked value that is a valid stream; nothing otherwise.
    static std::optional<QByteArray> decompress(const QByteArray& value, qint64 outputCap = kOutputCap);
};

} // namespace wyn
