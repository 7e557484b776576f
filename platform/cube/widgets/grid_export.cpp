/*
 * Copies what a pivot grid shows into a spreadsheet laid out the same way. The constructor takes
 * the result, geometry and options by value, with the captions and number formats worked out from
 * the grid, so write() uses its own members and does not go back to the grid. write() sets the
 * column widths, then fills three areas that do not overlap: the corner, the headers of both axes
 * and the data cells. The two header level counts are the offsets between them: data cell (0, 0)
 * lands at row columnHeaderLevels and column rowHeaderLevels.
 */
#include "platform/cube/widgets/grid_export.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/job/progress.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"

namespace cube {

namespace {

constexpr int kHeaderBackground = 0xE8E8E8;
constexpr int kTotalBackground = 0xF2F2F2;
constexpr double kPixelsPerCharacter = 7.0;

// A count is a whole number whatever its field holds, so it is settled before the field's own
// format is looked up. An unknown field is handled as Plain, which gives an empty format string.
QString numberFormat(const CubeData& data, const Measure& measure)
{
    if (measure.aggregate == Aggregate::Count)
        return QStringLiteral("#,##0");
    const int field = data.fieldIndex(measure.field);
    const DisplayFormat format = field >= 0 ? data.field(field).format : DisplayFormat::Plain;
    switch (format) {
    case DisplayFormat::Integer:
        // The average of whole numbers may have a fraction: 3 and 4 give 3.50, which the integer
        // format would show as 4.
        return measure.aggregate == Aggregate::Average ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
    case DisplayFormat::Currency: return QStringLiteral("#,##0.00 \"€\"");
    case DisplayFormat::Number: return QStringLiteral("#,##0.00");
    default: return {};
    }
}

xlsx::CellFormat headerFormat()
{
    xlsx::CellFormat format;
    format.bold = true;
    format.border = true;
    format.background = kHeaderBackground;
    format.vertical = xlsx::VerticalAlignment::Top;
    return format;
}

bool isTotal(HeaderCell::Kind kind)
{
    return kind == HeaderCell::Kind::Subtotal || kind == HeaderCell::Kind::Total;
}

// The merge takes its last row and column as included, hence the - 1: 2 rows from row 0 end at row
// 1. A single cell is written as plain text, without a merge.
void writeSpanning(xlsx::Sheet& sheet, int row, int column, int rows, int columns, const QString& text,
                   const xlsx::CellFormat& format)
{
    if (rows > 1 || columns > 1)
        sheet.mergeRange(row, column, row + rows - 1, column + columns - 1, text, format);
    else
        sheet.writeText(row, column, text, format);
}

} // namespace

// Captions follow the order of the row fields and formats that of the measures, so they are later
// found by level and by measure index. A field the data does not know is captioned by its key.
GridExport::GridExport(const PivotGrid& grid)
    : m_result(grid.slice().result()),
      m_geometry(grid.geometry()),
      m_options(grid.options())
{
    const CubeData& data = grid.data();
    for (const QString& key : grid.slice().fields(Axis::Rows)) {
        const int field = data.fieldIndex(key);
        m_rowFieldCaptions << (field >= 0 ? data.field(field).caption : key);
    }
    for (const Measure& measure : grid.slice().measures())
        m_numberFormats << numberFormat(data, measure);
    m_sheetName = m_result.measureCaptions.isEmpty() ? QStringLiteral("Analyse") : m_result.measureCaptions.first();
}

void GridExport::write(const QString& path, job::Progress* progress) const
{
    xlsx::Workbook workbook(path);
    xlsx::Sheet& sheet = workbook.addSheet(m_sheetName);
    // Widths go from screen pixels to characters: 100 pixels give about 14.3.
    for (int level = 0; level < m_geometry.rowHeaderLevels(); ++level)
        sheet.setColumnWidth(level, m_geometry.levelWidth(level) / kPixelsPerCharacter);
    for (int column = 0; column < m_geometry.dataColumnCount(); ++column)
        sheet.setColumnWidth(m_geometry.rowHeaderLevels() + column,
                             m_geometry.columnWidth(column) / kPixelsPerCharacter);
    writeCorner(sheet);
    writeHeaders(sheet);
    writeCells(sheet, progress);
    // The last check for cancellation, before the workbook is closed.
    if (progress) {
        progress->checkCancelled();
        progress->setText(QStringLiteral("Enregistrement du classeur"));
    }
    workbook.close();
}

void GridExport::writeCorner(xlsx::Sheet& sheet) const
{
    const int levels = m_geometry.columnHeaderLevels();
    // With several measures in rows, the geometry has a level with no row field behind it; value()
    // then gives an empty caption.
    for (int level = 0; level < m_geometry.rowHeaderLevels(); ++level)
        writeSpanning(sheet, 0, level, levels, 1, m_rowFieldCaptions.value(level), headerFormat());
}

void GridExport::writeHeaders(xlsx::Sheet& sheet) const
{
    const int rowLevels = m_geometry.rowHeaderLevels();
    const int columnLevels = m_geometry.columnHeaderLevels();
    for (const std::vector<HeaderCell>& level : m_geometry.columnHeaders()) {
        for (const HeaderCell& cell : level) {
            // Cut at the last header level, so that a merge cannot run down into the data rows.
            const int levels = std::min(cell.levelSpan, columnLevels - cell.level);
            writeSpanning(sheet, cell.level, rowLevels + cell.first, levels, cell.span, cell.text, headerFormat());
        }
    }
    for (const std::vector<HeaderCell>& level : m_geometry.rowHeaders()) {
        for (const HeaderCell& cell : level) {
            const int levels = std::min(cell.levelSpan, rowLevels - cell.level);
            xlsx::CellFormat format = headerFormat();
            format.bold = isTotal(cell.kind);
            // Data lines run down the sheet here and levels across, so span and levels change
            // places compared with the column headers.
            writeSpanning(sheet, columnLevels + cell.first, cell.level, cell.span, levels, cell.text, format);
        }
    }
}

void GridExport::writeCells(xlsx::Sheet& sheet, job::Progress* progress) const
{
    const int rowLevels = m_geometry.rowHeaderLevels();
    const int columnLevels = m_geometry.columnHeaderLevels();
    const int rows = m_geometry.dataRowCount();
    // Without measures the geometry still has one data line per slice line, each with measure 0,
    // so this leaves before such a cell is looked up.
    if (m_result.measureCount() == 0)
        return;
    for (int row = 0; row < rows; ++row) {
        // Done at rows 0, 256, 512 and so on, to keep the cost out of the other rows.
        if (progress && row % rowsPerStep == 0) {
            progress->checkCancelled();
            progress->setProgress(row, rows);
        }
        const GridGeometry::DataLine& rowLine = m_geometry.dataRow(row);
        const bool totalRow = m_result.rows[size_t(rowLine.line)].kind != HeaderLine::Kind::Member;
        for (int column = 0; column < m_geometry.dataColumnCount(); ++column) {
            const GridGeometry::DataLine& columnLine = m_geometry.dataColumn(column);
            const int measure = m_options.measuresInRows ? rowLine.measure : columnLine.measure;
            const SliceCell& cell = m_result.cell(rowLine.line, columnLine.line, measure);
            xlsx::CellFormat format;
            format.border = true;
            format.numberFormat = m_numberFormats.value(measure);
            // A total on either axis is enough: a member row is highlighted too where it crosses a
            // total column.
            if (totalRow || m_result.columns[size_t(columnLine.line)].kind != HeaderLine::Kind::Member) {
                format.bold = true;
                format.background = kTotalBackground;
            }
            const int sheetRow = columnLevels + row;
            const int sheetColumn = rowLevels + column;
            // Null is tested before zero, so an empty cell gets the empty text even when zeros are
            // hidden. A hidden zero is still written as a blank, which keeps its border and
            // background.
            if (cell.value.isNull())
                sheet.writeText(sheetRow, sheetColumn, m_options.emptyText, format);
            else if (!m_options.showZeros && cell.value.toDouble() == 0)
                sheet.writeBlank(sheetRow, sheetColumn, format);
            else
                sheet.writeNumber(sheetRow, sheetColumn, cell.value.toDouble(), format);
        }
    }
    if (progress)
        progress->setProgress(rows, rows);
}

} // namespace cube
