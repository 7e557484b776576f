#pragma once
// One sheet of a workbook: cells written one at a time as numbers, texts or
// dates (never a formula, so that a text from the data is never evaluated),
// column widths, merged ranges, outline levels and the automatic filter. A text longer than a cell holds is cut at
// the spreadsheet's limit. Rows and columns count from 0.

#include "platform/xlsx/cell_format.h"

#include <QDate>
#include <QDateTime>
#include <QString>

struct lxw_worksheet;

namespace xlsx {

class Workbook;

class Sheet {
public:
    static constexpr int maximumTextLength = 32767;
    static constexpr int maximumRows = 1048576;
    static constexpr int maximumColumns = 16384;

    // Each raises XlsxError outside the sheet's bounds.
    void writeNumber(int row, int column, double value, const CellFormat& format = {});
    void writeText(int row, int column, const QString& text, const CellFormat& format = {});
    // Without a number format, a date shows as "dd/mm/yyyy" and a moment as "dd/mm/yyyy hh:mm".
    void writeDate(int row, int column, const QDate& date, const CellFormat& format = {});
    void writeDateTime(int row, int column, const QDateTime& moment, const CellFormat& format = {});
    void writeBlank(int row, int column, const CellFormat& format);
    // Width in characters of the default font.
    void setColumnWidth(int column, double width);
    // The row's outline level (0 to 7, 0 outside any group); in constant-memory
    // mode, before the row's first cell.
    void setRowOutlineLevel(int row, int level);
    // The filter buttons on the first row of the range, which holds the titles.
    void setAutoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // The printed pages' footer in the spreadsheet's codes ("&P" the page number).
    void setFooter(const QString& footer);
    // The text stands in the first cell; the others take the format.
    void mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
                    const CellFormat& format = {});

    // The text as a cell takes it: cut at the limit, never inside a character.
    static QString cellText(const QString& text);
    static constexpr int maximumOutlineLevel = 7;

private:
    friend class Workbook;
    Sheet(Workbook& workbook, lxw_worksheet* sheet) : m_workbook(workbook), m_sheet(sheet) {}

    void check(int result, int row, int column) const;

    Workbook& m_workbook;
    lxw_worksheet* m_sheet;
};

} // namespace xlsx
