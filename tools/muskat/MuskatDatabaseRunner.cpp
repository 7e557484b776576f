/*
 * Runs one piece of database work on a connection worker and returns when it is done, waiting in a
 * local event loop. Attachment and work are two numbered tasks, and a failure of either is thrown
 * as a DatabaseError.
 */
#include "tools/muskat/MuskatDatabaseRunner.h"

#include "platform/db/connection_worker.h"
#include "platform/db/database_error.h"

#include <QEventLoop>
#include <QHash>
#include <QPair>

void TMuskatDatabaseRunner::run(const QString& databaseName, const QStringList& params, const Work& work)
{
    db::ConnectionWorker worker;
    QEventLoop loop;
    QHash<quint64, QPair<bool, QString>> reports;
    // Connected before anything is queued, so that no report is missed.
    QObject::connect(&worker, &db::ConnectionWorker::finished, &loop,
                     [&](quint64 number, bool succeeded, const QString& error) {
                         reports.insert(number, {succeeded, error});
                         loop.quit();
                     });
    const quint64 attachment = worker.connect(databaseName, params);
    // work is captured by reference, which holds because run waits for this task's report before
    // it returns.
    const quint64 task = worker.post([&work](db::Database& database) {
        // A refused attachment is reported by its own task.
        if (database.connected())
            work(database);
    });
    // The attachment's report ends the loop too, so it is entered again until the work's own
    // number is in.
    while (!reports.contains(task))
        loop.exec();
    worker.stop();
    // The attachment is looked at first, so its error is the one thrown when both failed.
    for (const quint64 number : {attachment, task})
        if (!reports.value(number).first)
            throw db::DatabaseError(reports.value(number).second);
}
