/*
 * Presents an open dataset as export rows: columns gives the facts of its fields, and next moves
 * the dataset's own position, from which value reads.
 */
#include "admintool/transfer/dataset_cursor.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace wyn {

QList<ExportColumn> DataSetCursor::columns() const
{
    QList<ExportColumn> columns;
    for (int index = 0; index < m_dataSet.fieldCount(); ++index) {
        const db::Field* field = m_dataSet.field(index);
        const db::FieldType type = field->dataType();
        columns.append({field->fieldName(), type == db::FieldType::Memo || type == db::FieldType::Blob,
                        type == db::FieldType::String || type == db::FieldType::FixedChar});
    }
    return columns;
}

bool DataSetCursor::next()
{
    // The first call goes to the first row instead of past it, so a caller can loop on next alone;
    // an empty dataset ends at once.
    if (!m_started) {
        m_started = true;
        m_dataSet.first();
    } else {
        m_dataSet.next();
    }
    return !m_dataSet.eof();
}

QVariant DataSetCursor::value(int column) const
{
    return m_dataSet.field(column)->value();
}

} // namespace wyn
