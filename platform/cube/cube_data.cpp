#include "platform/cube/cube_data.h"

#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/text/number_format.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <algorithm>

namespace cube {

namespace {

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

QDate dateOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    return value.toDate();
}

QVariant partOf(const QVariant& value, DatePart part)
{
    if (value.isNull())
        return {};
    const QDate date = dateOf(value);
    if (!date.isValid())
        return {};
    switch (part) {
    case DatePart::Year: return date.year();
    case DatePart::Quarter: return (date.month() - 1) / 3 + 1;
    case DatePart::Month: return date.month();
    case DatePart::Day: return date.day();
    default: return {};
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

// A statement's column type as the values it gave show it.
ValueKind kindOfValues(const std::vector<QVariant>& values)
{
    for (const QVariant& value : values) {
        if (value.isNull())
            continue;
        if (value.metaType() == QMetaType::fromType<db::Decimal>())
            return ValueKind::Decimal;
        switch (value.metaType().id()) {
        case QMetaType::Short:
        case QMetaType::Int:
        case QMetaType::LongLong: return ValueKind::Integer;
        case QMetaType::Float:
        case QMetaType::Double: return ValueKind::Float;
        case QMetaType::QDate: return ValueKind::Date;
        case QMetaType::QTime: return ValueKind::Time;
        case QMetaType::QDateTime: return ValueKind::DateTime;
        case QMetaType::Bool: return ValueKind::Boolean;
        default: return ValueKind::Text;
        }
    }
    return ValueKind::Text;
}

qint64 unitsOf(const QVariant& value, const CubeField& field)
{
    if (field.kind == ValueKind::Decimal) {
        if (value.canConvert<db::Decimal>() && value.metaType() == QMetaType::fromType<db::Decimal>())
            return value.value<db::Decimal>().rescaled(field.scale).units();
        return db::Decimal::fromDouble(value.toDouble(), field.scale).units();
    }
    return value.toLongLong();
}

// Orders members in their type's order; the null member comes first.
class MemberOrder {
public:
    // collated: texts in the French collation; otherwise by their code points.
    explicit MemberOrder(const CubeField& field, bool collated = true) : m_field(field), m_collated(collated)
    {
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
        m_collator.setNumericMode(false);
    }
    bool operator()(const QVariant& left, const QVariant& right) const
    {
        if (left.isNull() || right.isNull())
            return left.isNull() && !right.isNull();
        switch (m_field.kind) {
        case ValueKind::Text: {
            if (!m_collated)
                return left.toString() < right.toString();
            const int order = m_collator.compare(left.toString(), right.toString());
            return order != 0 ? order < 0 : left.toString() < right.toString();
        }
        case ValueKind::Integer:
        case ValueKind::Decimal: return unitsOf(left, m_field) < unitsOf(right, m_field);
        case ValueKind::Float: return left.toDouble() < right.toDouble();
        case ValueKind::Date: return left.toDate() < right.toDate();
        case ValueKind::Time: return left.toTime() < right.toTime();
        case ValueKind::DateTime: return left.toDateTime() < right.toDateTime();
        case ValueKind::Boolean: return !left.toBool() && right.toBool();
        }
        return false;
    }
    bool same(const QVariant& left, const QVariant& right) const
    {
        return !(*this)(left, right) && !(*this)(right, left);
    }

private:
    const CubeField& m_field;
    bool m_collated;
    QCollator m_collator{QLocale(QLocale::French, QLocale::France)};
};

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

class CubeData::ReopenLink : public db::DataLink {
public:
    explicit ReopenLink(CubeData& cube) : m_cube(cube) {}
    void activeChanged() override
    {
        db::DataSet* dataSet = m_cube.m_source.dataSet();
        if (dataSet && dataSet->active() && m_cube.m_options.reloadOnReopen)
            m_cube.load(*dataSet);
    }

private:
    CubeData& m_cube;
};

CubeData::CubeData(QObject* parent) : QObject(parent) {}

CubeData::~CubeData()
{
    if (m_link)
        m_link->setDataSource(nullptr);
}

void CubeData::bind(db::DataSet* dataSet)
{
    if (!m_link)
        m_link = std::make_unique<ReopenLink>(*this);
    m_link->setDataSource(nullptr);
    m_source.setDataSet(dataSet);
    m_link->setDataSource(&m_source);
    if (dataSet && dataSet->active())
        load(*dataSet);
}

void CubeData::load(db::DataSet& dataSet)
{
    dataSet.fetchAll();
    m_fields.clear();
    m_columns.clear();
    readFields(dataSet);
    std::vector<int> sourceFields;
    for (const CubeField& field : m_fields)
        sourceFields.push_back(dataSet.findField(field.name)->index());
    readRows(dataSet, sourceFields);
    emit reloaded();
}

void CubeData::readFields(db::DataSet& dataSet)
{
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
        field.scale = field.kind == ValueKind::Decimal ? source->scale() : 0;
        m_fields.push_back(field);
        if (m_options.deriveDateParts && (field.kind == ValueKind::Date || field.kind == ValueKind::DateTime))
            dateFields.push_back(field);
    }
    for (const CubeField& field : dateFields)
        addDateParts(field);
    m_columns.resize(m_fields.size());
}

void CubeData::addDateParts(const CubeField& source)
{
    for (DatePart part : {DatePart::Year, DatePart::Quarter, DatePart::Month, DatePart::Day}) {
        CubeField field;
        field.key = source.name + datePartKeySuffix(part);
        field.name = source.name;
        field.caption = source.caption + QStringLiteral(" (") + partCaption(part) + QLatin1Char(')');
        field.kind = ValueKind::Integer;
        field.part = part;
        field.format = part == DatePart::Month ? DisplayFormat::MonthName : DisplayFormat::Integer;
        m_fields.push_back(field);
    }
}

void CubeData::readRows(db::DataSet& dataSet, const std::vector<int>& sourceFields)
{
    m_rowCount = dataSet.recordCount();
    const int current = dataSet.currentIndex();
    std::vector<int> columns; // dataset fields read, one per distinct source
    std::vector<int> sourceOfField;
    for (int field : sourceFields) {
        const auto found = std::find(columns.begin(), columns.end(), field);
        sourceOfField.push_back(int(found - columns.begin()));
        if (found == columns.end())
            columns.push_back(field);
    }
    std::vector<std::vector<QVariant>> values(columns.size());
    for (auto& column : values)
        column.reserve(size_t(m_rowCount));
    for (int row = 0; row < m_rowCount; ++row) {
        dataSet.setReadIndex(row);
        for (size_t column = 0; column < columns.size(); ++column)
            values[column].push_back(dataSet.field(columns[column])->value());
    }
    dataSet.setReadIndex(current);
    store(values, sourceOfField);
}

void CubeData::load(db::Statement& statement)
{
    m_fields.clear();
    m_columns.clear();
    const int columnCount = statement.columnCount();
    std::vector<std::vector<QVariant>> values{size_t(columnCount)};
    while (statement.fetch()) {
        for (int column = 0; column < columnCount; ++column)
            values[size_t(column)].push_back(statement.value(column));
    }
    m_rowCount = columnCount > 0 ? int(values[0].size()) : 0;
    std::vector<int> sourceOfField;
    std::vector<CubeField> dateFields;
    for (int column = 0; column < columnCount; ++column) {
        const db::ColumnInfo& info = statement.column(column);
        if (info.isBlob() && !info.isTextBlob())
            continue;
        CubeField field;
        field.name = info.displayName();
        field.key = field.name;
        field.caption = m_captions.value(field.name, field.name);
        field.kind = kindOfValues(values[size_t(column)]);
        field.format = formatOf(field.kind);
        if (field.isNumeric() && m_currencyFields.contains(field.name))
            field.format = DisplayFormat::Currency;
        field.scale = field.kind == ValueKind::Decimal ? -info.scale : 0;
        m_fields.push_back(field);
        sourceOfField.push_back(column);
        if (m_options.deriveDateParts && (field.kind == ValueKind::Date || field.kind == ValueKind::DateTime))
            dateFields.push_back(field);
    }
    for (const CubeField& field : dateFields) {
        addDateParts(field);
        for (int part = 0; part < 4; ++part)
            sourceOfField.push_back(sourceOfField[size_t(fieldIndex(field.key))]);
    }
    m_columns.resize(m_fields.size());
    store(values, sourceOfField);
    emit reloaded();
}

void CubeData::store(const std::vector<std::vector<QVariant>>& sourceValues, const std::vector<int>& sourceOfField)
{
    for (size_t index = 0; index < m_fields.size(); ++index) {
        const std::vector<QVariant>& source = sourceValues[size_t(sourceOfField[index])];
        if (m_fields[index].part == DatePart::None) {
            encode(index, source);
            keepNumbers(index, source);
            continue;
        }
        std::vector<QVariant> parts;
        parts.reserve(source.size());
        for (const QVariant& value : source)
            parts.push_back(partOf(value, m_fields[index].part));
        encode(index, parts);
    }
}

void CubeData::encode(size_t field, const std::vector<QVariant>& values)
{
    Column& column = m_columns[field];
    // Distinct values first in a cheap order, so that the collator only sorts the members.
    const MemberOrder cheap(m_fields[field], false);
    std::vector<QVariant> distinct = values;
    std::sort(distinct.begin(), distinct.end(), cheap);
    distinct.erase(std::unique(distinct.begin(), distinct.end(),
                               [&cheap](const QVariant& a, const QVariant& b) { return cheap.same(a, b); }),
                   distinct.end());
    std::vector<quint32> order(distinct.size());
    for (size_t index = 0; index < order.size(); ++index)
        order[index] = quint32(index);
    const MemberOrder collated(m_fields[field], true);
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return collated(distinct[a], distinct[b]); });
    std::vector<quint32> codeOfDistinct(distinct.size());
    column.members.clear();
    column.members.reserve(distinct.size());
    for (size_t code = 0; code < order.size(); ++code) {
        codeOfDistinct[order[code]] = quint32(code);
        column.members.push_back(distinct[order[code]]);
    }
    column.codes.clear();
    column.codes.reserve(values.size());
    for (const QVariant& value : values) {
        const auto found = std::lower_bound(distinct.begin(), distinct.end(), value, cheap);
        column.codes.push_back(codeOfDistinct[size_t(found - distinct.begin())]);
    }
}

