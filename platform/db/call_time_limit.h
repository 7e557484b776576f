#pragma once
// Sets how long a call on a database's server attachment may run, for the
// lifetime of the object: a statement known to run long (a report's query, a
// statement typed in an SQL editor) raises the limit, or lifts it (0), and
// the previous limit comes back after it.

#include "platform/db/database.h"

#include <QPointer>

namespace db {

class CallTimeLimit {
public:
    CallTimeLimit(Database* database, int seconds);
    ~CallTimeLimit();
    CallTimeLimit(const CallTimeLimit&) = delete;
    CallTimeLimit& operator=(const CallTimeLimit&) = delete;

private:
    QPointer<Database> m_database;
    int m_previous;
};

} // namespace db
