/*
 * Gives scripts the class TIBTransaction, each object of which owns one db::Transaction. The
 * transaction methods and the two state properties reach it through transaction(member), which
 * raises once the object is released. The script constructor starts from the default database and
 * registers the object with DataAccess, and release() rolls back whatever is still active.
 * registerClass needs TIBDatabase to be in the unit already.
 */
#include "platform/script/data/transactionobject.h"

#include "platform/db/database_error.h"
#include "platform/db/transaction.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/data/databaseobject.h"
#include "platform/script/data/variantvalue.h"
#include "platform/script/scriptexception.h"
#include "platform/script/unit.h"

#include <QtDebug>

namespace script::data {

namespace {

// The cast is unchecked: it relies on these callbacks being registered only on TIBTransaction,
// whose constructor creates a TransactionObject.
TransactionObject& transactionOf(Object& instance)
{
    return static_cast<TransactionObject&>(instance);
}

// One method of the class, run on the live transaction with database errors made script errors.
MethodCallback onTransaction(const QString& member, void (*work)(db::Transaction&))
{
    // The member name is captured by value because the callback runs long after registration; it
    // ends up in the error raised for a released object.
    return [member, work](Object& instance, const ClassInfo&, const QString&, CallArguments&, const CallContext&) {
        VariantValue::guarded([&] { work(transactionOf(instance).transaction(member)); });
        return Value();
    };
}

} // namespace

TransactionObject::TransactionObject(const ClassInfo* classInfo, db::Database* database)
    : ScriptResource(classInfo),
      m_database(database),
      m_transaction(std::make_unique<db::Transaction>(database))
{
    // Agrees with release(): only an explicit commit is meant to keep a script's writes.
    m_transaction->setDefaultAction(db::EndAction::Rollback);
}

// Covers an object destroyed before it was released; after an earlier release() the call returns
// at once.
TransactionObject::~TransactionObject()
{
    release();
}

// The reference stays owned by this object, so callers fetch it anew for each operation, which
// also repeats the check.
db::Transaction& TransactionObject::transaction(const QString& member)
{
    requireLive(member);
    return *m_transaction;
}

void TransactionObject::setDatabase(db::Database* database)
{
    m_database = database;
    // A running transaction is not moved to another connection; the new database is handed over
    // only while none is active.
    if (m_transaction && !m_transaction->active())
        m_transaction->setDatabase(database);
}

void TransactionObject::release() noexcept
{
    if (released())
        return;
    // Marked before the rollback, so the object is closed to scripts even if the rollback fails,
    // and a second call does nothing.
    markReleased();
    if (!m_transaction || !m_transaction->active())
        return;
    // The function is noexcept, so a DatabaseError leaving it would terminate the program; it is
    // logged instead.
    try {
        m_transaction->rollback();
    } catch (const db::DatabaseError& error) {
        // The connection may be gone with the run; the server then ends the transaction itself.
        qWarning() << "Transaction d'un script non annulée :" << error.message();
    }
}

void TransactionObject::registerClass(Unit& unit)
{
    ClassInfo& transaction = unit.addClass(QStringLiteral("TIBTransaction"), QStringLiteral("TComponent"));
    transaction.addConstructor(
        QStringLiteral("constructor Create(AOwner: TComponent);"),
        [](const ClassInfo& classType, CallArguments&, const CallContext&) -> std::shared_ptr<Object> {
            auto created = std::make_shared<TransactionObject>(&classType, DataAccess::defaultDatabase());
            // Tracking lets the end of the run release the transaction even when a script variable
            // still refers to it.
            DataAccess::instance().track(created);
            return created;
        });
    transaction.addMethod(QStringLiteral("procedure StartTransaction;"),
                          onTransaction(QStringLiteral("StartTransaction"), [](db::Transaction& t) { t.start(); }));
    transaction.addMethod(QStringLiteral("procedure Commit;"),
                          onTransaction(QStringLiteral("Commit"), [](db::Transaction& t) { t.commit(); }));
    transaction.addMethod(QStringLiteral("procedure Rollback;"),
                          onTransaction(QStringLiteral("Rollback"), [](db::Transaction& t) { t.rollback(); }));
    transaction.addMethod(
        QStringLiteral("procedure CommitRetaining;"),
        onTransaction(QStringLiteral("CommitRetaining"), [](db::Transaction& t) { t.commitRetaining(); }));
    transaction.addMethod(
        QStringLiteral("procedure RollbackRetaining;"),
        onTransaction(QStringLiteral("RollbackRetaining"), [](db::Transaction& t) { t.rollbackRetaining(); }));
    transaction.addProperty(
        QStringLiteral("InTransaction"), QStringLiteral("Boolean"), [](Object& instance, const Value*) {
            return Value(transactionOf(instance).transaction(QStringLiteral("InTransaction")).active());
        });
    transaction.addProperty(
        QStringLiteral("Active"), QStringLiteral("Boolean"),
        [](Object& instance, const Value*) {
            return Value(transactionOf(instance).transaction(QStringLiteral("Active")).active());
        },
        [](Object& instance, const Value*, const Value& value) {
            db::Transaction& t = transactionOf(instance).transaction(QStringLiteral("Active"));
            // Only a change of state acts: True on an active transaction does nothing, and False
            // on an active one rolls back rather than commits.
            VariantValue::guarded([&] {
                if (value.toBoolean() && !t.active())
                    t.start();
                else if (!value.toBoolean() && t.active())
                    t.rollback();
            });
        });
    // TIBDatabase is declared first, so the getter can type what it hands out.
    const ClassInfo* databaseClass = unit.findClass(QStringLiteral("TIBDatabase"));
    transaction.addProperty(
        QStringLiteral("DefaultDatabase"), QStringLiteral("TIBDatabase"),
        [databaseClass](Object& instance, const Value*) {
            // Each read builds a new wrapper around the current database pointer, so two reads
            // give different script objects for the same database.
            return Value(std::static_pointer_cast<Object>(
                std::make_shared<DatabaseObject>(databaseClass, transactionOf(instance).database())));
        },
        [](Object& instance, const Value*, const Value& value) {
            // An object of another class makes the cast null, and the transaction then returns to
            // the default database.
            auto* database = dynamic_cast<DatabaseObject*>(value.objectPointer());
            transactionOf(instance).setDatabase(database ? database->database() : DataAccess::defaultDatabase());
        });
}

} // namespace script::data
