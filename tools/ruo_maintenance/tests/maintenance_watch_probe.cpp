// A stand-in for a running application in the shared-database test: attaches
// to the database given as argument (through the engine's configuration
// beside this program, as installed), says so on standard output, and runs the
// maintenance watch until it announces the maintenance (exit 0) or a minute
// has gone by (exit 1).

#include "shell/UMaintenanceWatch.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/engine_root.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    db::EngineRoot::useRootBeside(QCoreApplication::applicationDirPath());
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: maintenance_watch_probe DATABASE" << Qt::endl;
        return 2;
    }
    db::Database database;
    database.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    database.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")});
    try {
        database.connect();
    } catch (const db::DatabaseError& error) {
        out << "refused: " << error.message() << Qt::endl;
        return 1;
    }
    out << "attached" << Qt::endl;
    TMaintenanceWatch watch(&database);
    bool announced = false;
    QObject::connect(&watch, &TMaintenanceWatch::maintenanceAnnounced, [&announced] { announced = true; });
    QElapsedTimer clock;
    clock.start();
    while (!announced && clock.elapsed() < 60000) {
        watch.ThreadMaintenanceTimer();
        QThread::msleep(50);
    }
    out << (announced ? "announced" : "not announced") << Qt::endl;
    return announced ? 0 : 1;
}
