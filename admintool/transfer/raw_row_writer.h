#pragma once
// Writes the current row of a statement in the raw data file format that the
// import wizard reads back. Per column, in the statement's order: VARCHAR as
// its 16-bit length and the declared buffer; a BLOB as its 32-bit byte count
// and its bytes (0 for NULL); any other kind at its declared length as the
// client interface holds it (little-endian). After each column its 16-bit null
// indicator (-1 NULL, 0 otherwise) and 2 zero bytes. The file has no header.

#include <QByteArray>

class QIODevice;

namespace db {
class Statement;
}

namespace wyn {

class RawRowWriter {
public:
    explicit RawRowWriter(QIODevice& device) : m_device(device) {}

    // Raises WynError when the device refuses the bytes, db::DatabaseError
    // when a BLOB cannot be read.
    void writeRow(const db::Statement& statement);

    static constexpr int kSqlVarying = 448;

private:
    void write(const QByteArray& bytes);

    QIODevice& m_device;
};

} // namespace wyn
