/*
 * Runs a script's SQL through an owned db::Query and hands out its fields, parameters and
 * transaction as script objects. Calls from scripts mostly pass through query(), which checks that
 * the object is live and brings the statement up to date with the script's lines. Opening and
 * executing then make sure that a transaction exists and is started. Field wrappers are cached,
 * and the cache is emptied whenever the SQL, connection, transaction or open state changes.
 * Creation registers the object with DataAccess, so release() comes at the latest with the end of
 * the run that made it.
 */
#include "platform/script/data/queryobject.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_lexer.h"
#include "platform/db/transaction.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/data/databaseobject.h"
#include "platform/script/data/fieldobject.h"
#include "platform/script/data/paramobject.h"
#include "platform/script/data/transactionobject.h"
#include "platform/script/data/variantvalue.h"
#include "platform/script/scriptexception.h"
#include "platform/script/stringlistobject.h"
#include "platform/script/unit.h"

#include <QtDebug>

namespace script::data {

namespace {

// The classes the query hands out, found once when the classes are declared.
struct QueryClasses {
    // These stay null until registerClasses fills them, which has to happen before a query makes
    // its first wrapper.
    const ClassInfo* field = nullptr;
    const ClassInfo* param = nullptr;
    const ClassInfo* transaction = nullptr;
    const ClassInfo* database = nullptr;
};

QueryClasses& queryClasses()
{
    static QueryClasses classes;
    return classes;
}

QueryObject& queryOf(Object& instance)
{
    return static_cast<QueryObject&>(instance);
}

// Taking the base pointer lets field, parameter, transaction and list pointers convert on the way
// in, so the callbacks all return a plain Value.
Value objectValue(std::shared_ptr<Object> object)
{
    return Value(std::move(object));
}

// A method that takes no argument and gives nothing, with database errors made script errors.
MethodCallback onQuery(void (*work)(QueryObject&))
{
    // The work is a plain function pointer, so only lambdas without captures can be passed. It is
    // copied into the callback, which outlives this call.
    return [work](Object& instance, const ClassInfo&, const QString&, CallArguments&, const CallContext&) {
        VariantValue::guarded([&] { work(queryOf(instance)); });
        return Value();
    };
}

// A read-only Boolean or Integer state of the dataset.
template <class Result>
PropertyGetter datasetState(const QString& member, Result (*read)(db::Query&))
{
    // The member name is copied because the getter lives on after registration. Callers spell out
    // the result type, as in datasetState<int>, since it cannot be deduced from a lambda. Reading
    // a state goes through query(), so it too applies edited SQL first.
    return [member, read](Object& instance, const Value*) { return Value(read(queryOf(instance).query(member))); };
}

} // namespace

QueryObject::QueryObject(const ClassInfo* classInfo, db::Database* database)
    : ScriptResource(classInfo),
      m_database(database),
      m_query(std::make_unique<db::Query>()),
      m_sql(StringListObject::create())
{
    // Only the connection is set here; a transaction is made when one is first needed.
    m_query->setDatabase(database);
}

QueryObject::~QueryObject()
{
    // Does nothing when the end of the run has already released the query.
    release();
}

// The live check comes first, so a released query raises before its statement is touched. The
// member name tells requireLive what the script was calling.
db::Query& QueryObject::query(const QString& member)
{
    requireLive(member);
    syncSql();
    return *m_query;
}

void QueryObject::syncSql()
{
    // The script edits its lines freely; they reach the statement when it is next used.
    if (m_sql->lines() == m_appliedSql)
        return;
    // Reached only when the lines differ from those last applied. Without the comparison above, a
    // loop that tests Eof and calls Next would set the SQL again on every row.
    m_appliedSql = m_sql->lines();
    // The wrappers belong to the old statement's fields and must go before the new text replaces
    // it.
    m_fields.clear();
    m_query->setSql(m_appliedSql);
}

// Returns the transaction assigned by the script or, failing that, makes one on the query's
// connection. Reading the Transaction property is enough to create it.
std::shared_ptr<TransactionObject> QueryObject::transaction()
{
    if (!m_transaction) {
        m_transaction = std::make_shared<TransactionObject>(queryClasses().transaction, m_database);
        // A transaction made here is tracked like one of the script's own resources, so it ends
        // with the run even if something else still refers to it.
        DataAccess::instance().track(m_transaction);
        m_query->setTransaction(&m_transaction->transaction(QStringLiteral("Transaction")));
    }
    return m_transaction;
}

void QueryObject::setTransaction(std::shared_ptr<TransactionObject> transaction)
{
    requireLive(QStringLiteral("Transaction"));
    // The query is closed while its old transaction is still attached, because an open result
    // belongs to the transaction it was read in. The field wrappers refer to that result and go
    // with it.
    m_query->close();
    m_fields.clear();
    m_transaction = std::move(transaction);
    // Assigning nil detaches the transaction; the next open or execSql then makes a new one
    // through transaction().
    m_query->setTransaction(m_transaction ? &m_transaction->transaction(QStringLiteral("Transaction")) : nullptr);
}

void QueryObject::setDatabase(db::Database* database)
{
    requireLive(QStringLiteral("Database"));
    // The order is the same as for a new transaction: close on the old connection, drop the
    // wrappers, then switch.
    m_query->close();
    m_fields.clear();
    m_database = database;
    m_query->setDatabase(database);
}

void QueryObject::open()
{
    db::Query& q = query(QStringLiteral("Open"));
    // Called for its effect, not its result: it guarantees that m_query has a transaction to start
    // two lines below.
    transaction();
    // Wrappers from an earlier opening must not be served for the new result, so scripts get new
    // ones after each Open.
    m_fields.clear();
    m_query->transaction()->ensureStarted();
    q.open();
}

void QueryObject::close()
{
    db::Query& q = query(QStringLiteral("Close"));
    // The cache is emptied before the close, so it never holds wrappers for fields the close has
    // done away with.
    m_fields.clear();
    q.close();
}

// Starts the transaction if need be but does not commit: the changes stay pending until the script
// commits, and are rolled back with the run if it does not. The count is stored as well as
// returned, so that it can be asked for later.
qint64 QueryObject::execSql()
{
    db::Query& q = query(QStringLiteral("ExecSQL"));
    transaction();
    m_query->transaction()->ensureStarted();
    m_rowsAffected = q.execSQL();
    return m_rowsAffected;
}

void QueryObject::execQuery()
{
    // The result is not needed, but the call is: it applies edited SQL, so that the first word
    // below is read from the current text and not the previous one.
    query(QStringLiteral("ExecQuery"));
    const QStringList words = db::SqlLexer::leadingWords(m_query->sqlText(), 1);
    const QString first = words.isEmpty() ? QString() : words.constFirst().toUpper();
    // WITH opens a query with common table expressions, which gives rows like a SELECT. "select *
    // from T" is upper-cased to SELECT and opened, while "update T set A = 1" is executed. An
    // empty text gives an empty word and goes to execSql too.
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH"))
        open();
    else
        execSql();
}

// The wrapper watches the field without owning it, so it can outlive the field and then raises
// when used.
std::shared_ptr<FieldObject> QueryObject::wrap(db::Field* field)
{
    return std::make_shared<FieldObject>(queryClasses().field, field);
}

std::shared_ptr<FieldObject> QueryObject::fieldByName(const QString& name)
{
    // Must come before the cache is searched: if the SQL was edited, this call empties the cache,
    // and a wrapper of the old statement cannot be found.
    db::Query& q = query(QStringLiteral("FieldByName"));
    // Scripts ask for the same fields on every row: one wrapper per name spelling.
    if (const std::shared_ptr<FieldObject>* cached = m_fields.find(name))
        return *cached;
    // An unknown name throws here, before the insertion, so a failed look-up leaves nothing in the
    // cache.
    std::shared_ptr<FieldObject> made = VariantValue::guarded([&] { return wrap(q.fieldByName(name)); });
    m_fields.insert(name, made);
    return made;
}

std::shared_ptr<FieldObject> QueryObject::field(int index)
{
    db::Query& q = query(QStringLiteral("Fields"));
    // Valid indexes run from 0 to fieldCount() - 1: with three fields, 2 is the last one accepted
    // and 3 raises.
    if (index < 0 || index >= q.fieldCount())
        DataAccess::raise(QStringLiteral("EDatabaseError"),
                          QStringLiteral("Indice de champ hors limites (%1)").arg(index));
    return fieldByName(q.field(index)->fieldName());
}

std::shared_ptr<ParamObject> QueryObject::paramByName(const QString& name)
{
    db::Query& q = query(QStringLiteral("ParamByName"));
    if (!q.hasParam(name))
        DataAccess::raise(QStringLiteral("EDatabaseError"), QStringLiteral("Paramètre %1 introuvable").arg(name));
    // A new handle is made on each call, which costs nothing in consistency because the value
    // stays in the query. shared_from_this requires the query to be owned by a shared pointer, as
    // the script constructor arranges with make_shared.
    return std::make_shared<ParamObject>(queryClasses().param, shared_from_this(), name);
}

std::shared_ptr<ParamObject> QueryObject::param(int index)
{
    db::Query& q = query(QStringLiteral("Params"));
    // Same limits as for fields: with two parameters, 0 and 1 are accepted, -1 and 2 raise.
    if (index < 0 || index >= q.paramCount())
        DataAccess::raise(QStringLiteral("EDatabaseError"),
                          QStringLiteral("Indice de paramètre hors limites (%1)").arg(index));
    return paramByName(q.paramName(index));
}

// Reached from the destructor and from the end of a run, whichever comes first; the check on
// released() makes the second call harmless.
void QueryObject::release() noexcept
{
    if (released())
        return;
    // Marked before the closing work, so a call that comes back in meanwhile returns at once, and
    // later calls through query() are refused.
    markReleased();
    m_fields.clear();
    // A failed close is logged and goes no further: an exception leaving a noexcept function would
    // end the process. The transaction below is then still released.
    try {
        m_query->close();
    } catch (const db::DatabaseError& error) {
        qWarning() << "Requête d'un script non fermée :" << error.message();
    }
    if (m_transaction)
        m_transaction->release();
}

void QueryObject::registerClasses(Unit& unit)
{
    QueryClasses& classes = queryClasses();
    // The four classes must already be declared in the unit, which is why DataAccess registers
    // this class last.
    classes.field = unit.findClass(QStringLiteral("TField"));
    classes.param = unit.findClass(QStringLiteral("TParam"));
    classes.transaction = unit.findClass(QStringLiteral("TIBTransaction"));
    classes.database = unit.findClass(QStringLiteral("TIBDatabase"));

    // No constructor is added to TDataSet itself; it carries the members that TIBQuery and TIBSQL
    // inherit.
    ClassInfo& dataSet = unit.addClass(QStringLiteral("TDataSet"), QStringLiteral("TComponent"));
    // The return type is spelled out because the lambda would otherwise return a pointer to
    // QueryObject, not to the base class.
    const auto construct = [](const ClassInfo& classType, CallArguments&,
                              const CallContext&) -> std::shared_ptr<Object> {
        auto created = std::make_shared<QueryObject>(&classType, DataAccess::defaultDatabase());
        // Ties the query to the innermost run from its creation, before the script can open
        // anything with it.
        DataAccess::instance().track(created);
        return created;
    };
    dataSet.addMethod(QStringLiteral("procedure Open;"), onQuery([](QueryObject& q) { q.open(); }));
    dataSet.addMethod(QStringLiteral("procedure Close;"), onQuery([](QueryObject& q) { q.close(); }));
    dataSet.addMethod(QStringLiteral("procedure First;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("First")).first(); }));
    dataSet.addMethod(QStringLiteral("procedure Next;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("Next")).next(); }));
    dataSet.addMethod(QStringLiteral("procedure Prior;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("Prior")).prior(); }));
    dataSet.addMethod(QStringLiteral("procedure Last;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("Last")).last(); }));
    dataSet.addMethod(QStringLiteral("procedure Edit;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("Edit")).edit(); }));
    dataSet.addMethod(QStringLiteral("procedure Post;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("Post")).post(); }));
    dataSet.addMethod(QStringLiteral("procedure Cancel;"),
                      onQuery([](QueryObject& q) { q.query(QStringLiteral("Cancel")).cancel(); }));
    dataSet.addMethod(
        QStringLiteral("function FieldByName(const FieldName: string): TField;"),
        [](Object& instance, const ClassInfo&, const QString&, CallArguments& arguments, const CallContext&) {
            // Read in place: the engine has already made the argument the declared string.
            return objectValue(queryOf(instance).fieldByName(arguments[0].rawString()));
        });
    dataSet.addIndexedProperty(QStringLiteral("Fields"), QStringLiteral("Integer"), QStringLiteral("TField"),
                               [](Object& instance, const Value* index) {
                                   // The script's index is narrowed to int and its range checked
                                   // in field().
                                   return objectValue(queryOf(instance).field(int(index->toInteger())));
                               });
    dataSet.addProperty(QStringLiteral("FieldCount"), QStringLiteral("Integer"),
                        datasetState<int>(QStringLiteral("FieldCount"), [](db::Query& q) { return q.fieldCount(); }));
    dataSet.addProperty(QStringLiteral("Eof"), QStringLiteral("Boolean"),
                        datasetState<bool>(QStringLiteral("Eof"), [](db::Query& q) { return q.eof(); }));
    dataSet.addProperty(QStringLiteral("Bof"), QStringLiteral("Boolean"),
                        datasetState<bool>(QStringLiteral("Bof"), [](db::Query& q) { return q.bof(); }));
    dataSet.addProperty(QStringLiteral("IsEmpty"), QStringLiteral("Boolean"),
                        datasetState<bool>(QStringLiteral("IsEmpty"), [](db::Query& q) { return q.isEmpty(); }));
    dataSet.addProperty(QStringLiteral("RecordCount"), QStringLiteral("Integer"),
                        datasetState<int>(QStringLiteral("RecordCount"), [](db::Query& q) { return q.recordCount(); }));
    // Writing this property acts like the methods: Active := True opens the query and Active :=
    // False closes it, within the same guard against database errors.
    dataSet.addProperty(QStringLiteral("Active"), QStringLiteral("Boolean"),
                        datasetState<bool>(QStringLiteral("Active"), [](db::Query& q) { return q.active(); }),
                        [](Object& instance, const Value*, const Value& value) {
                            VariantValue::guarded(
                                [&] { value.toBoolean() ? queryOf(instance).open() : queryOf(instance).close(); });
                        });

    // What both statements of the IB data access share: lines, parameters, transaction.
    const auto addStatementMembers = [&classes](ClassInfo& statement) {
        // Hands out the query's own list, not a copy, so lines added by the script are seen by
        // syncSql at the next use. There is no setter: the text changes through the list.
        statement.addProperty(QStringLiteral("SQL"), QStringLiteral("TStrings"),
                              [](Object& instance, const Value*) { return objectValue(queryOf(instance).sql()); });
        statement.addMethod(QStringLiteral("procedure Prepare;"),
                            onQuery([](QueryObject& q) { q.query(QStringLiteral("Prepare")).prepare(); }));
        statement.addMethod(QStringLiteral("procedure Unprepare;"),
                            onQuery([](QueryObject& q) { q.query(QStringLiteral("Unprepare")).unprepare(); }));
        statement.addMethod(
            QStringLiteral("function ParamByName(const Value: string): TParam;"),
            [](Object& instance, const ClassInfo&, const QString&, CallArguments& arguments, const CallContext&) {
                return objectValue(queryOf(instance).paramByName(arguments[0].toString()));
            });
        statement.addIndexedProperty(QStringLiteral("Params"), QStringLiteral("Integer"), QStringLiteral("TParam"),
                                     [](Object& instance, const Value* index) {
                                         return objectValue(queryOf(instance).param(int(index->toInteger())));
                                     });
        statement.addProperty(
            QStringLiteral("ParamCount"), QStringLiteral("Integer"),
            datasetState<int>(QStringLiteral("ParamCount"), [](db::Query& q) { return q.paramCount(); }));
        statement.addProperty(
            QStringLiteral("Transaction"), QStringLiteral("TIBTransaction"),
            [](Object& instance, const Value*) { return objectValue(queryOf(instance).transaction()); },
            [](Object& instance, const Value*, const Value& value) {
                // Nil, or an object that is no transaction, arrives as null and detaches the
                // current one.
                queryOf(instance).setTransaction(std::dynamic_pointer_cast<TransactionObject>(value.toObject()));
            });
        statement.addProperty(
            QStringLiteral("Database"), QStringLiteral("TIBDatabase"),
            [&classes](Object& instance, const Value*) {
                // A new wrapper is built for each read, because the query keeps the connection and
                // not the script object that was assigned.
                return objectValue(std::make_shared<DatabaseObject>(
                    classes.database, queryOf(instance).query(QStringLiteral("Database")).database()));
            },
            [](Object& instance, const Value*, const Value& value) {
                // Nil or an object of another class gives null here, and the query goes back to
                // the host's connection.
                auto* database = dynamic_cast<DatabaseObject*>(value.objectPointer());
                QueryObject& q = queryOf(instance);
                q.setDatabase(database ? database->database() : DataAccess::defaultDatabase());
                // Done after setDatabase, so the transaction is attached to a query already closed
                // and switched. With no default transaction, the query's own is left as it was.
                if (database && database->defaultTransaction())
                    q.setTransaction(database->defaultTransaction());
            });
        statement.addMethod(QStringLiteral("procedure ExecSQL;"), onQuery([](QueryObject& q) { q.execSql(); }));
        statement.addProperty(QStringLiteral("RowsAffected"), QStringLiteral("Integer"),
                              [](Object& instance, const Value*) { return Value(queryOf(instance).rowsAffected()); });
    };

    ClassInfo& query = unit.addClass(QStringLiteral("TIBQuery"), QStringLiteral("TDataSet"));
    // Both statement classes share this constructor; the class info it receives tells the object
    // which of the two it is.
    query.addConstructor(QStringLiteral("constructor Create(AOwner: TComponent);"), construct);
    addStatementMembers(query);

    // TIBSQL is no dataset in the old data access, but scripts walk it the same way.
    ClassInfo& sql = unit.addClass(QStringLiteral("TIBSQL"), QStringLiteral("TDataSet"));
    sql.addConstructor(QStringLiteral("constructor Create(AOwner: TComponent);"), construct);
    addStatementMembers(sql);
    // Only TIBSQL has this method, which chooses between opening and executing by the first word
    // of the SQL.
    sql.addMethod(QStringLiteral("procedure ExecQuery;"), onQuery([](QueryObject& q) { q.execQuery(); }));
}

} // namespace script::data
