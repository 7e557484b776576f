/*
 * Imports a CSV file record by record inside one transaction. ImportCSV reads and splits each line
 * and hands it to importRecord, which fetches the row with the same key, lets the mode choose
 * between edit, append and nothing, and commits what it wrote. Failures have three reaches: a
 * value that cannot be converted is left out with a warning, a database error on writing costs
 * that record, and another exception from a record ends the loop. Cancellation and errors outside
 * a record are passed to the caller after the totals have been logged.
 */
#include "admintool/transfer/csv_importer.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/platform_error_text.h"
#include "admintool/common/wyn_error.h"
#include "admintool/transfer/csv_line_splitter.h"
#include "admintool/transfer/csv_text_file.h"
#include "admintool/transfer/generated_statement.h"
#include "admintool/transfer/import_value_text.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"
#include "platform/job/cancelled.h"
#include "platform/job/progress.h"

#include <QFileInfo>

namespace wyn {

namespace {

constexpr qint64 kProgressStep = 1000;

// With "nowait" a row locked by another transaction fails at once instead of blocking the import;
// with "read_committed" each lookup sees what others have committed meanwhile.
const QStringList kImportTransactionParams = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                              QStringLiteral("nowait"), QStringLiteral("write")};

QString messageOf(const std::exception& error)
{
    return PlatformErrorText::of(error);
}

} // namespace

CsvImporter::CsvImporter(db::Database& database, const ImportTable& table, const ImportOptions& options, TEventLog& log,
                         job::Progress* progress)
    : m_database(database),
      m_table(table),
      m_options(options),
      m_log(log),
      m_progress(progress)
{}

// The position in the split line of the value for a table column. A negative result means that the
// file assigns nothing to the column; the result may still lie past the end of a short line, so
// callers compare it with the number of values.
int CsvImporter::sourceValueIndex(int targetIndex) const
{
    if (targetIndex < 0 || targetIndex >= m_options.sources.size())
        return -1;
    return m_options.sources.at(targetIndex).fileColumn;
}

void CsvImporter::warn(qint64 record, int field, const QString& message)
{
    m_log.Add(TEventLogType::eltWarn, formatMessage(lc("lc_ImportError"), record, field, message), 1);
}

void CsvImporter::warnValue(qint64 record, int field, const QString& message)
{
    const qint64 fileLine = record + 1 + (m_options.firstLineIsHeader ? 1 : 0);
    warn(record, field,
         QStringLiteral("%1 (column %2, line %3 of the file)")
             .arg(message, m_table.columns.at(field).name)
             .arg(fileLine));
}

// False when a key has no value in the file: such a record matches no row.
bool CsvImporter::fillLookup(qint64 record, const QStringList& values, GeneratedStatement& lookup)
{
    // The loop goes on after a missing key, so that each one gets its warning. A conversion error
    // is not caught here or in importRecord: it reaches ImportCSV and ends the import.
    bool allFilled = true;
    for (int target = 0; target < m_table.columns.size(); ++target) {
        const QString& name = m_table.columns.at(target).name;
        if (!lookup.hasParam(name))
            continue;
        const int valueIndex = sourceValueIndex(target);
        if (valueIndex < 0 || valueIndex >= values.size()) {
            warn(record, target, QStringLiteral("no value for the key column %1").arg(name));
            allFilled = false;
            continue;
        }
        lookup.setParam(name,
                        ImportValueText::fromText(values.at(valueIndex), lookup.paramInfo(name), m_options.locale));
    }
    return allFilled;
}

