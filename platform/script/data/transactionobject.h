#pragma once
// TIBTransaction as scripts use it: started, committed or rolled back by the
// script; rolled back when the run that created it ends with it still active.

#include "platform/script/data/scriptresource.h"

#include <memory>

namespace db {
class Database;
class Transaction;
} // namespace db

namespace script {
class Unit;
}

namespace script::data {

class TransactionObject : public ScriptResource {
public:
    TransactionObject(const ClassInfo* classInfo, db::Database* database);
    ~TransactionObject() override;

    db::Transaction& transaction(const QString& member);
    db::Database* database() const { return m_database; }
    void setDatabase(db::Database* database);
    void release() noexcept override;

    static void registerClass(Unit& unit);

private:
    db::Database* m_database;
    std::unique_ptr<db::Transaction> m_transaction;
};

} // namespace script::data
