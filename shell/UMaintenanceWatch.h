#pragma once
// The watch on the shared maintenance flag APP_MAINTENANCE: read at start-up
// (a set flag ends the application at once) and then every 30 seconds on the
// main thread, each reading in a transaction of its own. The first reading of
// 1 stops the watch and announces the maintenance; the main window then closes
// one minute later. A table without rows reads as "not under maintenance".

#include <QObject>

class QTimer;

namespace db {
class Database;
}

class TMaintenanceWatch : public QObject {
    Q_OBJECT
public:
    explicit TMaintenanceWatch(db::Database* database, QObject* parent = nullptr);

    static constexpr int WatchInterval = 30000;

    // True when MAINTENANCE reads 1.
    static bool readFlag(db::Database* database);

    void StartWatchMaintenance();
    void StopWatchMaintenance();
    bool watching() const;
    void setInterval(int milliseconds);

    // One step of the watch: reads the flag and announces when it is set.
    void ThreadMaintenanceTimer();

signals:
    void maintenanceAnnounced();

private:
    db::Database* mDatabase;
    QTimer* ThreadMaintenance;
};
