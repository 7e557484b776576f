#pragma once
// The CSV import, as the wizard's job runs it on an attachment of its own:
// each line looked up by its key, then edited, appended or left alone by the
// mode, and committed at once (commit retaining), so that the records applied
// before a stop or a failure stay. A key that the file cannot fill matches no
// row: "Update" writes nothing for that record, the append modes append it,
// and a warning is logged. Key columns are never overwritten when a row is
// edited. Every step goes to the log with its type and level.

#include "admintool/common/event_log.h"
#include "admintool/transfer/import_options.h"
#include "admintool/transfer/import_table.h"

#include <functional>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace job {
class Progress;
}

namespace wyn {

class GeneratedStatement;

class CsvImporter {
public:
    struct Counts {
        qint64 processed = 0;
        qint64 imported = 0;
        qint64 updated = 0;
        qint64 appended = 0;
    };

    // progress may be null.
    CsvImporter(db::Database& database, const ImportTable& table, const ImportOptions& options, TEventLog& log,
                job::Progress* progress);

    // Told after each record has been committed (or skipped).
    void setAfterRecord(std::function<void(qint64 record)> afterRecord) { m_afterRecord = std::move(afterRecord); }

    Counts ImportCSV();

private:
    enum class RecordOutcome { Updated, Appended, Nothing, Failed };
    struct Line {
        QStringList values;
        qsizetype unclosedValue = -1;
    };
    RecordOutcome importRecord(qint64 record, const Line& line, db::Transaction& transaction);
    bool fillLookup(qint64 record, const QStringList& values, GeneratedStatement& lookup);
    int sourceValueIndex(int targetIndex) const;
    void warn(qint64 record, int field, const QString& message);
    // The same, naming the column and the file's line, for a value being written.
    void warnValue(qint64 record, int field, const QString& message);

    db::Database& m_database;
    const ImportTable& m_table;
    ImportOptions m_options;
    TEventLog& m_log;
    job::Progress* m_progress;
    std::function<void(qint64)> m_afterRecord;
};

} // namespace wyn
