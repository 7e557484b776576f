#pragma once
// The workbook of the Excel export dialog: the visible columns of a list in
// their order, the titles on the first row, each list row as typed cells,
// and for each grouping field a band "<label> : <value>" whenever its value,
// or an outer group's value, changes. Group bands sit at their depth in the
// sheet's outline and the list rows one level below the innermost, so that
// the spreadsheet folds the groups. The rows are read once, on the list's
// thread, into plain values; the writing then works from that copy alone, in
// constant memory, row after row: a band is not a merged range but its text
// in the first cell and its format on every cell of the row.

#include "core/framework/UListExportTable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace job {
class Progress;
}

struct TExportXlsOptions {
    QString sheetName;
    bool autoWidth = true; // widths fitted to the longest text shown
    bool autoFilter = true;
    bool greyTitles = true; // titles and bands in bold white on blue
};

class TExportXlsRows {
public:
    TListExportTable table; // the visible fields
    QStringList groupLabels; // the display labels of the grouping fields, outermost first
    QVector<QStringList> groupTexts; // per row, the grouping fields' texts
    // Per visible column, the display format of a number field that has one
    // (its cells then keep their number, shown in that format); empty otherwise.
    QStringList numberFormats;

    // Fetches every row; the dataset's current row is left where it was.
    // progress may be null; a cancel stops between rows.
    static TExportXlsRows read(db::DataSet& rows, const QList<const db::Field*>& groupFields, job::Progress* progress);

    // The bands a row opens: from the outermost level whose value (or an
    // outer one's) changed; groupCount() when it opens none.
    int firstChangedLevel(int row) const;
    int groupCount() const { return int(groupLabels.size()); }
    // Titles, bands and list rows: the sheet's rows.
    qint64 sheetRowCount() const;
};

class TExportXlsWorkbook {
public:
    static inline const QString FontName = QStringLiteral("Tahoma");
    static constexpr double FontSize = 10;
    static constexpr int TitleBackground = 0x88AEE4; // RGB(136, 174, 228)
    static constexpr int TitleColour = 0xFFFFFF;
    static constexpr double DefaultWidth = 15;
    static constexpr double MaximumWidth = 255;

    static QString bandText(const QString& label, const QString& value);

    // Raises xlsx::XlsxError when the file cannot be written, and
    // job::Cancelled on a cancel, leaving no file; progress may be null.
    static void write(const TExportXlsRows& rows, const TExportXlsOptions& options, const QString& path,
                      job::Progress* progress);
};
