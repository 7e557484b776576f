#pragma once
// The pivot grid as it is shown, written to a spreadsheet: the corner with
// the row fields' captions and the column headers in bold, headers spanning
// several lines as merged cells, subtotals and totals in bold, and numbers as
// typed cells in their measure's display format. Taken from the grid on the
// GUI thread as plain data, written from any thread.

#include "platform/cube/slice_result.h"
#include "platform/cube/widgets/grid_geometry.h"
#include "platform/cube/widgets/grid_options.h"

#include <QString>
#include <QStringList>

namespace job {
class Progress;
}
namespace xlsx {
class Sheet;
}

namespace cube {

class PivotGrid;

class GridExport {
public:
    static constexpr int rowsPerStep = 256;

    explicit GridExport(const PivotGrid& grid);

    // Writes the workbook to the path (a temporary one: the caller puts it in
    // place); raises xlsx::XlsxError, or job::Cancelled between two steps.
    void write(const QString& path, job::Progress* progress) const;

    int sheetRowCount() const { return m_geometry.columnHeaderLevels() + m_geometry.dataRowCount(); }

private:
    void writeCorner(xlsx::Sheet& sheet) const;
    void writeHeaders(xlsx::Sheet& sheet) const;
    void writeCells(xlsx::Sheet& sheet, job::Progress* progress) const;

    SliceResult m_result;
    GridGeometry m_geometry;
    GridOptions m_options;
    QStringList m_rowFieldCaptions;
    QStringList m_numberFormats; // per measure
    QString m_sheetName;
};

} // namespace cube
