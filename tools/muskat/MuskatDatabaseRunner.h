#pragma once
// Runs the model importer's work for one database on an attachment of its
// own: on a connection worker, so that the waiting window keeps painting,
// while the calling thread waits in an event loop.

#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Database;
}

class TMuskatDatabaseRunner {
public:
    using Work = std::function<void(db::Database& database)>;
    virtual ~TMuskatDatabaseRunner() = default;
    // Attaches, runs work and detaches; raises db::DatabaseError with the
    // server's message when the attachment or the work fails.
    virtual void run(const QString& databaseName, const QStringList& params, const Work& work);
};
