/*
 * Passes each cell to libxlsxwriter with a format handle obtained from the workbook, and turns a
 * failing result code into an XlsxError through check. Texts are first cut by cellText and encoded
 * as UTF-8; dates become an lxw_datetime through moment, with a display format added if the caller
 * gave none. An empty text or an invalid date falls back to writeBlank, so the cell keeps its look
 * without a value.
 */
#include "platform/xlsx/sheet.h"

#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xlsx_error.h"

#include <xlsxwriter.h>

namespace xlsx {

namespace {

lxw_datetime moment(const QDate& date, const QTime& time)
{
    lxw_datetime value{};
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    value.hour = time.hour();
    value.min = time.minute();
    // lxw_datetime has no field for milliseconds, so they join the seconds: 30 s and 250 ms give
    // 30.25.
    value.sec = time.second() + time.msec() / 1000.0;
    return value;
}

CellFormat withNumberFormat(CellFormat format, const char* numberFormat)
{
    // format is a copy, so the caller's description is unchanged; a number format already given
    // wins.
    if (format.numberFormat.isEmpty())
        format.numberFormat = QString::fromLatin1(numberFormat);
    return format;
}

} // namespace

QString Sheet::cellText(const QString& text)
{
    if (text.size() <= maximumTextLength)
        return text;
    qsizetype length = maximumTextLength;
    // The limit counts UTF-16 units. If the unit at index 32766 is the first half of a pair, its
    // second half would fall beyond the cut, so both go and 32766 units remain.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

void Sheet::check(int result, int row, int column) const
{
    if (result != LXW_NO_ERROR)
        throw XlsxError("cell " + std::to_string(row) + ", " + std::to_string(column) + ": "
                        + lxw_strerror(lxw_error(result)));
}

void Sheet::writeNumber(int row, int column, double value, const CellFormat& format)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, m_workbook.format(format)), row,
          column);
}

void Sheet::writeText(int row, int column, const QString& text, const CellFormat& format)
{
    if (text.isEmpty()) {
        writeBlank(row, column, format);
        return;
    }
    const QByteArray bytes = cellText(text).toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(),
                                 m_workbook.format(format)),
          row, column);
}

void Sheet::writeDate(int row, int column, const QDate& date, const CellFormat& format)
{
    if (!date.isValid()) {
        writeBlank(row, column, format);
        return;
    }
    lxw_datetime value = moment(date, QTime(0, 0));
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                   m_workbook.format(withNumberFormat(format, "dd/mm/yyyy"))),
          row, column);
}

void Sheet::writeDateTime(int row, int column, const QDateTime& moment, const CellFormat& format)
{
    if (!moment.isValid()) {
        writeBlank(row, column, format);
        return;
    }
    // The parameter hides the helper of the same name, hence the qualified call.
    lxw_datetime value = xlsx::moment(moment.date(), moment.time());
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value,
                                   m_workbook.format(withNumberFormat(format, "dd/mm/yyyy hh:mm"))),
          row, column);
}

void Sheet::writeBlank(int row, int column, const CellFormat& format)
{
    lxw_format* cellFormat = m_workbook.format(format);
    // Without a format the library is not called below, so the bounds are tested here to raise as
    // the other writers do.
    if (row < 0 || column < 0 || row >= maximumRows || column >= maximumColumns)
        check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, column);
    if (cellFormat) // a blank cell without a format is no cell at all
        check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), cellFormat), row, column);
}

void Sheet::setColumnWidth(int column, double width)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr), 0, column);
}

void Sheet::setRowOutlineLevel(int row, int level)
{
    // Tested before the narrowing to uint8_t, which would turn 256 into a valid-looking 0.
    if (level < 0 || level > maximumOutlineLevel)
        throw XlsxError("outline level " + std::to_string(level) + " of row " + std::to_string(row));
    lxw_row_col_options options{};
    options.level = uint8_t(level);
    // The default height is passed because this call sets height and options together.
    check(worksheet_set_row_opt(m_sheet, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &options), row, 0);
}

void Sheet::setAutoFilter(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    check(worksheet_autofilter(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                               lxw_col_t(lastColumn)),
          firstRow, firstColumn);
}

void Sheet::setFooter(const QString& footer)
{
    check(worksheet_set_footer(m_sheet, footer.toUtf8().constData()), 0, 0);
}

void Sheet::mergeRange(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString& text,
                       const CellFormat& format)
{
    // This path does not go through writeText, so it cuts the text itself. libxlsxwriter refuses a
    // range of a single cell, which raises here.
    const QByteArray bytes = cellText(text).toUtf8();
    check(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                                lxw_col_t(lastColumn), bytes.constData(), m_workbook.format(format)),
          firstRow, firstColumn);
}

} // namespace xlsx