// Looks the record up, then writes it in one of two ways. The lookup must return its columns in
// the order of m_table.columns, because the fetched values are later addressed by the target
// index.
CsvImporter::RecordOutcome CsvImporter::importRecord(qint64 record, const Line& line, db::Transaction& transaction)
{
    const QStringList& values = line.values;
    GeneratedStatement lookup(&m_database, &transaction);
    lookup.prepare(m_table.FRefreshSQL);
    QVariantList current;
    bool found = false;
    if (fillLookup(record, values, lookup)) {
        lookup.statement().execute();
        found = lookup.statement().fetch();
        if (found) {
            // Copied out before the statement is closed; the values serve as the edited row's
            // starting point and as its OLD_ parameters.
            for (int index = 0; index < lookup.statement().columnCount(); ++index)
                current.append(lookup.statement().value(index));
        }
        lookup.statement().close();
    }
    const ImportOptions::Mode mode = m_options.mode;
    // A found row is edited unless the mode is Append; a missing one is appended unless the mode
    // is Update. So Append skips rows that exist, Update skips those that do not, and a further
    // mode does both.
    const bool editing = found && mode != ImportOptions::Mode::Append;
    const bool appending = !found && mode != ImportOptions::Mode::Update;
    if (!editing && !appending)
        return RecordOutcome::Nothing;
    GeneratedStatement write(&m_database, &transaction);
    // An appended row gives every column; an edited one only those the file
    // assigns, so the statement is made once their list is known.
    if (!editing)
        write.prepare(m_table.FInsertSQL);
    // Starts from the fetched values, or from nulls for a new row, so a column that the file does
    // not fill is appended as NULL.
    QVariantList row = editing ? current : QVariantList(m_table.columns.size());
    QList<int> written;
    for (int target = 0; target < m_table.columns.size(); ++target) {
        const int valueIndex = sourceValueIndex(target);
        if (valueIndex < 0)
            continue;
        const QString& name = m_table.columns.at(target).name;
        const QString& sourceName = m_options.sources.at(target).caption;
        // Applies to edits only: an appended row takes its key values from the file.
        if (editing && (m_table.isKey(name) || m_table.isKey(sourceName)))
            continue;
        // A column that already holds a value in the database keeps it; only the null ones are
        // taken from the file.
        if (editing && m_options.updateOnlyNullFields && !row.at(target).isNull())
            continue;
        // One try per value: a value that fails stays out of the written list, and the other
        // columns of the record are still imported.
        try {
            if (valueIndex >= values.size())
                throw WynError(QStringLiteral("the line has only %1 values").arg(values.size()));
            // Only a warning: the value is converted and written all the same.
            if (valueIndex == line.unclosedValue)
                warnValue(record, target,
                          QStringLiteral("the closing double quote is missing, the value runs to the end of the line"));
            const db::ColumnInfo& info = editing ? m_table.columns.at(target) : write.paramInfo(name);
            row[target] = ImportValueText::fromText(values.at(valueIndex), info, m_options.locale);
            written.append(target);
        } catch (const std::exception& error) {
            warnValue(record, target, messageOf(error));
        }
    }
    // Without one accepted value there is nothing to write, so a line of unusable values does not
    // append an empty row.
    if (written.isEmpty())
        return RecordOutcome::Nothing;
    try {
        if (editing) {
            QStringList names;
            for (const int target : std::as_const(written))
                names.append(m_table.columns.at(target).name);
            write.prepare(m_table.modifySql(names));
            for (const int target : std::as_const(written))
                write.setParam(m_table.columns.at(target).name, row.at(target));
            // The OLD_ parameters carry the values fetched by the lookup, for example OLD_ID for
            // the column ID. The statement need not use one for each column, hence the test.
            for (int target = 0; target < m_table.columns.size(); ++target) {
                const QString oldName = QStringLiteral("OLD_") + m_table.columns.at(target).name;
                if (write.hasParam(oldName))
                    write.setParam(oldName, current.at(target));
            }
        } else {
            for (int target = 0; target < m_table.columns.size(); ++target)
                write.setParam(m_table.columns.at(target).name, row.at(target));
        }
        write.statement().execute();
        // Makes the record permanent and keeps the transaction open for the next one. It stands
        // inside the try, so a failing commit is logged like a failing write.
        transaction.commitRetaining();
    } catch (const db::DatabaseError& error) {
        m_log.Add(TEventLogType::eltError, formatMessage(lc("lc_CommitError"), record, error.message()), 1);
        return RecordOutcome::Failed;
    }
    return editing ? RecordOutcome::Updated : RecordOutcome::Appended;
}

