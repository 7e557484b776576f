#pragma once
// Reads the raw data file record by record into the parameters of a prepared
// statement, by position: each record's columns must match the parameters in
// order, kind and declared length (the format RawRowWriter writes). A BLOB
// of length 0 is read as NULL. A file that ends inside a record, or whose
// BLOB length runs past its end, is refused rather than read as its end.

#include <QVariantList>

class QIODevice;

namespace db {
class Statement;
}

namespace wyn {

class RawRowReader {
public:
    explicit RawRowReader(QIODevice& device) : m_device(device) {}

    // The next record's values, one per parameter; false at the end of the
    // file. Raises WynError when the file ends inside the record.
    bool readRecord(const db::Statement& statement, QVariantList& values);
    // The same, filled into the statement's parameters.
    bool fillParams(db::Statement& statement);

private:
    void readBytes(qint64 count, QByteArray& bytes);

    QIODevice& m_device;
};

} // namespace wyn
