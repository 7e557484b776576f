#pragma once
// The database of a benchmark that generates its rows: kept between runs while
// its table holds the wanted number of rows, made again (empty) otherwise.

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace bench {

// Connects database to path when table holds rowCount rows and returns false;
// otherwise drops what is there, creates an empty database (8 KB pages,
// ISO8859_1) and returns true: the caller then fills it.
bool prepareDatabase(db::Database& database, const QString& path, const QStringList& params, const QString& table,
                     qint64 rowCount);

} // namespace bench
