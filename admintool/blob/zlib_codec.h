#pragma once
// zlib streams (RFC 1950) in memory. Inflating reads in blocks and stops at an
// output cap, so a value of a few bytes that would expand without end costs
// no more memory than the cap, and it tells whether the input was exactly one
// complete stream whose Adler-32 matched.

#include <QByteArray>

namespace wyn {

class ZlibCodec {
public:
    struct Inflated {
        QByteArray bytes;
        // One whole stream, checksum matching, nothing after it, within the cap.
        bool complete = false;
    };

    // Raises WynError when zlib refuses the parameters.
    static QByteArray deflate(const QByteArray& data, int level, int windowBits, int memoryLevel);
    static Inflated inflate(const QByteArray& data, qint64 outputCap);
};

} // namespace wyn
