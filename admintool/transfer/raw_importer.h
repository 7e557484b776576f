#pragma once
// The raw data file import: each record inserted into every column of the
// table by position and committed on its own; a record that fails is logged
// and skipped, the import goes on. A file that ends inside a record ends the
// import with an error for that record.

#include "admintool/common/event_log.h"
#include "admintool/transfer/import_table.h"

namespace db {
class Database;
class Statement;
} // namespace db

namespace job {
class Progress;
}

namespace wyn {

class RawRowReader;

class RawImporter {
public:
    struct Counts {
        qint64 processed = 0;
        qint64 imported = 0;
    };

    // progress may be null.
    RawImporter(db::Database& database, const ImportTable& table, const QString& fileName, TEventLog& log,
                job::Progress* progress);

    Counts ImportRaw();

private:
    bool readNext(RawRowReader& reader, db::Statement& insert, qint64 record, Counts& counts);

    db::Database& m_database;
    const ImportTable& m_table;
    QString m_fileName;
    TEventLog& m_log;
    job::Progress* m_progress;
};

} // namespace wyn
