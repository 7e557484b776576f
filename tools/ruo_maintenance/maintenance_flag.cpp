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

int TMaintenanceFlag::Read()
{
    mTransaction.ensureStarted();
    db::Statement statement(&mDatabase, &mTransaction);
    statement.prepare(kSelectFlag);
    statement.execute();
    mLastRead = statement.fetch() ? statement.value(0).toInt() : 0;
    return mLastRead;
}

void TMaintenanceFlag::Write(int newValue)
{
    mTransaction.ensureStarted();
    qint64 changedRows = 0;
    {
        db::Statement statement(&mDatabase, &mTransaction);
        statement.prepare(kUpdateFlag);
        statement.setParam(QStringLiteral("MAINTENANCE"), newValue);
        statement.setParam(QStringLiteral("OLD_MAINTENANCE"), mLastRead);
        statement.execute();
        changedRows = statement.rowsAffected();
    }
    mTransaction.commit();
    Read();
    // An empty table, or a row changed by someone else since it was read,
    // leaves the flag where it was: a script must not believe it switched.
    if (changedRows == 0)
        throw db::DatabaseError(NothingChanged);
}
