#pragma once
// The data access attached to the script engine for stored scripts: declares
// TIBDatabase, TIBTransaction, TDataSet, TIBQuery, TIBSQL, TField and TParam
// to a unit, gives their queries the host's connection, and ends with each
// run what that run created: its open transactions are rolled back, its
// statements closed, however the run ended.

#include "platform/script/runobserver.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {
class Database;
class DataSet;
} // namespace db

namespace script {
class ClassInfo;
class Object;
class Unit;
} // namespace script

namespace script::data {

class ScriptResource;

class DataAccess : public RunObserver {
public:
    static DataAccess& instance();

    // Once per unit; the first call starts watching the runs of every engine.
    static void registerClasses(Unit& unit);
    // The connection of every query and transaction a script creates.
    using DatabaseProvider = std::function<db::Database*()>;
    static void setDefaultDatabase(DatabaseProvider provider);
    // Raises the script error EIBInterBaseError when the host gave none.
    static db::Database* defaultDatabase();

    // Raises the script exception of that class (EDatabaseError, EIBInterBaseError,
    // EInvalidOperation), which scripts can catch by its class.
    [[noreturn]] static void raise(const QString& className, const QString& message);

    // The dataset of a TIBQuery or TIBSQL object; null for any other object.
    static db::DataSet* dataSetOf(Object* object);

    // An object made while a run goes on belongs to the innermost run.
    void track(const std::shared_ptr<ScriptResource>& resource);
    int activeRuns() const { return int(m_runs.size()); }

    void runStarting() override;
    void runEnded() noexcept override;

private:
    DataAccess() = default;

    std::vector<std::vector<std::weak_ptr<ScriptResource>>> m_runs;
    DatabaseProvider m_database;
    QHash<QString, const ClassInfo*> m_exceptionClasses;
};

} // namespace script::data
