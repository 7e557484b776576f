/*
 * Copies a list into plain values and lays that copy out as one worksheet. read() walks the
 * dataset once and fills the cells, the column formats and the texts of the grouping fields;
 * write() needs nothing from the dataset afterwards. write() and sheetRowCount() both rely on
 * firstChangedLevel() to tell which bands a row opens, so the count and the sheet agree. The lists
 * in TExportXlsRows run in parallel: table.columns with numberFormats, and table.rows with
 * groupTexts when there are groups.
 */
#include "modules/analysis/ExportXlsWorkbook.h"

#include "core/framework/UListExportXlsx.h"
#include "platform/db/dataset.h"
#include "platform/db/decimal.h"
#include "platform/db/field.h"
#include "platform/job/progress.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"

#include <algorithm>

namespace {

// The dataset's read row is moved over the rows and must come back to the
// current one whatever happens, or the grid would show another row's values.
class ReadIndexRestorer {
public:
    explicit ReadIndexRestorer(db::DataSet& rows) : m_rows(rows) {}
    ~ReadIndexRestorer() { m_rows.setReadIndex(m_rows.currentIndex()); }

private:
    db::DataSet& m_rows;
};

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

// A number shown in a display format of its own: its text as the list shows
// it, and its value, so that the sheet gets a number in that format.
TListExportCell formattedNumber(const db::Field& field)
{
    TListExportCell cell = TListExportTable::cellOf(field);
    const QVariant value = field.value();
    if (value.isNull())
        return cell;
    if (value.typeId() == qMetaTypeId<db::Decimal>())
        cell.value = value.value<db::Decimal>().toDouble();
    else
        cell.value = value.toDouble();
    return cell;
}

xlsx::CellFormat inTheSheetsFont(xlsx::CellFormat format)
{
    format.fontName = TExportXlsWorkbook::FontName;
    format.fontSize = TExportXlsWorkbook::FontSize;
    return format;
}

xlsx::CellFormat titleFormat(bool grey)
{
    xlsx::CellFormat format = inTheSheetsFont({});
    // The white text is set together with its background, as on its own it would vanish on a white
    // sheet.
    if (grey) {
        format.bold = true;
        format.fontColour = TExportXlsWorkbook::TitleColour;
        format.background = TExportXlsWorkbook::TitleBackground;
    }
    return format;
}

// Widths in characters of the longest text each column shows, grown as the rows are written.
class ColumnWidths {
public:
    explicit ColumnWidths(int columns) : m_longest(size_t(columns), 0) {}
    void take(int column, const QString& text)
    {
        m_longest[size_t(column)] = std::max(m_longest[size_t(column)], text.size());
    }
    double width(int column) const
    {
        // A little room for the filter's button and the margins.
        return std::min(TExportXlsWorkbook::MaximumWidth, double(m_longest[size_t(column)]) + 3);
    }

private:
    std::vector<qsizetype> m_longest;
};

} // namespace

TExportXlsRows TExportXlsRows::read(db::DataSet& rows, const QList<const db::Field*>& groupFields,
                                    job::Progress* progress)
{
    TExportXlsRows result;
    result.table.caption = rows.objectName();
    result.table.exportedAt = QDateTime::currentDateTime();
    rows.fetchAll();
    QList<const db::Field*> fields;
    QList<bool> formatted;
    for (const db::Field* field : rows.fields()) {
        if (!field->visible())
            continue;
        fields.append(field);
        result.table.columns.append({field->displayLabel(), field->alignment(), field->dataType(), field->scale()});
        // A text handler decides the text alone: such a column stays as the list shows it.
        const bool ownFormat = isNumber(field->dataType()) && !field->displayFormat().isEmpty() && !field->onGetText;
        formatted.append(ownFormat);
        // One entry per visible column, empty ones included, so that write() can use the same
        // column index here.
        result.numberFormats.append(ownFormat ? field->displayFormat() : QString());
    }
    for (const db::Field* field : groupFields)
        result.groupLabels.append(field->displayLabel());
    const int count = rows.recordCount();
    result.table.rows.reserve(count);
    if (!groupFields.isEmpty())
        result.groupTexts.reserve(count);
    ReadIndexRestorer restorer(rows);
    for (int row = 0; row < count; ++row) {
        TListExportTable::beforeRow(progress, row, count);
        rows.setReadIndex(row);
        QVector<TListExportCell> cells;
        cells.reserve(fields.size());
        for (qsizetype column = 0; column < fields.size(); ++column)
            cells.append(formatted[column] ? formattedNumber(*fields[column])
                                           : TListExportTable::cellOf(*fields[column]));
        result.table.rows.append(std::move(cells));
        if (groupFields.isEmpty())
            continue;
        QStringList texts;
        texts.reserve(groupFields.size());
        for (const db::Field* field : groupFields)
            texts.append(TListExportTable::cellOf(*field).text);
        result.groupTexts.append(std::move(texts));
    }
    return result;
}

