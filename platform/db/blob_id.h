#pragma once
// The 8-byte identifier of a BLOB (ISC_QUAD) as stored in a row.

#include <QtGlobal>

namespace db {

struct BlobId {
    quint32 high = 0;
    quint32 low = 0;
    bool isNull() const { return high == 0 && low == 0; }
    bool operator==(const BlobId& other) const { return high == other.high && low == other.low; }
};

} // namespace db

#include <QMetaType>
Q_DECLARE_METATYPE(db::BlobId)
