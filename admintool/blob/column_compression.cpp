#include "admintool/blob/column_compression.h"

#include "admintool/blob/blob_zlib_format.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "platform/db/blob.h"
#include "platform/db/blob_id.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

#include <cmath>
#include <memory>
#include <vector>

namespace wyn {

namespace {

const QString kDbKey = QStringLiteral("RDB$DB_KEY");

QStringList namesOf(db::Database& database, db::Transaction& transaction, const QString& sql, const QString& table)
{
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.setParam(0, table);
    statement.execute();
    QStringList names;
    while (statement.fetch())
        names << statement.value(0).toString().trimmed();
    statement.close();
    return names;
}

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << (name == kDbKey ? name : db::quoteIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

int rounded(double value)
{
    return int(std::lround(value));
}

} // namespace

void TColumnCompression::readTable(db::Database& database)
{
    db::Transaction transaction(&database);
    transaction.start();
    m_counters.isView =
        !namesOf(database, transaction,
                 QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS where RDB$RELATION_NAME = ? "
                                "and RDB$VIEW_BLR is not null"),
                 m_table)
             .isEmpty();
    m_counters.columns =
        namesOf(database, transaction,
                QStringLiteral("select r.RDB$FIELD_NAME from RDB$RELATION_FIELDS r join RDB$FIELDS f "
                               "on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where r.RDB$RELATION_NAME = ? "
                               "and f.RDB$FIELD_TYPE = 261 and coalesce(f.RDB$FIELD_SUB_TYPE, 0) <> 1 "
                               "and f.RDB$COMPUTED_BLR is null order by r.RDB$FIELD_POSITION"),
                m_table);
    m_keys = namesOf(database, transaction,
                     QStringLiteral("select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS s "
                                    "on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$RELATION_NAME = ? "
                                    "and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' order by s.RDB$FIELD_POSITION"),
                     m_table);
    m_byDbKey = m_keys.isEmpty();
    if (m_byDbKey)
        m_keys = QStringList{kDbKey};
    if (!m_counters.isView && !m_counters.columns.isEmpty()) {
        db::Statement count(&database, &transaction);
        count.prepare(QStringLiteral("select count(*) from %1").arg(db::quoteIdentifier(m_table)));
        count.execute();
        if (count.fetch())
            m_counters.total = count.value(0).toInt();
        count.close();
    }
    transaction.commit();
}

void TColumnCompression::run(db::Database& database, job::Progress& progress)
{
    m_counters = Counters();
    progress.setText(formatMessage(lc("lc_CompressProc"), 0, 0, 0));
    readTable(database);
    // A view has no row to write back to; a table without binary BLOBs has nothing to do.
    if (m_counters.isView || m_counters.columns.isEmpty())
        return;
    int firstRow = 1;
    do {
        runBatch(database, firstRow, progress);
        firstRow += m_batchRows;
    } while (m_counters.processed < m_counters.total && firstRow <= m_counters.total);
}

QString TColumnCompression::keyCondition() const
{
    QStringList parts;
    for (const QString& key : m_keys)
        parts << (key == kDbKey ? key : db::quoteIdentifier(key)) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" and "));
}

void TColumnCompression::runBatch(db::Database& database, int firstRow, job::Progress& progress)
{
    const QString table = db::quoteIdentifier(m_table);
    db::Transaction transaction(&database);
    transaction.start();
    try {
        db::Statement rows(&database, &transaction);
        rows.prepare(QStringLiteral("select %1, %2 from %3 order by %1 rows ? to ?")
                         .arg(quotedList(m_keys), quotedList(m_counters.columns), table));
        rows.setParam(0, firstRow);
        rows.setParam(1, firstRow + m_batchRows - 1);
        rows.execute();
        const int keyCount = int(m_keys.size());
        // One prepared UPDATE per column for the whole batch.
        std::vector<std::unique_ptr<db::Statement>> updates;
        for (const QString& column : m_counters.columns) {
            updates.push_back(std::make_unique<db::Statement>(&database, &transaction));
            updates.back()->prepare(QStringLiteral("update %1 set %2 = ? where %3")
                                        .arg(table, db::quoteIdentifier(column), keyCondition()));
        }
        while (rows.fetch()) {
            progress.checkCancelled();
            bool rowChanged = false;
            for (int column = 0; column < m_counters.columns.size(); ++column) {
                const QVariant stored = rows.value(keyCount + column);
                if (stored.isNull())
                    continue;
                const QByteArray value = stored.typeId() == qMetaTypeId<db::BlobId>()
                    ? db::Blob::readAll(&database, &transaction, stored.value<db::BlobId>())
                    : stored.toByteArray();
                QByteArray rewritten;
                if (!rewrite(value, rewritten))
                    continue;
                db::Statement& update = *updates[size_t(column)];
                try {
                    update.setParam(0, rewritten);
                    for (int key = 0; key < keyCount; ++key)
                        update.setParam(key + 1, rows.value(key));
                    update.execute();
                    rowChanged = true;
                } catch (const db::DatabaseError& error) {
                    if (m_failureSink)
                        m_failureSink(error.message());
                }
            }
            if (rowChanged)
                ++m_counters.changed;
            ++m_counters.processed;
            progress.setText(progressText());
            progress.setProgress(m_counters.processed, m_counters.total);
        }
        rows.close();
        progress.setText(commitText());
        transaction.commit();
        ++m_counters.batchesCommitted;
    } catch (...) {
        if (transaction.active())
            transaction.rollback();
        throw;
    }
}

bool TColumnCompression::rewrite(const QByteArray& value, QByteArray& rewritten)
{
    if (m_direction == Direction::Compress) {
        if (BlobZlibFormat::isMarked(value))
            return false;
        m_counters.bytesIn += value.size();
        std::optional<QByteArray> compressed = BlobZlibFormat::compress(value);
        if (!compressed) {
            m_counters.bytesOut += value.size();
            return false;
        }
        m_counters.bytesOut += compressed->size();
        rewritten = std::move(*compressed);
        return true;
    }
    if (!BlobZlibFormat::isMarked(value))
        return false;
    std::optional<QByteArray> original = BlobZlibFormat::decompress(value);
    if (!original) {
        ++m_counters.valuesLeft;
        return false;
    }
    rewritten = std::move(*original);
    return true;
}

QString TColumnCompression::progressText() const
{
    const int percent = rounded(m_counters.percentDone());
    if (m_direction == Direction::Compress)
        return formatMessage(lc("lc_CompressProg"), m_counters.processed, m_counters.changed, m_counters.ratio(),
                             percent);
    return formatMessage(lc("lc_CompressProc"), m_counters.processed, m_counters.changed, percent);
}

QString TColumnCompression::commitText() const
{
    return formatMessage(lc("lc_CompressCommit"), m_counters.processed, m_counters.changed,
                         rounded(m_counters.percentDone()));
}

QString TColumnCompression::finishText(double seconds) const
{
    QString text = m_direction == Direction::Compress
        ? formatMessage(lc("lc_CompressFinish"), m_counters.ratio(), seconds)
        : formatMessage(lc("lc_DecompressFinish"), seconds);
    if (m_counters.valuesLeft > 0)
        text += QStringLiteral("\n%1 values left as they are: not a valid zlib stream").arg(m_counters.valuesLeft);
    return text;
}

} // namespace wyn
