#include "core/framework/UListExportTable.h"

#include "platform/db/dataset.h"
#include "platform/job/progress.h"

namespace {

bool isNumber(db::FieldType type)
{
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Float:
    case db::FieldType::Decimal: return true;
    default: return false;
    }
}

// The dataset's read row is moved over the rows and must come back to the
// current one whatever happens, or the grid would show another row's values.
class ReadIndexRestorer {
public:
    explicit ReadIndexRestorer(db::DataSet& rows) : m_rows(rows) {}
    ~ReadIndexRestorer() { m_rows.setReadIndex(m_rows.currentIndex()); }

private:
    db::DataSet& m_rows;
};

} // namespace

TListExportCell TListExportTable::cellOf(const db::Field& field)
{
    const QVariant value = field.value();
    if (value.isNull())
        return {field.displayText(), {}};
    switch (field.dataType()) {
    case db::FieldType::Date: return {value.toDate().toString(DateFormat), value.toDate()};
    case db::FieldType::Time: return {value.toTime().toString(TimeFormat), {}};
    case db::FieldType::DateTime: return {value.toDateTime().toString(DateTimeFormat), value.toDateTime()};
    case db::FieldType::Boolean: return {value.toBool() ? TrueText : FalseText, {}};
    default: break;
    }
    const QString text = field.displayText();
    // A number shown in a form of its own (a display format, a text handler)
    // keeps that form; the spreadsheet would show the bare number instead.
    if (isNumber(field.dataType()) && field.displayFormat().isEmpty() && !field.onGetText)
        return {text, field.asDouble()};
    return {text, {}};
}

TListExportTable TListExportTable::read(db::DataSet& rows, const QString& caption, job::Progress* progress)
{
    TListExportTable table;
    table.caption = caption;
    table.exportedAt = QDateTime::currentDateTime();
    if (progress)
        progress->setText(QStringLiteral("En cours..."));
    rows.fetchAll();
    QList<const db::Field*> fields;
    for (const db::Field* field : rows.fields()) {
        if (!field->visible())
            continue;
        fields.append(field);
        table.columns.append({field->displayLabel(), field->alignment(), field->dataType(), field->scale()});
    }
    const int count = rows.recordCount();
    table.rows.reserve(count);
    ReadIndexRestorer restorer(rows);
    for (int row = 0; row < count; ++row) {
        if (progress) {
            progress->checkCancelled();
            progress->setProgress(row, count);
        }
        rows.setReadIndex(row);
        QVector<TListExportCell> cells;
        cells.reserve(fields.size());
        for (const db::Field* field : fields)
            cells.append(cellOf(*field));
        table.rows.append(std::move(cells));
    }
    return table;
}

QStringList TListExportTable::titles() const
{
    QStringList result;
    for (const TListExportColumn& column : columns)
        result.append(column.title);
    return result;
}

QStringList TListExportTable::texts(int row) const
{
    QStringList result;
    for (const TListExportCell& cell : rows.at(row))
        result.append(cell.text);
    return result;
}

QString TListExportTable::footerLine() const
{
    return QStringLiteral("Exporté le ") + exportedAt.toString(DateFormat) + QStringLiteral(" à ")
        + exportedAt.toString(TimeFormat);
}
