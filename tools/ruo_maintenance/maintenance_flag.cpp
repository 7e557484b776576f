#include "tools/ruo_maintenance/maintenance_flag.h"

#include "platform/db/database_error.h"
#include "platform/db/statement.h"

namespace {
const QString kSelectFlag = QStringLiteral("SELECT MAINTENANCE\nFROM APP_MAINTENANCE");
const QString kUpdateFlag = QStringLiteral(
    "update APP_MAINTENANCE\nset\n  MAINTENANCE = :MAINTENANCE\nwhere\n  MAINTENANCE = :OLD_MAINTENANCE");
} // namespace

void TMaintenanceFlag::Open(const QString& databaseName, const QStringList& params)
{
    if (mDatabase.connected())
        mDatabase.disconnect();
    mDatabase.setDatabaseName(databaseName);
    mDatabase.setParams(params);
    mDatabase.connect();
    Read();
}

// Ended as soon as the row is read: the window stays open for hours, and a
// snapshot held that long would make the next click conflict with any switch
// made meanwhile by another station (and hold back the database's clean-up).
int TMaintenanceFlag::Read()
{
    mTransaction.ensureStarted();
    {
        db::Statement statement(&mDatabase, &mTransaction);
        statement.prepare(kSelectFlag);
        statement.execute();
        mLastRead = statement.fetch() ? statement.value(0).toInt() : 0;
    }
    mTransaction.commit();
    return mLastRead;
}

void TMaintenanceFlag::Write(int newValue)
{
    mTransaction.ensureStarted();
    qint64 changedRows = 0;
    try {
        db::Statement statement(&mDatabase, &mTransaction);
        statement.prepare(kUpdateFlag);
        statement.setParam(QStringLiteral("MAINTENANCE"), newValue);
        statement.setParam(QStringLiteral("OLD_MAINTENANCE"), mLastRead);
        statement.execute();
        changedRows = statement.rowsAffected();
        mTransaction.commit();
    } catch (const db::DatabaseError&) {
        // The next click starts afresh, and the window shows what is stored.
        if (mTransaction.active())
            mTransaction.rollback();
        Read();
        throw;
    }
    Read();
    // An empty table, or a row changed by someone else since it was read,
    // leaves the flag where it was: a script must not believe it switched.
    if (changedRows == 0)
        throw db::DatabaseError(NothingChanged);
}
