/*
 * Runs one export inside a transaction of its own and returns the number of rows written or
 * collected. The run method picks the path by type: CSV and pivot go through a cursor to the
 * shared CSV export, while raw, XML and print fetch from a statement that run has already
 * executed. Each path reports its running row count to rowDone, which stores it and serves the
 * optional progress object. Print writes no file but leaves its texts in m_printRows.
 */
#include "admintool/transfer/export_runner.h"

#include "admintool/common/dataset_helpers.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/transfer/csv_export.h"
#include "admintool/transfer/csv_field_text.h"
#include "admintool/transfer/data_packet_writer.h"
#include "admintool/transfer/raw_row_writer.h"
#include "admintool/transfer/statement_cursor.h"
#include "admintool/transfer/dataset_cursor.h"
#include "platform/db/blob.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <QFile>

namespace wyn {

namespace {

constexpr qint64 kProgressStep = 100;

// With rec_version a read takes the latest committed version of a record even while another
// transaction has a newer one pending, and nowait keeps the export from waiting on locks.
const QStringList kExportTransactionParams = {QStringLiteral("read"), QStringLiteral("read_committed"),
                                              QStringLiteral("rec_version"), QStringLiteral("nowait")};

// Nulls stay in the list, so each index still matches the column list given to writeFields.
QVariantList rowValues(const db::Statement& statement)
{
    QVariantList values;
    for (int index = 0; index < statement.columnCount(); ++index)
        values.append(statement.value(index));
    return values;
}

// Truncation empties an existing file at once. The raw and XML paths get here only after the
// statement has executed, so a statement that fails leaves the old file as it was.
void openForWriting(QFile& file)
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WynError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

// The last buffered bytes reach the disk here: a full disk must fail the
// export, not leave a cut file counted as written.
void finishWriting(QFile& file)
{
    // QFile::close ignores errors of its own flush, so the flush is made and checked separately
    // first.
    if (!file.flush())
        throw WynError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    file.close();
}

} // namespace

ExportRunner::ExportRunner(db::Database& database, const ExportOptions& options, job::Progress* progress)
    : m_database(database),
      m_options(options),
      m_progress(progress)
{}

// Takes the total so far, not an increment. Cancelling is checked at every row, but the text
// changes only at 100, 200 and so on, to spare the display work.
void ExportRunner::rowDone(qint64 rows)
{
    m_rows = rows;
    if (!m_progress)
        return;
    m_progress->checkCancelled();
    if (rows % kProgressStep == 0)
        m_progress->setText(formatMessage(lc("lc_ExportProg"), rows));
}

qint64 ExportRunner::run()
{
    m_rows = 0;
    db::Transaction transaction(&m_database);
    transaction.setParams(kExportTransactionParams);
    transaction.setDefaultAction(db::EndAction::Commit);
    transaction.start();
    qint64 rows = 0;
    if (m_options.type == ExportOptions::Type::CSV) {
        rows = m_options.pivot ? ExportPivot(transaction) : ExportCSV(transaction);
    } else if (m_options.type != ExportOptions::Type::None) {
        // Lives in this block so that it is closed and destroyed before the commit below.
        db::Statement statement(&m_database, &transaction);
        statement.prepare(m_options.statement);
        statement.execute();
        if (m_options.type == ExportOptions::Type::Raw)
            rows = ExportRaw(statement);
        else if (m_options.type == ExportOptions::Type::XML)
            rows = ExportXML(statement);
        else
            rows = ExportPrint(statement);
        statement.close();
    }
    transaction.commit();
    return rows;
}

qint64 ExportRunner::ExportCSV(db::Transaction& transaction)
{
    db::Statement statement(&m_database, &transaction);
    statement.prepare(m_options.statement);
    statement.execute();
    StatementCursor cursor(statement);
    const qint64 rows = CsvExport::ExportCSV(cursor, m_options.fileName, m_options.csv, m_options.locale,
                                             [this](qint64 count) { rowDone(count); });
    statement.close();
    return rows;
}

// Returns 0 without touching the file when the fields are not valid. Otherwise the whole pivot is
// built in memory first, and the count is that of the pivot's rows, not of the source rows.
qint64 ExportRunner::ExportPivot(db::Transaction& transaction)
{
    if (!m_options.pivotFieldsValid())
        return 0;
    db::Query source(&m_database, &transaction);
    source.setSql(m_options.statement);
    source.setReadOnly(true);
    db::MemTable target;
    DataSetHelpers::CreatePivotTable(m_options.verticalField, m_options.horizontalField, m_options.valueField, target,
                                     source);
    // The source is no longer needed once the table is filled; the export below reads only from
    // target.
    source.close();
    if (!target.active())
        target.open();
    DataSetCursor cursor(target);
    return CsvExport::ExportCSV(cursor, m_options.fileName, m_options.csv, m_options.locale,
                                [this](qint64 count) { rowDone(count); });
}

qint64 ExportRunner::ExportRaw(db::Statement& statement)
{
    QFile file(m_options.fileName);
    openForWriting(file);
    RawRowWriter writer(file);
    qint64 rows = 0;
    while (statement.fetch()) {
        writer.writeRow(statement);
        rowDone(++rows);
    }
    finishWriting(file);
    return rows;
}

qint64 ExportRunner::ExportXML(db::Statement& statement)
{
    QFile file(m_options.fileName);
    openForWriting(file);
    DataPacketWriter writer(file);
    QList<db::ColumnInfo> columns;
    for (int index = 0; index < statement.columnCount(); ++index)
        columns.append(statement.column(index));
    // The field descriptions must precede the first row, and they are written even when the result
    // has no rows.
    writer.writeFields(columns);
    qint64 rows = 0;
    while (statement.fetch()) {
        writer.writeRow(rowValues(statement));
        rowDone(++rows);
    }
    // Before the file is flushed, as this still writes the closing tags and raises any error met
    // while writing the rows.
    writer.finish();
    finishWriting(file);
    return rows;
}

qint64 ExportRunner::ExportPrint(db::Statement& statement)
{
    // Starts empty so that a second run does not add to the rows of the first.
    m_printRows = PrintRows();
    for (const ExportColumn& column : StatementCursor::columnsOf(statement))
        m_printRows.headers.append(column.name);
    qint64 rows = 0;
    while (statement.fetch()) {
        QStringList texts;
        for (int index = 0; index < statement.columnCount(); ++index) {
            // Bytes from a column that is not text have no printable form and get a placeholder;
            // the rest uses the CSV value text in the chosen locale, without the CSV options.
            const QVariant value = statement.value(index);
            texts.append(value.metaType().id() == QMetaType::QByteArray && !statement.column(index).isText()
                             ? QStringLiteral("(BLOB)")
                             : CsvFieldText::valueText(value, m_options.locale));
        }
        m_printRows.rows.append(texts);
        rowDone(++rows);
    }
    return rows;
}

} // namespace wyn
