#pragma once
// TIBDatabase as scripts see it: the application's connection, which a script
// may name for its queries and transactions but never opens or closes.

#include "platform/script/object.h"

#include <memory>

namespace db {
class Database;
}

namespace script {
class Unit;
}

namespace script::data {

class TransactionObject;

class DatabaseObject : public Object {
public:
    DatabaseObject(const ClassInfo* classInfo, db::Database* database);

    db::Database* database() const { return m_database; }
    std::shared_ptr<TransactionObject> defaultTransaction() const { return m_defaultTransaction; }
    void setDefaultTransaction(std::shared_ptr<TransactionObject> transaction);

    static void registerClass(Unit& unit);

private:
    db::Database* m_database;
    std::shared_ptr<TransactionObject> m_defaultTransaction;
};

} // namespace script::data
