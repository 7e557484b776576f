#pragma once
// The export itself, as the wizard's job runs it on an attachment of its own:
// the statement read once in a read-only read-committed transaction and
// written as CSV (or its pivot), raw data or XML, or gathered for the print
// preview. Rows are counted while they are written, so the statement never
// runs twice. Each row is a step: a cancel request stops the export between
// two rows, and every 100th row reports its count.

#include "admintool/transfer/export_options.h"
#include "admintool/transfer/print_rows.h"

#include <QString>

namespace db {
class Database;
class Statement;
class Transaction;
} // namespace db

namespace job {
class Progress;
}

namespace wyn {

class ExportRunner {
public:
    // progress may be null.
    ExportRunner(db::Database& database, const ExportOptions& options, job::Progress* progress);

    // The rows written; raises what failed (the rows counted so far stay in rowsDone()).
    qint64 run();
    qint64 rowsDone() const { return m_rows; }
    // The preview's rows after a Printer run; title is the caller's.
    const PrintRows& printRows() const { return m_printRows; }

private:
    qint64 ExportCSV(db::Transaction& transaction);
    qint64 ExportPivot(db::Transaction& transaction);
    qint64 ExportRaw(db::Statement& statement);
    qint64 ExportXML(db::Statement& statement);
    qint64 ExportPrint(db::Statement& statement);
    void rowDone(qint64 rows);

    db::Database& m_database;
    ExportOptions m_options;
    job::Progress* m_progress;
    qint64 m_rows = 0;
    PrintRows m_printRows;
};

} // namespace wyn
