#pragma once
// Decodes values from a raw output row of a statement. Built once from the output
// metadata, it lets a dataset keep each row as one byte copy and decode a field
// only when it is read. BLOB values are read on the layout's attachment and
// transaction (those of the statement that built it).

#include "platform/db/blob_id.h"
#include "platform/db/column_info.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QPointer>
#include <QVariant>

#include <vector>

namespace db {

class RowLayout {
public:
    RowLayout() = default;
    RowLayout(std::vector<ColumnInfo> columns, unsigned bufferSize);

    int columnCount() const { return int(m_columns.size()); }
    const ColumnInfo& column(int index) const { return m_columns.at(size_t(index)); }
    const std::vector<ColumnInfo>& columns() const { return m_columns; }
    unsigned bufferSize() const { return m_bufferSize; }
    // First column whose alias (else field name) matches, without case; -1 when none.
    int indexOf(const QString& name) const;

    bool isNull(const char* buffer, int index) const;
    // Null QVariant for NULL; otherwise SMALLINT/INTEGER int, BIGINT qlonglong,
    // NUMERIC/DECIMAL with a scale Decimal, FLOAT/DOUBLE double, DATE QDate, TIME
    // QTime, TIMESTAMP QDateTime (local time), BOOLEAN bool, CHAR/VARCHAR QString
    // (QByteArray for OCTETS columns), text BLOB QString, other BLOB QByteArray
    // (a BlobId when the layout has no transaction). CHAR values keep the
    // trailing blanks Firebird pads them with: callers trim where they need to.
    QVariant value(const char* buffer, int index) const;
    BlobId blobId(const char* buffer, int index) const;

    // Where value() reads BLOBs and which character set decodes text.
    void setContext(Database* database, Transaction* transaction);
    Database* database() const { return m_database; }
    Transaction* transaction() const { return m_transaction; }

private:
    void check(const char* buffer, int index) const; // raises for a bad index or no buffer
    QVariant decodeText(const char* data, unsigned length, const ColumnInfo& column) const;
    QVariant readBlob(const BlobId& id, const ColumnInfo& column) const;

    std::vector<ColumnInfo> m_columns;
    unsigned m_bufferSize = 0;
    QPointer<Database> m_database;
    QPointer<Transaction> m_transaction;
};

} // namespace db
