/*
 * Turns a prepared list table into a one-sheet workbook. write first derives one format per
 * column, then walks the rows and passes each cell with its column's format to writeCell, which
 * chooses the sheet call from the value's own type. The helpers above them translate a column's
 * alignment and field type into that format. Sheet row 0 holds the titles, so table row 0 lands on
 * sheet row 1.
 */
#include "core/framework/UListExportXlsx.h"

#include "core/framework/UListExportTable.h"
#include "platform/job/progress.h"
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/workbook.h"

namespace {

xlsx::HorizontalAlignment horizontal(Qt::Alignment alignment)
{
    // Qt alignments are bit flags, so Qt::AlignRight | Qt::AlignVCenter gives Right; a purely
    // vertical value falls through to Left.
    if (alignment & Qt::AlignRight)
        return xlsx::HorizontalAlignment::Right;
    if (alignment & Qt::AlignHCenter)
        return xlsx::HorizontalAlignment::Centre;
    return xlsx::HorizontalAlignment::Left;
}

QString numberFormat(const TListExportColumn& column)
{
    // A decimal column of scale 2 gives "0." plus two zeros, "0.00"; scale 0 falls through to "0".
    if (column.type == db::FieldType::Decimal && column.scale > 0)
        return QStringLiteral("0.") + QString(column.scale, u'0');
    if (column.type == db::FieldType::Float)
        return {};
    // Text columns get this form too, which has no effect because writeCell clears it.
    return QStringLiteral("0");
}

} // namespace

QVector<xlsx::CellFormat> TListExportXlsx::columnFormats(const QVector<TListExportColumn>& columns)
{
    QVector<xlsx::CellFormat> formats;
    for (const TListExportColumn& column : columns) {
        xlsx::CellFormat format;
        format.horizontal = horizontal(column.alignment);
        if (column.type == db::FieldType::Date)
            format.numberFormat = QStringLiteral("dd/mm/yyyy");
        else if (column.type == db::FieldType::DateTime)
            format.numberFormat = QStringLiteral("dd/mm/yyyy hh:mm");
        else
            format.numberFormat = numberFormat(column);
        formats.append(format);
    }
    return formats;
}

void TListExportXlsx::writeCell(xlsx::Sheet& sheet, int row, int column, const TListExportCell& cell,
                                const xlsx::CellFormat& format)
{
    switch (cell.value.typeId()) {
    case QMetaType::Double: sheet.writeNumber(row, column, cell.value.toDouble(), format); return;
    case QMetaType::QDate: sheet.writeDate(row, column, cell.value.toDate(), format); return;
    case QMetaType::QDateTime: sheet.writeDateTime(row, column, cell.value.toDateTime(), format); return;
    default: break;
    }
    // The format is shared by the whole column, so the number form is dropped on a copy that keeps
    // the alignment.
    xlsx::CellFormat textFormat = format;
    textFormat.numberFormat.clear();
    sheet.writeText(row, column, cell.text, textFormat);
}

void TListExportXlsx::write(const TListExportTable& table, const QString& path, job::Progress* progress)
{
    xlsx::Workbook workbook(path);
    xlsx::Sheet& sheet = workbook.addSheet(table.caption.isEmpty() ? QStringLiteral("Export") : table.caption);
    sheet.setFooter(pageFooter);
    xlsx::CellFormat titleFormat;
    titleFormat.bold = true;
    for (int column = 0; column < table.columns.size(); ++column) {
        sheet.setColumnWidth(column, columnWidth);
        sheet.writeText(0, column, table.columns[column].title, titleFormat);
    }
    // Indexed like table.columns: a row may have fewer cells than there are columns, but not more.
    const QVector<xlsx::CellFormat> formats = columnFormats(table.columns);
    const int count = int(table.rows.size());
    for (int row = 0; row < count; ++row) {
        TListExportTable::beforeRow(progress, row, count);
        const QVector<TListExportCell>& cells = table.rows[row];
        for (int column = 0; column < cells.size(); ++column)
            writeCell(sheet, row + 1, column, cells[column], formats[column]);
    }
    workbook.close();
}
