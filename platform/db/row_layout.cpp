/*
 * Turns the bytes of one fetched row into Qt values, a column at a time. Each read checks the
 * buffer and index, looks at the column's null indicator, then picks a decoder by SQL type at the
 * offset given in ColumnInfo. Text also needs the database's codec, and BLOB contents need both
 * the database and the transaction, so setContext must come before reads that depend on them;
 * without it, simpler fallbacks apply.
 */
#include "platform/db/row_layout.h"

#include "platform/db/blob.h"
#include "platform/db/charset_codec.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/decimal.h"
#include "platform/db/fb_time.h"
#include "platform/db/transaction.h"

#include <ibase.h>

#include <QFile>

#include <cstring>

namespace db {

namespace {

constexpr int charsetOctets = 1;

// Every stored timestamp becomes a local time. Without TZ, the C library
// looks at /etc/localtime on disk for each one; naming the same zone file
// once, when the program loads (one thread only), makes it read it once.
const bool kLocalZoneNamed = [] {
    // An unset and an empty TZ are treated alike; any other value is kept. The leading colon tells
    // the C library that a file name follows.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    return true;
}();

// Copies the bytes out instead of casting the pointer, since a column's offset in a char buffer
// need not suit the alignment of T.
template <typename T>
T readRaw(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A negative scale counts decimal places: 12345 units with scale -2 become Decimal(12345, 2).
// Otherwise plainType decides the width, and anything but LongLong is narrowed to int, so 64-bit
// columns must pass LongLong.
QVariant exactNumber(qint64 units, const ColumnInfo& column, QMetaType::Type plainType)
{
    if (column.scale < 0)
        return QVariant::fromValue(Decimal(units, -column.scale));
    if (plainType == QMetaType::LongLong)
        return QVariant(qlonglong(units));
    return QVariant(int(units));
}

} // namespace

RowLayout::RowLayout(std::vector<ColumnInfo> columns, unsigned bufferSize)
    : m_columns(std::move(columns)),
      m_bufferSize(bufferSize)
{}

// Two full passes, so a match on a display name wins even over an earlier column whose underlying
// field name matches.
int RowLayout::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].displayName().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void RowLayout::setContext(Database* database, Transaction* transaction)
{
    m_database = database;
    m_transaction = transaction;
}

void RowLayout::check(const char* buffer, int index) const
{
    if (!buffer || index < 0 || index >= columnCount())
        throw DatabaseError(QStringLiteral("Colonne %1 hors limites").arg(index));
}

bool RowLayout::isNull(const char* buffer, int index) const
{
    check(buffer, index);
    const ColumnInfo& info = m_columns[size_t(index)];
    // A column of type SQL_NULL counts as null whatever its indicator holds.
    return readRaw<short>(buffer + info.nullOffset) != 0 || info.sqlType == SQL_NULL;
}

// Gives a default BlobId for a null value or for a column that is neither BLOB nor array.
BlobId RowLayout::blobId(const char* buffer, int index) const
{
    check(buffer, index);
    const ColumnInfo& info = m_columns[size_t(index)];
    if (isNull(buffer, index) || (info.sqlType != SQL_BLOB && info.sqlType != SQL_ARRAY))
        return {};
    const ISC_QUAD quad = readRaw<ISC_QUAD>(buffer + info.offset);
    return BlobId{quint32(quad.gds_quad_high), quint32(quad.gds_quad_low)};
}

QVariant RowLayout::value(const char* buffer, int index) const
{
    check(buffer, index);
    const ColumnInfo& info = m_columns[size_t(index)];
    // Tested before any decoding, so the data bytes of a null column are never interpreted.
    if (readRaw<short>(buffer + info.nullOffset) != 0)
        return {};
    const char* data = buffer + info.offset;
    switch (info.sqlType) {
    case SQL_TEXT: return decodeText(data, info.length, info);
    case SQL_VARYING: {
        // A VARCHAR starts with a two-byte length, and its text follows. The length is capped at
        // the declared one so that decoding stays inside the column.
        const unsigned short length = readRaw<unsigned short>(data);
        return decodeText(data + sizeof(short), std::min<unsigned>(length, info.length), info);
    }
    case SQL_SHORT: return exactNumber(readRaw<short>(data), info, QMetaType::Int);
    case SQL_LONG: return exactNumber(readRaw<ISC_LONG>(data), info, QMetaType::Int);
    case SQL_INT64: return exactNumber(readRaw<ISC_INT64>(data), info, QMetaType::LongLong);
    case SQL_FLOAT: return QVariant(double(readRaw<float>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QVariant(readRaw<double>(data));
    case SQL_TYPE_DATE: return QVariant(fbtime::toDate(readRaw<ISC_DATE>(data)));
    case SQL_TYPE_TIME: return QVariant(fbtime::toTime(readRaw<ISC_TIME>(data)));
    case SQL_TIMESTAMP: {
        const ISC_TIMESTAMP stamp = readRaw<ISC_TIMESTAMP>(data);
        return QVariant(fbtime::toDateTime(stamp.timestamp_date, stamp.timestamp_time));
    }
    case SQL_BOOLEAN: return QVariant(readRaw<FB_BOOLEAN>(data) != 0);
    case SQL_BLOB: return readBlob(blobId(buffer, index), info);
    case SQL_ARRAY: return QVariant::fromValue(blobId(buffer, index));
    case SQL_NULL:
    default: return {};
    }
}

QVariant RowLayout::decodeText(const char* data, unsigned length, const ColumnInfo& column) const
{
    // Binary columns leave here first, because a character codec could alter their bytes.
    if (column.charSet == charsetOctets)
        return QVariant(QByteArray(data, int(length)));
    if (m_database)
        return QVariant(m_database->codec().decode(data, int(length)));
    return QVariant(QString::fromLatin1(data, int(length)));
}

QVariant RowLayout::readBlob(const BlobId& id, const ColumnInfo& column) const
{
    // The context is held in QPointers, which turn null when the object is destroyed, so this also
    // covers a database or transaction that is gone.
    if (!m_database || !m_transaction)
        return QVariant::fromValue(id);
    if (column.subType == isc_blob_text)
        return QVariant(Blob::readText(m_database, m_transaction, id));
    return QVariant(Blob::readAll(m_database, m_transaction, id));
}

} // namespace db
