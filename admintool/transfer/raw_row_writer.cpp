/*
 * Copies the statement's current row column by column to the device, taking fixed-size values
 * straight from the row buffer and reading BLOB contents through their id.
 */
#include "admintool/transfer/raw_row_writer.h"

#include "admintool/common/wyn_error.h"
#include "platform/db/blob.h"
#include "platform/db/statement.h"

#include <QIODevice>
#include <QtEndian>

namespace wyn {

namespace {

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

QByteArray nullIndicator(bool isNull)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint16>(isNull ? qint16(-1) : qint16(0), bytes.data());
    return bytes;
}

} // namespace

void RawRowWriter::writeRow(const db::Statement& statement)
{
    const char* buffer = statement.rowBuffer();
    const db::RowLayout& layout = statement.rowLayout();
    for (int index = 0; index < statement.columnCount(); ++index) {
        const db::ColumnInfo& column = statement.column(index);
        const bool isNull = layout.isNull(buffer, index);
        if (column.isBlob()) {
            QByteArray content;
            if (!isNull)
                content = db::Blob::readAll(layout.database(), layout.transaction(), layout.blobId(buffer, index));
            // A BLOB holding abc gives the bytes 03 00 00 00 61 62 63, then four zero bytes as the
            // indicator.
            write(littleEndian32(quint32(content.size())) + content);
        } else {
            // Written at full length for NULL too, since the reader finds the next column by size
            // alone.
            const unsigned length = column.sqlType == kSqlVarying ? column.length + 2 : column.length;
            write(QByteArray(buffer + column.offset, qsizetype(length)));
        }
        write(nullIndicator(isNull));
    }
}

void RawRowWriter::write(const QByteArray& bytes)
{
    // A short write counts as a failure, as it would leave a record cut in the middle.
    if (m_device.write(bytes) != bytes.size())
        throw WynError(m_device.errorString());
}

} // namespace wyn
