#pragma once
// The list export's spreadsheet: one sheet named after the list, the column
// titles in bold on the first row, then one row per list row. Numbers and
// dates are written as numbers and dates in the list's forms; everything else
// as text, never as a formula, so that a value from the data is never
// evaluated. Columns are 20 characters wide; printed pages carry their number.

#include "core/framework/UListExportTable.h"
#include "platform/xlsx/cell_format.h"

#include <QString>
#include <QVector>

namespace xlsx {
class Sheet;
}

namespace job {
class Progress;
}

class TListExportXlsx {
public:
    static constexpr double columnWidth = 20;
    static inline const QString pageFooter = QStringLiteral("&P");

    // Raises xlsx::XlsxError when the file cannot be written; progress may be null.
    static void write(const TListExportTable& table, const QString& path, job::Progress* progress);

    // The typed cells, shared by every writer of a list's spreadsheet: one
    // format per column (alignment, the number or date form), and a cell
    // written as a number, a date or a text by the value it kept.
    static QVector<xlsx::CellFormat> columnFormats(const QVector<TListExportColumn>& columns);
    static void writeCell(xlsx::Sheet& sheet, int row, int column, const TListExportCell& cell,
                          const xlsx::CellFormat& format);
};
