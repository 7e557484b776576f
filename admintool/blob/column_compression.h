#pragma once
// Compression in place of every binary BLOB value of one table, or its
// reverse, as work on an attachment of its own (off the GUI thread): raw
// statements only, batches of rows ordered by the primary key (else by
// RDB$DB_KEY, so that no row is skipped or done twice between batches), each
// rewritten value written back by a bound UPDATE, one commit per batch. Text
// BLOBs are never touched. A cancel ends the run between rows; the batches
// committed before stay.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
}

namespace job {
class Progress;
}

namespace wyn {

class TColumnCompression {
public:
    static constexpr int kBatchRows = 1000;

    enum class Direction { Compress, Decompress };

    struct Counters {
        int total = 0;
        int processed = 0;
        int changed = 0;
        qint64 bytesIn = 0;
        qint64 bytesOut = 0;
        // Marked values that are no valid zlib stream, left as they are.
        int valuesLeft = 0;
        int batchesCommitted = 0;
        QStringList columns;
        bool isView = false;
        double percentDone() const { return total > 0 ? 100.0 * processed / total : 0.0; }
        double ratio() const { return bytesIn > 0 ? 100.0 - 100.0 * double(bytesOut) / double(bytesIn) : 0.0; }
    };

    // A failed update's message, for status panel 1; called on the work's thread.
    using FailureSink = std::function<void(const QString& message)>;

    TColumnCompression(QString tableName, Direction direction) : m_table(std::move(tableName)), m_direction(direction)
    {}

    void setBatchRows(int rows) { m_batchRows = rows; }
    void setFailureSink(FailureSink sink) { m_failureSink = std::move(sink); }

    // The whole run; the progress carries the status texts and the cancel.
    void run(db::Database& database, job::Progress& progress);
    const Counters& counters() const { return m_counters; }

    // The status texts of the run, as the message table words them.
    QString progressText() const;
    QString commitText() const;
    QString finishText(double seconds) const;

private:
    void readTable(db::Database& database);
    // One batch from the 1-based first row: read, rewrite, commit.
    void runBatch(db::Database& database, int firstRow, job::Progress& progress);
    // The new form of a value, or false when it stays as it is.
    bool rewrite(const QByteArray& value, QByteArray& rewritten);
    QString keyCondition() const;

    QString m_table;
    Direction m_direction;
    int m_batchRows = kBatchRows;
    FailureSink m_failureSink;
    QStringList m_keys;
    bool m_byDbKey = false;
    Counters m_counters;
};

} // namespace wyn
