/*
 * Polls the maintenance flag with a timer on the thread that owns the object. Each tick of
 * ThreadMaintenanceTimer reads the flag through readFlag, which can also be called alone since it
 * is static. The first set flag stops the timer and emits maintenanceAnnounced; until then the
 * polling goes on.
 */
#include "shell/UMaintenanceWatch.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QTimer>

namespace {

const char* const MaintenanceSql = "SELECT MAINTENANCE\nFROM APP_MAINTENANCE";

} // namespace

TMaintenanceWatch::TMaintenanceWatch(db::Database* database, QObject* parent)
    : QObject(parent),
      mDatabase(database),
      ThreadMaintenance(new QTimer(this))
{
    setObjectName(QStringLiteral("MaintenanceWatch"));
    ThreadMaintenance->setObjectName(QStringLiteral("ThreadMaintenance"));
    ThreadMaintenance->setInterval(WatchInterval);
    connect(ThreadMaintenance, &QTimer::timeout, this, &TMaintenanceWatch::ThreadMaintenanceTimer);
}

bool TMaintenanceWatch::readFlag(db::Database* database)
{
    db::Transaction transaction(database);
    transaction.start();
    bool set = false;
    {
        // The inner block destroys the statement before the transaction it runs in is committed.
        db::Statement query(database, &transaction);
        query.prepare(QLatin1String(MaintenanceSql));
        query.execute();
        if (query.fetch())
            set = !query.isNull(0) && query.value(0).toInt() == 1;
    }
    transaction.commit();
    return set;
}

void TMaintenanceWatch::StartWatchMaintenance()
{
    // QTimer first fires after a full interval, so starting the watch reads nothing at once.
    ThreadMaintenance->start();
}

void TMaintenanceWatch::StopWatchMaintenance()
{
    ThreadMaintenance->stop();
}

bool TMaintenanceWatch::watching() const
{
    return ThreadMaintenance->isActive();
}

void TMaintenanceWatch::setInterval(int milliseconds)
{
    ThreadMaintenance->setInterval(milliseconds);
}

void TMaintenanceWatch::ThreadMaintenanceTimer()
{
    // A tick without a connection is skipped, and the timer keeps running for the next one.
    if (!mDatabase || !mDatabase->connected())
        return;
    if (readFlag(mDatabase)) {
        // Stopped before the signal, so a slot that runs its own event loop cannot get a second
        // announcement from this timer.
        StopWatchMaintenance();
        emit maintenanceAnnounced();
    }
}
