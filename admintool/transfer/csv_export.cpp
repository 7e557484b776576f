/*
 * Streams a cursor's rows to a CSV file through one writer. The header names and then each row go
 * through the same list of values, which holds one slot per non-BLOB column, so its size is fixed
 * once the header is built.
 */
#include "admintool/transfer/csv_export.h"

#include "admintool/transfer/export_cursor.h"
#include "platform/text/csv_file_writer.h"

namespace wyn {

qint64 CsvExport::ExportCSV(ExportCursor& cursor, const QString& fileName, const CsvOptions& options,
                            const LocaleFormat& locale, const RowDone& rowDone)
{
    const QList<ExportColumn> columns = cursor.columns();
    text::CsvFileWriter writer(fileName, options.separator);
    QList<text::CsvFileWriter::Value> line;
    for (const ExportColumn& column : columns) {
        if (!column.isBlob)
            line.append({column.name, false});
    }
    writer.writeLine(line);
    qint64 rows = 0;
    while (cursor.next()) {
        // Counts the written columns only: with a BLOB at index 1 of three, column 2 goes to
        // line[1], while the cursor is still asked for index 2.
        qsizetype position = 0;
        for (int index = 0; index < columns.size(); ++index) {
            if (!columns.at(index).isBlob)
                cursor.fillCsvValue(index, columns.at(index), options, locale, line[position++]);
        }
        writer.writeLine(line);
        ++rows;
        if (rowDone)
            rowDone(rows);
    }
    writer.close();
    return rows;
}

} // namespace wyn
