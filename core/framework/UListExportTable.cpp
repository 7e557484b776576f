#include "core/framework/UListExportTable.h"

#include "platform/db/dataset.h"
#include "platform/db/dataset_format.h"
#include "platform/db/decimal.h"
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

// A decimal's value as the nearest double, without the detour through its
// text that Decimal::toDouble takes: units and the power of ten are exact
// doubles up to 2^53 and 10^22, and one division rounds correctly.
double numberOf(const QVariant& value)
{
    if (value.typeId() != qMetaTypeId<db::Decimal>())
        return value.toDouble();
    const db::Decimal decimal = value.value<db::Decimal>();
    constexpr qint64 exactUnits = qint64(1) << 53;
    if (decimal.units() <= -exactUnits || decimal.units() >= exactUnits || decimal.scale() > 22)
        return decimal.toDouble();
    double power = 1;
    for (int i = 0; i < decimal.scale(); ++i)
        power *= 10;
    return double(decimal.units()) / power;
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
    return cellOf(field, showsPlainValue(field));
}

// A value shown in a form of its own (a display format, a text handler)
// keeps that form, and the spreadsheet its text; the others are made from
// the value read once, which a long list's export feels.
bool TListExportTable::showsPlainValue(const db::Field& field)
{
    return field.displayFormat().isEmpty() && !field.onGetText;
}

TListExportCell TListExportTable::cellOf(const db::Field& field, bool plain)
{
    const QVariant value = field.value();
    if (value.isNull())
        return {field.displayText(), {}};
    switch (field.dataType()) {
    case db::FieldType::Date: return {dateText(value.toDate()), value.toDate()};
    case db::FieldType::Time: return {timeText(value.toTime()), {}};
    case db::FieldType::DateTime: {
        const QDateTime moment = value.toDateTime();
        return {dateText(moment.date()) + u' ' + timeText(moment.time()), moment};
    }
    case db::FieldType::Boolean: return {value.toBool() ? TrueText : FalseText, {}};
    default: break;
    }
    if (plain && isNumber(field.dataType()))
        return {db::ValueFormatter::plainNumber(value), numberOf(value)};
    if (plain && (field.dataType() == db::FieldType::String || field.dataType() == db::FieldType::FixedChar))
        return {value.toString(), {}};
    return {field.displayText(), {}};
}

// By hand: QDate::toString with a format is several times slower, and a list
// holds many dates.
QString TListExportTable::dateText(const QDate& date)
{
    if (!date.isValid())
        return {};
    QString text(10, u'/');
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = QChar(u'0' + value % 10);
    };
    put(0, date.day(), 2);
    put(3, date.month(), 2);
    put(6, date.year(), 4);
    return text;
}

QString TListExportTable::timeText(const QTime& time)
{
    if (!time.isValid())
        return {};
    QString text(5, u':');
    text[0] = QChar(u'0' + time.hour() / 10);
    text[1] = QChar(u'0' + time.hour() % 10);
    text[3] = QChar(u'0' + time.minute() / 10);
    text[4] = QChar(u'0' + time.minute() % 10);
    return text;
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
    QList<bool> plain;
    for (const db::Field* field : rows.fields()) {
        if (!field->visible())
            continue;
        fields.append(field);
        plain.append(showsPlainValue(*field));
        table.columns.append({field->displayLabel(), field->alignment(), field->dataType(), field->scale()});
    }
    const int count = rows.recordCount();
    table.rows.reserve(count);
    ReadIndexRestorer restorer(rows);
    for (int row = 0; row < count; ++row) {
        beforeRow(progress, row, count);
        rows.setReadIndex(row);
        QVector<TListExportCell> cells;
        cells.reserve(fields.size());
        for (qsizetype column = 0; column < fields.size(); ++column)
            cells.append(cellOf(*fields[column], plain[column]));
        table.rows.append(std::move(cells));
    }
    return table;
}

void TListExportTable::beforeRow(job::Progress* progress, int row, int count)
{
    if (!progress)
        return;
    progress->checkCancelled();
    constexpr int rowsPerTelling = 200;
    if (row % rowsPerTelling == 0)
        progress->setProgress(row, count);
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
    return QStringLiteral("Exporté le ") + dateText(exportedAt.date()) + QStringLiteral(" à ")
        + timeText(exportedAt.time());
}
