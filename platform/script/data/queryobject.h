#pragma once
// TIBQuery and TIBSQL as scripts use them: the statement's lines (SQL), its
// parameters bound by name, opening and walking the rows, executing, and the
// fields of the current row. A query with no transaction of the script's own
// works in one of its own, which the end of the run rolls back if still open.

#include "platform/script/data/fieldcache.h"
#include "platform/script/data/scriptresource.h"

#include <QStringList>
#include <memory>

namespace db {
class Database;
class Field;
class Query;
} // namespace db

namespace script {
class StringListObject;
class Unit;
} // namespace script

namespace script::data {

class FieldObject;
class ParamObject;
class TransactionObject;

class QueryObject : public ScriptResource, public std::enable_shared_from_this<QueryObject> {
public:
    QueryObject(const ClassInfo* classInfo, db::Database* database);
    ~QueryObject() override;

    // The dataset with the script's current lines; raises once released.
    db::Query& query(const QString& member);
    const std::shared_ptr<StringListObject>& sql() const { return m_sql; }

    std::shared_ptr<TransactionObject> transaction();
    void setTransaction(std::shared_ptr<TransactionObject> transaction);
    void setDatabase(db::Database* database);

    void open();
    void close();
    qint64 execSql();
    qint64 rowsAffected() const { return m_rowsAffected; }
    // TIBSQL: a statement that returns rows opens its cursor, any other is executed.
    void execQuery();
    std::shared_ptr<FieldObject> fieldByName(const QString& name);
    std::shared_ptr<FieldObject> field(int index);
    std::shared_ptr<ParamObject> paramByName(const QString& name);
    std::shared_ptr<ParamObject> param(int index);
    void release() noexcept override;

    // TDataSet, TIBQuery (a TDataSet) and TIBSQL.
    static void registerClasses(Unit& unit);

private:
    void syncSql();
    std::shared_ptr<FieldObject> wrap(db::Field* field);

    db::Database* m_database;
    std::unique_ptr<db::Query> m_query;
    std::shared_ptr<StringListObject> m_sql;
    QStringList m_appliedSql;
    std::shared_ptr<TransactionObject> m_transaction;
    FieldCache m_fields;
    qint64 m_rowsAffected = -1;
};

} // namespace script::data
