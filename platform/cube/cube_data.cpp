/*
 * Fills a column store from a dataset, an executed statement or a ready-made store, then answers
 * questions on its members, rows and texts. The first two ways describe the fields, send the
 * values to a ColumnBuilder per source field, finish the builders into columns and derive the date
 * parts from the finished date columns; a ready-made store is taken as it is. m_fields and
 * m_columns run in parallel, so one field index serves both. Each load ends by emitting reloaded.
 * A bound dataset loads again through ReopenLink when it reopens, if the options ask for it.
 */
#include "platform/cube/cube_data.h"

#include "platform/cube/column_builder.h"
#include "platform/cube/member_key.h"
#include "platform/cube/raw_column_reader.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/row_layout.h"
#include "platform/db/statement.h"
#include "platform/text/number_format.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace cube {

namespace {

// Types not listed become Text, so their members are held and sorted as strings.
ValueKind kindOf(db::FieldType type)
{
    switch (type) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt: return ValueKind::Integer;
    case db::FieldType::Float: return ValueKind::Float;
    case db::FieldType::Decimal: return ValueKind::Decimal;
    case db::FieldType::Date: return ValueKind::Date;
    case db::FieldType::Time: return ValueKind::Time;
    case db::FieldType::DateTime: return ValueKind::DateTime;
    case db::FieldType::Boolean: return ValueKind::Boolean;
    default: return ValueKind::Text;
    }
}

DisplayFormat formatOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Integer: return DisplayFormat::Integer;
    case ValueKind::Float:
    case ValueKind::Decimal: return DisplayFormat::Number;
    case ValueKind::Date: return DisplayFormat::Date;
    case ValueKind::Time: return DisplayFormat::Time;
    case ValueKind::DateTime: return DisplayFormat::DateTime;
    case ValueKind::Boolean: return DisplayFormat::Boolean;
    default: return DisplayFormat::Plain;
    }
}

int partNumber(const QDate& date, DatePart part)
{
    switch (part) {
    case DatePart::Year: return date.year();
    // Integer division groups the months by three: May gives (5 - 1) / 3 + 1 = 2.
    case DatePart::Quarter: return (date.month() - 1) / 3 + 1;
    case DatePart::Month: return date.month();
    default: return date.day();
    }
}

QString partCaption(DatePart part)
{
    switch (part) {
    case DatePart::Year: return QStringLiteral("Année");
    case DatePart::Quarter: return QStringLiteral("Trimestre");
    case DatePart::Month: return QStringLiteral("Mois");
    default: return QStringLiteral("Jour");
    }
}

} // namespace

QString datePartKeySuffix(DatePart part)
{
    switch (part) {
    case DatePart::Year: return QStringLiteral(":year");
    case DatePart::Quarter: return QStringLiteral(":quarter");
    case DatePart::Month: return QStringLiteral(":month");
    case DatePart::Day: return QStringLiteral(":day");
    default: return {};
    }
}

// Reloads when the bound dataset opens again. The link also changes state when
// it is attached or detached (binding, loading a store, destroying the cube):
// those are no reopening, and a reload then would read the whole dataset for
// nothing, or into a cube being destroyed.
class CubeData::ReopenLink : public db::DataLink {
public:
    explicit ReopenLink(CubeData& cube) : m_cube(cube) {}
    void attach(db::DataSource* source)
    {
        m_attaching = true;
        try {
            setDataSource(source);
        } catch (...) {
            // Cleared on failure too, or later reopenings would be ignored.
            m_attaching = false;
            throw;
        }
        m_attaching = false;
    }
    void activeChanged() override
    {
        if (m_attaching || !active() || !m_cube.m_options.reloadOnReopen)
            return;
        db::DataSet* dataSet = m_cube.m_source.dataSet();
        if (dataSet && dataSet->active())
            m_cube.load(*dataSet);
    }

private:
    CubeData& m_cube;
    bool m_attaching = false;
};

CubeData::CubeData(QObject* parent) : QObject(parent) {}

CubeData::~CubeData()
{
    if (m_link)
        m_link->attach(nullptr);
}

void CubeData::bind(db::DataSet* dataSet)
{
    if (!m_link)
        m_link = std::make_unique<ReopenLink>(*this);
    // Detached before the dataset changes, so that setDataSet cannot reach the link outside
    // attach's guard and start a load of its own. Attaching again starts none either, which is why
    // an open dataset is loaded explicitly below. With a null dataset the rows already loaded
    // stay.
    m_link->attach(nullptr);
    m_source.setDataSet(dataSet);
    m_link->attach(&m_source);
    if (dataSet && dataSet->active())
        load(*dataSet);
}

