/*
 * Gathers the source rows of a cross-tab and computes its grid with the cube engine. Rows arrive
 * one at a time through add, or from a whole dataset through addDataSet, which calls add for each
 * record. They are held in one flat layout: row fields, then column fields, then cell fields.
 * compute copies them into a temporary in-memory table, loads that into a cube, slices it by the
 * settings and rewrites the header texts. It leaves the gathered rows as they are, so more can be
 * added and the grid computed again.
 */
#include "platform/report/cross_tab_data.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/report/expression_value.h"
#include "platform/report/report_error.h"

namespace report {

namespace {

// Sum leaves the switch to share the final return, which also serves a value outside the
// enumeration.
cube::Aggregate aggregateOf(CrossTabFunction function)
{
    switch (function) {
    case CrossTabFunction::Count: return cube::Aggregate::Count;
    case CrossTabFunction::Minimum: return cube::Aggregate::Min;
    case CrossTabFunction::Maximum: return cube::Aggregate::Max;
    case CrossTabFunction::Average: return cube::Aggregate::Average;
    case CrossTabFunction::Sum: break;
    }
    return cube::Aggregate::Sum;
}

// The table's column type that holds every value of a column: numbers as
// doubles, dates as dates, anything else as text.
db::FieldType typeOf(const std::vector<QVariantList>& rows, int column)
{
    // Each flag stays true until a value contradicts it, and nulls are skipped. Values 1 and 2
    // give BigInt, 1 and 2.5 give Float, 1 and a date give String. A column with nothing but nulls
    // would leave all flags true, hence the separate test that makes it String.
    bool numbers = true;
    bool integers = true;
    bool dates = true;
    bool any = false;
    for (const QVariantList& row : rows) {
        const QVariant& value = row.at(column);
        if (value.isNull())
            continue;
        any = true;
        numbers = numbers && ExpressionValue::isNumber(value);
        integers = integers && (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong);
        dates = dates && (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime);
    }
    if (!any)
        return db::FieldType::String;
    if (numbers)
        return integers ? db::FieldType::BigInt : db::FieldType::Float;
    if (dates)
        return db::FieldType::DateTime;
    return db::FieldType::String;
}

// Converts a value to the type typeOf chose for its whole column, so that 3 in a column also
// holding 2.5 is stored as a double. Nulls stay null, and dates pass unchanged.
QVariant stored(const QVariant& value, db::FieldType type)
{
    if (value.isNull())
        return {};
    if (type == db::FieldType::Float)
        return ExpressionValue::toNumber(value);
    if (type == db::FieldType::BigInt)
        return value.toLongLong();
    if (type == db::FieldType::String)
        return value.toString();
    return value;
}

// Named by position and not after the source field, so a field used both as a row and as a cell
// gets two distinct columns.
QString columnName(int column)
{
    return QStringLiteral("F%1").arg(column);
}

// Header texts as the report writes values (a year as "2024"), a null member empty.
void setHeaderTexts(std::vector<cube::HeaderLine>& lines, const cube::CubeData& data, const std::vector<int>& fields)
{
    // A line holds one member code per level, outermost field first, matching the order of the
    // field indexes. Total lines keep the text the engine gave them.
    for (cube::HeaderLine& line : lines) {
        if (line.kind == cube::HeaderLine::Kind::Total)
            continue;
        for (size_t level = 0; level < line.codes.size() && level < fields.size(); ++level) {
            const QVariant value = data.memberValue(fields[level], line.codes[level]);
            if (int(level) < line.texts.size())
                line.texts[int(level)] = value.isNull() ? QString() : ExpressionValue::toText(value);
        }
    }
}

} // namespace

CrossTabData::CrossTabData(const CrossTabSettings& settings) : m_settings(settings) {}

CrossTabData::~CrossTabData() = default;

// Refuses the row before storing anything once the limit is reached. Otherwise it brings each
// group to its number of fields: missing values become null and surplus ones are dropped. Each
// stored row therefore has the same width, which compute relies on when it reads by column number.
void CrossTabData::add(const QVariantList& rows, const QVariantList& columns, const QVariantList& cells)
{
    if (int(m_rows.size()) >= maximumRows)
        throw ReportError(QStringLiteral("Tableau croisé : plus de %1 lignes").arg(maximumRows));
    QVariantList values;
    auto take = [&values](const QVariantList& given, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            values << (i < given.size() ? given.at(i) : QVariant());
    };
    take(rows, m_settings.rowFields.size());
    take(columns, m_settings.columnFields.size());
    take(cells, m_settings.cellFields.size());
    m_rows.push_back(std::move(values));
}

void CrossTabData::addDataSet(db::DataSet& dataSet)
{
    if (!dataSet.active())
        dataSet.open();
    auto fieldsOf = [&dataSet](const QStringList& names) {
        std::vector<db::Field*> fields;
        for (const QString& name : names) {
            db::Field* field = dataSet.findField(name);
            if (!field)
                throw ReportError(QStringLiteral("Champ \"%1\" inconnu dans \"%2\"").arg(name, dataSet.objectName()));
            fields.push_back(field);
        }
        return fields;
    };
    // Names are resolved before the cursor moves, so an unknown field raises its error with no
    // position to restore and no row added.
    const auto rowFields = fieldsOf(m_settings.rowFields);
    const auto columnFields = fieldsOf(m_settings.columnFields);
    const auto cellFields = fieldsOf(m_settings.cellFields);
    auto valuesOf = [](const std::vector<db::Field*>& fields) {
        QVariantList values;
        for (db::Field* field : fields)
            values << ExpressionValue::normalise(field->value());
        // The field objects are looked up once and read again at each record, as their value
        // follows the dataset's current row.
        return values;
    };
    const db::Bookmark position = dataSet.bookmark();
    dataSet.disableControls();
    try {
        // add may throw at the row limit, so both exits put the cursor back and re-enable the
        // controls. Rows added before the failure stay in the list.
        for (dataSet.first(); !dataSet.eof(); dataSet.next())
            add(valuesOf(rowFields), valuesOf(columnFields), valuesOf(cellFields));
    } catch (...) {
        dataSet.gotoBookmark(position);
        dataSet.enableControls();
        throw;
    }
    dataSet.gotoBookmark(position);
    dataSet.enableControls();
}

cube::SliceResult CrossTabData::compute() const
{
    const int rowCount = int(m_settings.rowFields.size());
    const int columnCount = int(m_settings.columnFields.size());
    const int cellCount = int(m_settings.cellFields.size());
    // Columns are numbered across the three groups. With two row fields, one column field and two
    // cells, the width is 5: rows are F0 and F1, the column is F2, cells are F3 and F4.
    const int width = rowCount + columnCount + cellCount;
    db::MemTable table;
    std::vector<db::FieldType> types;
    // Types need a first pass over all the rows, because the columns must be defined before the
    // table is opened and filled.
    for (int column = 0; column < width; ++column) {
        types.push_back(typeOf(m_rows, column));
        table.addField(columnName(column), types.back());
    }
    table.open();
    for (const QVariantList& row : m_rows) {
        table.append();
        for (int column = 0; column < width; ++column)
            table.field(column)->setValue(stored(row.at(column), types[size_t(column)]));
        table.post();
    }

    cube::CubeData data;
    data.setOptions({/*deriveDateParts=*/false, /*loadAllFields=*/true, /*reloadOnReopen=*/false});
    data.load(table);
    cube::Slice slice(data);
    QStringList rowKeys, columnKeys;
    std::vector<int> rowFieldIndexes, columnFieldIndexes;
    for (int i = 0; i < rowCount; ++i) {
        rowKeys << columnName(i);
        rowFieldIndexes.push_back(data.fieldIndex(rowKeys.last()));
    }
    for (int i = 0; i < columnCount; ++i) {
        columnKeys << columnName(rowCount + i);
        columnFieldIndexes.push_back(data.fieldIndex(columnKeys.last()));
    }
    std::vector<cube::Measure> measures;
    for (int i = 0; i < cellCount; ++i) {
        // A cell without a function of its own is summed.
        const CrossTabFunction function =
            size_t(i) < m_settings.cellFunctions.size() ? m_settings.cellFunctions[size_t(i)] : CrossTabFunction::Sum;
        measures.push_back({columnName(rowCount + columnCount + i), aggregateOf(function)});
    }
    slice.beginUpdate();
    slice.setFields(cube::Axis::Rows, rowKeys);
    slice.setFields(cube::Axis::Columns, columnKeys);
    slice.setMeasures(measures);
    // One setting per axis governs both its grand total and its subtotals.
    slice.setTotals(cube::Axis::Rows, m_settings.showRowTotal);
    slice.setSubtotals(cube::Axis::Rows, m_settings.showRowTotal);
    slice.setTotals(cube::Axis::Columns, m_settings.showColumnTotal);
    slice.setSubtotals(cube::Axis::Columns, m_settings.showColumnTotal);
    // The engine sorts an axis one way: its first field's order stands for the axis.
    cube::AxisSort rowSort;
    // An empty list means ascending order.
    rowSort.descending = !m_settings.rowSortDescending.empty() && m_settings.rowSortDescending.front();
    cube::AxisSort columnSort;
    columnSort.descending = !m_settings.columnSortDescending.empty() && m_settings.columnSortDescending.front();
    slice.setSort(cube::Axis::Rows, rowSort);
    slice.setSort(cube::Axis::Columns, columnSort);
    slice.endUpdate();

    cube::SliceResult result = slice.result();
    // The codes in the header lines refer to members of this local cube, so they are turned into
    // text here, before it is destroyed.
    setHeaderTexts(result.rows, data, rowFieldIndexes);
    setHeaderTexts(result.columns, data, columnFieldIndexes);
    return result;
}

} // namespace report