CsvImporter::Counts CsvImporter::ImportCSV()
{
    Counts counts;
    m_log.Add(TEventLogType::eltInfo, formatMessage(QStringLiteral("CSV: %s"), m_options.fileName), 0);
    m_log.Add(TEventLogType::eltAction, formatMessage(lc("lc_Mode"), m_options.modeCaption), 1);
    if (m_options.updateOnlyNullFields)
        m_log.Add(TEventLogType::eltAction, QStringLiteral("Update only null fields"), 1);
    // Reads counts by reference, so the normal end and the exception path both log the figures
    // reached at that moment.
    auto summary = [&] {
        m_log.Add(TEventLogType::eltInfo, formatMessage(lc("lc_RecProc"), counts.processed), 1);
        m_log.Add(TEventLogType::eltInfo,
                  formatMessage(lc("lc_ImportFinish"), counts.imported, counts.updated, counts.appended), 1);
    };
    db::Transaction transaction(&m_database);
    transaction.setParams(kImportTransactionParams);
    transaction.setDefaultAction(db::EndAction::Commit);
    try {
        CsvTextFile file(m_options.fileName);
        QString line;
        bool tooLong = false;
        // The header is read and dropped before counting starts, so record 0 is the first data
        // line.
        if (m_options.firstLineIsHeader)
            file.readBoundedLine(line, tooLong);
        transaction.start();
        for (qint64 record = 0; file.readBoundedLine(line, tooLong); ++record) {
            if (m_progress)
                m_progress->checkCancelled();
            if (tooLong) {
                // A line of megabytes is no record of a table: it is named and left out.
                const qint64 fileLine = record + 1 + (m_options.firstLineIsHeader ? 1 : 0);
                m_log.Add(TEventLogType::eltError,
                          QStringLiteral("Line %1 of the file is longer than %2 KB: it is not imported.")
                              .arg(fileLine)
                              .arg(CsvTextFile::kLineBytes / 1024),
                          1);
                // Counted as processed, though neither the record callback nor the progress text
                // runs for it.
                counts.processed = record + 1;
                continue;
            }
            try {
                Line split;
                split.values = CsvLineSplitter::split(line, m_options.separator, &split.unclosedValue);
                const RecordOutcome outcome = importRecord(record, split, transaction);
                // Imported is the sum of updated and appended: ten lines with three updates and
                // four appends give 7 imported and 10 processed.
                if (outcome == RecordOutcome::Updated || outcome == RecordOutcome::Appended)
                    ++counts.imported;
                counts.updated += outcome == RecordOutcome::Updated ? 1 : 0;
                counts.appended += outcome == RecordOutcome::Appended ? 1 : 0;
            } catch (const job::Cancelled&) {
                // Passed on so that the handler below does not log a cancellation as a record
                // error.
                throw;
            } catch (const std::exception& error) {
                m_log.Add(TEventLogType::eltError, formatMessage(lc("lc_RecordError"), record, messageOf(error)), 1);
                counts.processed = record + 1;
                // Ends the import without an exception: the commit and summary below still run,
                // and the caller receives the counts.
                break;
            }
            counts.processed = record + 1;
            if (m_afterRecord)
                m_afterRecord(record);
            if (m_progress && counts.processed % kProgressStep == 0)
                m_progress->setText(formatMessage(lc("lc_ImportProg"), counts.processed));
        }
        if (transaction.active())
            transaction.commit();
    } catch (...) {
        summary();
        throw;
    }
    summary();
    return counts;
}

} // namespace wyn