void CubeData::load(db::DataSet& dataSet)
{
    // Comes first because readRows takes recordCount as the number of rows to read.
    dataSet.fetchAll();
    m_fields.clear();
    m_columns.clear();
    readFields(dataSet);
    readRows(dataSet);
    deriveDateParts();
    emit reloaded();
}

CubeStore CubeData::store() const
{
    return CubeStore{m_fields, m_columns, m_rowCount};
}

void CubeData::load(CubeStore store)
{
    // Both the link and the dataset are let go, so no reopening can overwrite the store. Date
    // parts are not derived here: a store that has them carries them as columns of their own.
    if (m_link)
        m_link->attach(nullptr);
    m_source.setDataSet(nullptr);
    m_fields = std::move(store.fields);
    m_columns = std::move(store.columns);
    m_rowCount = store.rowCount;
    emit reloaded();
}

void CubeData::readFields(db::DataSet& dataSet)
{
    // Copies, not references into m_fields: addDateParts appends to m_fields while reading its
    // source, and a reallocation would leave such a reference dangling.
    std::vector<CubeField> dateFields;
    for (db::Field* source : dataSet.fields()) {
        if (!m_options.loadAllFields && !source->visible())
            continue;
        if (source->dataType() == db::FieldType::Blob)
            continue;
        CubeField field;
        field.key = source->fieldName();
        field.name = source->fieldName();
        field.caption = m_captions.value(field.name, source->displayLabel());
        field.kind = kindOf(source->dataType());
        field.format = formatOf(field.kind);
        if (field.isNumeric() && m_currencyFields.contains(field.name))
            field.format = DisplayFormat::Currency;
        // Only a Decimal carries a scale; number and formatUnits place the decimal point by it, so
        // the other kinds need 0.
        field.scale = field.kind == ValueKind::Decimal ? source->scale() : 0;
        m_fields.push_back(field);
        if (m_options.deriveDateParts && (field.kind == ValueKind::Date || field.kind == ValueKind::DateTime))
            dateFields.push_back(field);
    }
    // The parts go after all source fields, and the columns are then sized to match, so each field
    // has a column slot before any is assigned.
    for (const CubeField& field : dateFields)
        addDateParts(field);
    m_columns.resize(m_fields.size());
}

void CubeData::addDateParts(const CubeField& source)
{
    for (DatePart part : {DatePart::Year, DatePart::Quarter, DatePart::Month, DatePart::Day}) {
        CubeField field;
        // A field ORDERED gets keys such as ORDERED:year, while name stays ORDERED, which is how
        // deriveDateParts finds the source column.
        field.key = source.name + datePartKeySuffix(part);
        field.name = source.name;
        field.caption = source.caption + QStringLiteral(" (") + partCaption(part) + QLatin1Char(')');
        field.kind = ValueKind::Integer;
        field.part = part;
        field.format = part == DatePart::Month ? DisplayFormat::MonthName : DisplayFormat::Integer;
        m_fields.push_back(field);
    }
}

void CubeData::readRows(db::DataSet& dataSet)
{
    m_rowCount = dataSet.recordCount();
    // setReadIndex moves the dataset's reading position, so the present one is kept and put back
    // after the loop.
    const int current = dataSet.currentIndex();
    std::vector<db::Field*> sources;
    std::vector<ColumnBuilder> builders;
    std::vector<size_t> fieldsRead;
    for (size_t index = 0; index < m_fields.size(); ++index) {
        // Date parts are not read from the dataset; deriveDateParts fills their slots later.
        // fieldsRead remembers which field each builder belongs to, so skipping one does not shift
        // the others.
        if (m_fields[index].part != DatePart::None)
            continue;
        sources.push_back(dataSet.findField(m_fields[index].name));
        builders.emplace_back(m_fields[index], size_t(m_rowCount));
        fieldsRead.push_back(index);
    }
    for (int row = 0; row < m_rowCount; ++row) {
        dataSet.setReadIndex(row);
        for (size_t column = 0; column < sources.size(); ++column)
            builders[column].addValue(sources[column]->value());
    }
    dataSet.setReadIndex(current);
    for (size_t column = 0; column < builders.size(); ++column)
        m_columns[fieldsRead[column]] = builders[column].finish();
}

