/*
 * Feeds records from the file one at a time into a prepared insert that takes its parameters by
 * position. ImportRaw drives the loop and readNext fills the parameters, returning false at the
 * end of the file or at a record it cannot read. Database errors from an insert or its commit are
 * logged and the loop goes on; whatever reaches the outer handler is raised again. Both ways out
 * log the totals.
 */
#include "admintool/transfer/raw_importer.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/transfer/generated_statement.h"
#include "admintool/transfer/raw_row_reader.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <QFile>

namespace wyn {

namespace {

constexpr qint64 kProgressStep = 100;

} // namespace

RawImporter::RawImporter(db::Database& database, const ImportTable& table, const QString& fileName, TEventLog& log,
                         job::Progress* progress)
    : m_database(database),
      m_table(table),
      m_fileName(fileName),
      m_log(log),
      m_progress(progress)
{}

// A record the file cuts short ends the import with an error for it: the
// bytes after it cannot be placed.
bool RawImporter::readNext(RawRowReader& reader, db::Statement& insert, qint64 record, Counts& counts)
{
    try {
        return reader.fillParams(insert);
    } catch (const WynError& error) {
        m_log.Add(TEventLogType::eltError, formatMessage(lc("lc_RecordError"), record, error.message()), 1);
        // The cut record counts as processed: when the record with index 3 is cut short, processed
        // becomes 4 and the import stops.
        counts.processed = record + 1;
        return false;
    }
}

RawImporter::Counts RawImporter::ImportRaw()
{
    Counts counts;
    m_log.Add(TEventLogType::eltInfo, formatMessage(QStringLiteral("RAW: %s"), m_fileName), 0);
    auto summary = [&] {
        m_log.Add(TEventLogType::eltInfo, formatMessage(lc("lc_RecProc"), counts.processed), 1);
        m_log.Add(TEventLogType::eltInfo, formatMessage(lc("lc_ImportResult"), counts.imported), 1);
    };
    db::Transaction transaction(&m_database);
    transaction.setDefaultAction(db::EndAction::Commit);
    try {
        QFile file(m_fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw WynError(QStringLiteral("%1: %2").arg(m_fileName, file.errorString()));
        transaction.start();
        GeneratedStatement insert(&m_database, &transaction);
        insert.prepare(m_table.FInsertSQL);
        RawRowReader reader(file);
        for (qint64 record = 0; readNext(reader, insert.statement(), record, counts); ++record) {
            // An exception here leaves the record just read uninserted and uncounted; those
            // committed before it stay.
            if (m_progress)
                m_progress->checkCancelled();
            try {
                transaction.ensureStarted();
                insert.statement().execute();
                const qint64 rows = insert.statement().rowsAffected();
                try {
                    transaction.commit();
                    // Counted only after the commit has gone through, so a failed commit leaves
                    // the record processed but not imported.
                    counts.imported += rows;
                } catch (const db::DatabaseError& error) {
                    m_log.Add(TEventLogType::eltError, formatMessage(lc("lc_CommitError"), record, error.message()), 1);
                }
            } catch (const db::DatabaseError& error) {
                m_log.Add(TEventLogType::eltError, formatMessage(lc("lc_RecordError"), record, error.message()), 1);
            }
            counts.processed = record + 1;
            if (m_progress && counts.processed % kProgressStep == 0)
                m_progress->setText(formatMessage(lc("lc_ImportProg"), counts.processed));
            // The commit closed the transaction, and decoding the next record in readNext needs
            // one, as the row layout is given the statement's transaction.
            transaction.ensureStarted();
        }
        // The end of the loop body leaves a fresh transaction open when the file ends.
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