void CubeData::keepNumbers(size_t field, const std::vector<QVariant>& values)
{
    const CubeField& description = m_fields[field];
    if (description.part != DatePart::None || !description.isNumeric())
        return;
    Column& column = m_columns[field];
    if (description.kind == ValueKind::Float) {
        column.doubles.reserve(values.size());
        for (const QVariant& value : values)
            column.doubles.push_back(value.toDouble());
        return;
    }
    column.units.reserve(values.size());
    for (const QVariant& value : values)
        column.units.push_back(value.isNull() ? 0 : unitsOf(value, description));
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
    const Column& column = m_columns[size_t(field)];
    const MemberOrder order(m_fields[size_t(field)]);
    const auto found = std::lower_bound(column.members.begin(), column.members.end(), value, order);
    if (found == column.members.end() || !order.same(*found, value))
        return -1;
    return int(found - column.members.begin());
}

bool CubeData::isNull(int field, int row) const
{
    return value(field, row).isNull();
}

double CubeData::number(int field, int row) const
{
    const Column& column = m_columns[size_t(field)];
    if (!column.doubles.empty())
        return column.doubles[size_t(row)];
    if (!column.units.empty()) {
        double value = double(column.units[size_t(row)]);
        for (int place = 0; place < m_fields[size_t(field)].scale; ++place)
            value /= 10;
        return value;
    }
    return value(field, row).toDouble();
}

qint64 CubeData::units(int field, int row) const
{
    const Column& column = m_columns[size_t(field)];
    if (!column.units.empty())
        return column.units[size_t(row)];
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

QString CubeData::formatValue(const CubeField& field, const QVariant& value) const
{
    if (value.isNull())
        return emptyMemberText();
    switch (field.format) {
    case DisplayFormat::Boolean: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case DisplayFormat::Date: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case DisplayFormat::Time: return value.toTime().toString(QStringLiteral("hh:mm"));
    case DisplayFormat::DateTime: return value.toDateTime().toString(QStringLiteral("hh:mm dd/MM/yyyy"));
    case DisplayFormat::MonthName: {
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
    qint64 bytes = 0;
    for (const Column& column : m_columns) {
        bytes += qint64(column.codes.capacity() * sizeof(quint32));
        bytes += qint64(column.units.capacity() * sizeof(qint64));
        bytes += qint64(column.doubles.capacity() * sizeof(double));
        bytes += qint64(column.members.capacity() * sizeof(QVariant));
        for (const QVariant& member : column.members) {
            if (member.metaType().id() == QMetaType::QString)
                bytes += member.toString().size() * qint64(sizeof(QChar));
        }
    }
    return bytes;
}

} // namespace cube
