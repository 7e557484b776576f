#include "admintool/transfer/raw_row_reader.h"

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
    column.nullOffset = unsigned(data.size() + 1) & ~1u;
    QByteArray buffer = data;
    buffer.resize(column.nullOffset + 2, '\0');
    db::RowLayout layout({column}, unsigned(buffer.size()));
    layout.setContext(statement.database(), statement.transaction());
    return layout.value(buffer.constData(), 0);
}

} // namespace

bool RawRowReader::readBytes(qint64 count, QByteArray& bytes)
{
    bytes = m_device.read(count);
    return bytes.size() == count;
}

bool RawRowReader::readRecord(const db::Statement& statement, QVariantList& values)
{
    values.clear();
    for (int index = 0; index < statement.paramCount(); ++index) {
        const db::ColumnInfo& parameter = statement.paramInfo(index);
        QByteArray data;
        QVariant value;
        if (parameter.isBlob()) {
            QByteArray count;
            if (!readBytes(4, count) || !readBytes(qFromLittleEndian<quint32>(count.constData()), data))
                return false;
            if (!data.isEmpty())
                value = data;
        } else {
            const qint64 length =
                parameter.sqlType == RawRowWriter::kSqlVarying ? parameter.length + 2 : parameter.length;
            if (!readBytes(length, data))
                return false;
        }
        QByteArray indicator;
        if (!readBytes(kIndicatorBytes, indicator))
            return false;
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