// Reads raw row buffers instead of boxed values. Readers, builders and the first entries of
// m_fields share one index, which holds because a skipped blob adds to none of them and the date
// parts are appended only after the source fields.
void CubeData::load(db::Statement& statement)
{
    m_fields.clear();
    m_columns.clear();
    const db::RowLayout& layout = statement.rowLayout();
    std::vector<RawColumnReader> readers;
    std::vector<CubeField> dateFields;
    for (int column = 0; column < layout.columnCount(); ++column) {
        const db::ColumnInfo& info = layout.column(column);
        if (info.isBlob() && !info.isTextBlob())
            continue;
        const RawColumnReader& reader = readers.emplace_back(layout, column, statement.database());
        CubeField field;
        field.name = info.displayName();
        field.key = field.name;
        field.caption = m_captions.value(field.name, field.name);
        field.kind = reader.kind();
        field.format = formatOf(field.kind);
        if (field.isNumeric() && m_currencyFields.contains(field.name))
            field.format = DisplayFormat::Currency;
        field.scale = field.kind == ValueKind::Decimal ? reader.scale() : 0;
        m_fields.push_back(field);
        if (m_options.deriveDateParts && (field.kind == ValueKind::Date || field.kind == ValueKind::DateTime))
            dateFields.push_back(field);
    }
    std::vector<ColumnBuilder> builders;
    for (size_t index = 0; index < readers.size(); ++index) {
        builders.emplace_back(m_fields[index]);
        builders.back().setWideIntegers(readers[index].wideIntegers());
    }
    m_rowCount = 0;
    while (statement.fetch()) {
        const char* buffer = statement.rowBuffer();
        for (size_t column = 0; column < readers.size(); ++column)
            readers[column].read(buffer, builders[column]);
        ++m_rowCount;
    }
    for (const CubeField& field : dateFields)
        addDateParts(field);
    m_columns.resize(m_fields.size());
    for (size_t column = 0; column < readers.size(); ++column) {
        const RawColumnReader& reader = readers[column];
        // Text bytes gathered during the fetch are decoded here, by the reader of the same column.
        m_columns[column] = builders[column].finish([&reader](std::string_view bytes) { return reader.decode(bytes); });
    }
    deriveDateParts();
    emit reloaded();
}

void CubeData::deriveDateParts()
{
    // Runs after the source columns are finished. The lookup by name works because a source
    // field's key equals its name, while a part's key has a suffix.
    for (size_t index = 0; index < m_fields.size(); ++index) {
        if (m_fields[index].part != DatePart::None)
            m_columns[index] = datePartColumn(m_fields[index], fieldIndex(m_fields[index].name));
    }
}

// A part is computed once per date member, then each row takes the part of its member.
CubeColumn CubeData::datePartColumn(const CubeField& part, int sourceField) const
{
    const CubeColumn& source = m_columns[size_t(sourceField)];
    const CubeField& sourceDescription = m_fields[size_t(sourceField)];
    // The builder sees one row per date member, not per data row, so finish returns codes that map
    // a source code to a part code. For a year part over the members 2023-01-05, 2023-07-01 and
    // 2024-02-01 those codes are 0, 0, 1.
    ColumnBuilder builder(part, source.memberCount());
    for (size_t code = 0; code < source.memberCount(); ++code) {
        // The null member has no date to read; it and an invalid date both become the part's null.
        const QDate date = source.isNullCode(quint32(code)) ? QDate() : dateOfKey(sourceDescription, source.keys[code]);
        if (date.isValid())
            builder.addKey(partNumber(date, part.part));
        else
            builder.addNull();
    }
    CubeColumn column = builder.finish();
    // Each row goes through both maps: source code 1 in the example above takes part code 0. The
    // result then replaces the per-member codes, while the part's members stay.
    std::vector<quint32> codes(static_cast<size_t>(m_rowCount));
    for (size_t row = 0; row < codes.size(); ++row)
        codes[row] = column.codes.at(source.codes.at(row));
    column.codes.assign(codes, column.memberCount());
    return column;
}

int CubeData::fieldIndex(const QString& key) const
{
    for (size_t index = 0; index < m_fields.size(); ++index) {
        if (m_fields[index].key.compare(key, Qt::CaseInsensitive) == 0)
            return int(index);
    }
    return -1;
}

std::vector<int> CubeData::fieldsByCaption() const
{
    std::vector<int> order(m_fields.size());
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = int(index);
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    // Stable, so fields with equal captions keep their loading order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return collator.compare(m_fields[size_t(a)].caption, m_fields[size_t(b)].caption) < 0;
    });
    return order;
}

QString CubeData::memberText(int field, int code) const
{
    return formatValue(m_fields[size_t(field)], memberValue(field, code));
}

int CubeData::codeOf(int field, const QVariant& value) const
{
    return m_columns[size_t(field)].codeOf(m_fields[size_t(field)], value);
}

double CubeData::number(int field, int row) const
{
    const CubeField& description = m_fields[size_t(field)];
    const CubeColumn& column = m_columns[size_t(field)];
    // A null row has code 0 and reads whatever slot 0 holds, so a caller must ask isNull to tell
    // it from a value.
    const size_t code = column.codes.at(size_t(row));
    if (description.kind == ValueKind::Float)
        return column.doubles[code];
    if (description.kind == ValueKind::Integer || description.kind == ValueKind::Decimal) {
        // The key is the number without its point: 12345 at scale 2 is divided twice, to 1234.5
        // and then 123.45.
        double value = double(column.keys[code]);
        for (int place = 0; place < description.scale; ++place)
            value /= 10;
        return value;
    }
    return value(field, row).toDouble();
}