// Compares the group texts with those of the row just before, outermost level first. With groups
// region and town, going from North, Lille to North, Lens gives 1, to South, Lille gives 0, and an
// identical row gives 2. Row 0 has no predecessor and opens each level. As no earlier row is
// looked at, a list not sorted by its groups repeats a band when its value comes back.
int TExportXlsRows::firstChangedLevel(int row) const
{
    if (groupLabels.isEmpty())
        return 0;
    if (row == 0)
        return 0;
    const QStringList& current = groupTexts.at(row);
    const QStringList& previous = groupTexts.at(row - 1);
    for (int level = 0; level < groupCount(); ++level)
        if (current.at(level) != previous.at(level))
            return level;
    return groupCount();
}

qint64 TExportXlsRows::sheetRowCount() const
{
    // The 1 is the title row. Three rows in two groups whose first changed levels are 0, 1 and 2
    // give 1 + 3 + (2 + 1 + 0) = 7; without groups groupTexts is empty and adds nothing.
    qint64 count = 1 + table.rows.size();
    for (int row = 0; row < groupTexts.size(); ++row)
        count += groupCount() - firstChangedLevel(row);
    return count;
}

QString TExportXlsWorkbook::bandText(const QString& label, const QString& value)
{
    return label + QStringLiteral(" : ") + value;
}

void TExportXlsWorkbook::write(const TExportXlsRows& rows, const TExportXlsOptions& options, const QString& path,
                               job::Progress* progress)
{
    const QVector<TListExportColumn>& columns = rows.table.columns;
    const int columnCount = int(columns.size());
    xlsx::Workbook workbook(path, xlsx::Workbook::Memory::Constant);
    xlsx::Sheet& sheet = workbook.addSheet(options.sheetName);
    const xlsx::CellFormat titles = titleFormat(options.greyTitles);
    const xlsx::CellFormat bands = titleFormat(options.greyTitles);
    QVector<xlsx::CellFormat> formats = TListExportXlsx::columnFormats(columns);
    for (int column = 0; column < formats.size(); ++column) {
        formats[column] = inTheSheetsFont(formats[column]);
        // value() gives an empty string past the end of the list, so rows built without number
        // formats keep the formats of their columns.
        if (!rows.numberFormats.value(column).isEmpty())
            formats[column].numberFormat = rows.numberFormats[column];
    }
    ColumnWidths widths(columnCount);
    for (int column = 0; column < columnCount; ++column) {
        sheet.writeText(0, column, columns[column].title, titles);
        widths.take(column, columns[column].title);
    }
    // The outline holds eight levels; deeper groups share the last one.
    const auto level = [](int depth) { return std::min(depth, xlsx::Sheet::maximumOutlineLevel); };
    const int groups = rows.groupCount();
    const int count = int(rows.table.rows.size());
    int sheetRow = 1;
    for (int row = 0; row < count; ++row) {
        TListExportTable::beforeRow(progress, row, count);
        if (groups > 0) {
            // Both counters advance: if sheetRow is 5 and level 0 of two groups changed, the bands
            // go to rows 5 and 6 and sheetRow is left at 7 for the list row.
            for (int depth = rows.firstChangedLevel(row); depth < groups; ++depth, ++sheetRow) {
                sheet.setRowOutlineLevel(sheetRow, level(depth));
                sheet.writeText(sheetRow, 0, bandText(rows.groupLabels.at(depth), rows.groupTexts.at(row).at(depth)),
                                bands);
                for (int column = 1; column < columnCount; ++column)
                    sheet.writeBlank(sheetRow, column, bands);
            }
            sheet.setRowOutlineLevel(sheetRow, level(groups));
        }
        const QVector<TListExportCell>& cells = rows.table.rows[row];
        for (int column = 0; column < columnCount; ++column) {
            TListExportXlsx::writeCell(sheet, sheetRow, column, cells[column], formats[column]);
            // Band texts are not measured, so a long band does not widen the first column.
            if (options.autoWidth)
                widths.take(column, xlsx::Sheet::cellText(cells[column].text));
        }
        ++sheetRow;
    }
    // No beforeRow() call follows the last row, so a cancel made during it is picked up here,
    // before the file is finished.
    if (progress)
        progress->checkCancelled();
    // Widths come last because the longest texts are known once the rows are written.
    for (int column = 0; column < columnCount; ++column)
        sheet.setColumnWidth(column, options.autoWidth ? widths.width(column) : DefaultWidth);
    // sheetRow is now one past the last row written: after the titles and three list rows it is 4,
    // and the filter covers rows 0 to 3.
    if (options.autoFilter && columnCount > 0)
        sheet.setAutoFilter(0, 0, sheetRow - 1, columnCount - 1);
    workbook.close();
}
