/*
 * Reuses a database file when a row count proves it complete; otherwise drops it and goes on to
 * the same creation path as a missing file.
 */
#include "bench/common/bench_database.h"

#include "platform/db/database.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace bench {

bool prepareDatabase(db::Database& database, const QString& path, const QStringList& params, const QString& table,
                     qint64 rowCount)
{
    database.setDatabaseName(path);
    if (QFile::exists(path)) {
        database.setParams(params);
        database.connect();
        db::Transaction transaction(&database);
        transaction.start();
        db::Statement count(&database, &transaction);
        count.prepare(QStringLiteral("select count(*) from ") + db::quoteIdentifier(table));
        count.execute();
        if (count.fetch() && count.value(0).toLongLong() == rowCount)
            return false;
        // The cursor and transaction end first, because a database still in use cannot be dropped.
        count.close();
        transaction.rollback();
        database.dropDatabase();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Page size and character set are fixed at creation, so the connection to an existing file
    // goes without them.
    database.setParams(params
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    return true;
}

} // namespace bench