qint64 CubeData::units(int field, int row) const
{
    const CubeField& description = m_fields[size_t(field)];
    if (description.kind == ValueKind::Integer || description.kind == ValueKind::Decimal)
        return m_columns[size_t(field)].keys[m_columns[size_t(field)].codes.at(size_t(row))];
    return value(field, row).toLongLong();
}

QString CubeData::formatNumber(const CubeField& field, double value) const
{
    const text::NumberFormat format(m_decimalSeparator, QLatin1Char(' '));
    switch (field.format) {
    case DisplayFormat::Currency: return format.formatNumber(value, 2) + QStringLiteral(" €");
    case DisplayFormat::Number: return format.formatNumber(value, 2);
    case DisplayFormat::Integer: return QString::number(qint64(value));
    default: return format.formatNumber(value, 2);
    }
}

QString CubeData::formatUnits(const CubeField& field, qint64 units) const
{
    if (field.format == DisplayFormat::Integer && field.scale == 0)
        return QString::number(units);
    if (field.format != DisplayFormat::Number && field.format != DisplayFormat::Currency
        && field.format != DisplayFormat::Integer)
        return formatNumber(field, double(units)); // not a number format: as formatNumber does
    // Two decimals (none for an integer format), rounded half away from zero.
    const int decimals = field.format == DisplayFormat::Integer ? 0 : 2;
    // Negating in unsigned arithmetic also works for the lowest qint64, which has no positive
    // counterpart. The 128 bits leave room for the multiplications by ten.
    unsigned __int128 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    int scale = field.scale;
    for (; scale < decimals; ++scale)
        magnitude *= 10;
    if (scale > decimals) {
        unsigned __int128 divisor = 1;
        for (; scale > decimals; --scale)
            divisor *= 10;
        // Half the divisor is added before dividing: at scale 4, 12350 gives (12350 + 50) / 100 =
        // 124, shown as 1.24. Working on the magnitude makes -12350 round the same way, to -1.24.
        magnitude = (magnitude + divisor / 2) / divisor;
    }
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    // Ensures a digit before the separator: 5 at scale 2 is padded to 005 and prints as 0.05.
    if (digits.size() <= decimals)
        digits.prepend(QString(decimals + 1 - digits.size(), QLatin1Char('0')));
    const qsizetype integerLength = digits.size() - decimals;
    QString text;
    text.reserve(digits.size() + digits.size() / 3 + 4);
    // No minus before a value that rounds to zero: -4 at scale 3 leaves 000 and prints as 0.00.
    if (units < 0 && digits.count(QLatin1Char('0')) != digits.size())
        text += QLatin1Char('-');
    for (qsizetype index = 0; index < integerLength; ++index) {
        // The distance to the end of the integer part decides: in 1234 the space falls at index 1,
        // where three digits remain.
        if (index > 0 && (integerLength - index) % 3 == 0)
            text += QLatin1Char(' ');
        text += digits[index];
    }
    if (decimals > 0)
        text += m_decimalSeparator + digits.mid(integerLength);
    if (field.format == DisplayFormat::Currency)
        text += QStringLiteral(" €");
    return text;
}

QString CubeData::formatValue(const CubeField& field, const QVariant& value) const
{
    // A null is caught first; converted, it would show as a real 0 for a number.
    if (value.isNull())
        return emptyMemberText();
    switch (field.format) {
    case DisplayFormat::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case DisplayFormat::Date: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case DisplayFormat::Time: return value.toTime().toString(QStringLiteral("hh:mm"));
    case DisplayFormat::DateTime: return value.toDateTime().toString(QStringLiteral("hh:mm dd/MM/yyyy"));
    case DisplayFormat::MonthName: {
        // Month 3 becomes "03 mars"; the leading zero keeps the texts in calendar order when
        // sorted as strings.
        const int month = value.toInt();
        return QStringLiteral("%1 %2")
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(QLocale(QLocale::French, QLocale::France).monthName(month, QLocale::LongFormat));
    }
    case DisplayFormat::Integer: return QString::number(value.toLongLong());
    case DisplayFormat::Number:
    case DisplayFormat::Currency: return formatNumber(field, value.toDouble());
    default: return value.toString();
    }
}

qint64 CubeData::memoryBytes() const
{
    // Counts the columns alone; the field descriptions and the captions are left out.
    qint64 bytes = 0;
    for (const CubeColumn& column : m_columns)
        bytes += column.memoryBytes();
    return bytes;
}

} // namespace cube
