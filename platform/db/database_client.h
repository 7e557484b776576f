#pragma once
// Anything that must close before its connection goes away (datasets, statements,
// events) registers with Database::addClient.

namespace db {

class DatabaseClient {
public:
    virtual ~DatabaseClient() = default;
    virtual void databaseDisconnecting() = 0;
};

} // namespace db
