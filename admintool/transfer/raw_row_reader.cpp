/*
 * Walks a file that has no markers: where a value ends follows from the parameter descriptions and
 * the length in front of each BLOB. readRecord therefore consumes each column's bytes and
 * indicator in full, NULL or not, as one wrong size would shift all that follows. Fixed-size
 * values go through decodedValue, while BLOB bytes are taken as they are. fillParams sets the
 * parameters only after the whole record has been read.
 */
#include "admintool/transfer/raw_row_reader.h"

#include "admintool/common/wyn_error.h"
#include "admintool/transfer/raw_row_writer.h"
#include "platform/db/row_layout.h"
#include "platform/db/statement.h"

#include <QIODevice>
#include <QtEndian>

namespace wyn {

namespace {

constexpr int kIndicatorBytes = 4;

// Decodes one column's bytes through a one-column row layout, so that the
// layer's own value rules apply (scales, dates, character sets).
QVariant decodedValue(const db::Statement& statement, const db::ColumnInfo& parameter, const QByteArray& data)
{
    db::ColumnInfo column = parameter;
    column.offset = 0;
    // Rounds the data size up to an even offset for the 16-bit indicator: 7 bytes give 8, and 8
    // stay 8.
    column.nullOffset = unsigned(data.size() + 1) & ~1u;
    QByteArray buffer = data;
    // The zero fill also sets the indicator to not null, which holds because NULL columns are not
    // decoded.
    buffer.resize(column.nullOffset + 2, '\0');
    db::RowLayout layout({column}, unsigned(buffer.size()));
    layout.setContext(statement.database(), statement.transaction());
    return layout.value(buffer.constData(), 0);
}

} // namespace

void RawRowReader::readBytes(qint64 count, QByteArray& bytes)
{
    // A length read from a damaged file must not become an allocation of gigabytes.
    if (count > m_device.bytesAvailable())
        throw WynError(QStringLiteral("the file ends inside this record (truncated or damaged file)"));
    bytes = m_device.read(count);
    if (bytes.size() != count)
        throw WynError(QStringLiteral("the file ends inside this record (truncated or damaged file)"));
}

bool RawRowReader::readRecord(const db::Statement& statement, QVariantList& values)
{
    values.clear();
    // The file may end only here, between two records.
    if (m_device.atEnd())
        return false;
    for (int index = 0; index < statement.paramCount(); ++index) {
        const db::ColumnInfo& parameter = statement.paramInfo(index);
        QByteArray data;
        QVariant value;
        if (parameter.isBlob()) {
            QByteArray count;
            readBytes(4, count);
            readBytes(qFromLittleEndian<quint32>(count.constData()), data);
            if (!data.isEmpty())
                value = data;
        } else {
            // A VARCHAR of declared length 10 takes 12 bytes: the 16-bit length and the full
            // buffer, however short the text.
            const qint64 length =
                parameter.sqlType == RawRowWriter::kSqlVarying ? parameter.length + 2 : parameter.length;
            readBytes(length, data);
        }
        QByteArray indicator;
        readBytes(kIndicatorBytes, indicator);
        // Only the first two of the four bytes are tested, and a value other than 0 means NULL.
        const bool isNull = qFromLittleEndian<qint16>(indicator.constData()) != 0;
        if (!parameter.isBlob() && !isNull)
            value = decodedValue(statement, parameter, data);
        values.append(isNull ? QVariant() : value);
    }
    return true;
}

bool RawRowReader::fillParams(db::Statement& statement)
{
    QVariantList values;
    if (!readRecord(statement, values))
        return false;
    for (int index = 0; index < values.size(); ++index)
        statement.setParam(index, values.at(index));
    return true;
}

} // namespace wyn
