/*
 * Presents the host's connection to scripts as an object that borrows it. The constructor callback
 * obtains the connection from DataAccess, and the property callbacks recover the object through
 * databaseOf before they read it. The default transaction is merely stored here; it takes effect
 * when a script assigns this object to the Database property of a statement.
 */
#include "platform/script/data/databaseobject.h"

#include "platform/db/database.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/data/transactionobject.h"
#include "platform/script/scriptexception.h"
#include "platform/script/unit.h"

namespace script::data {

namespace {

// The cast is unchecked and relies on the callbacks being registered on TIBDatabase alone.
DatabaseObject& databaseOf(Object& instance)
{
    return static_cast<DatabaseObject&>(instance);
}

} // namespace

DatabaseObject::DatabaseObject(const ClassInfo* classInfo, db::Database* database)
    : Object(classInfo),
      m_database(database)
{}

void DatabaseObject::setDefaultTransaction(std::shared_ptr<TransactionObject> transaction)
{
    m_defaultTransaction = std::move(transaction);
}

void DatabaseObject::registerClass(Unit& unit)
{
    ClassInfo& database = unit.addClass(QStringLiteral("TIBDatabase"), QStringLiteral("TComponent"));
    database.addConstructor(QStringLiteral("constructor Create(AOwner: TComponent);"),
                            [](const ClassInfo& classType, CallArguments&, const CallContext&) {
                                // With no host connection defaultDatabase raises, so Create fails
                                // in the script and no object is made. The class passed on is the
                                // one being constructed.
                                return std::make_shared<DatabaseObject>(&classType, DataAccess::defaultDatabase());
                            });
    // The application's connection is open for the whole run: scripts may ask, never change it.
    database.addProperty(
        QStringLiteral("Connected"), QStringLiteral("Boolean"),
        [](Object& instance, const Value*) {
            db::Database* connection = databaseOf(instance).database();
            // A missing connection reads as False, like a closed one.
            return Value(connection && connection->connected());
        },
        [](Object& instance, const Value*, const Value& value) {
            db::Database* connection = databaseOf(instance).database();
            // Assigning the state the connection already has is accepted and does nothing. While
            // it is open, Connected := True passes and Connected := False raises.
            if (value.toBoolean() != (connection && connection->connected()))
                DataAccess::raise(QStringLiteral("EIBInterBaseError"),
                                  QStringLiteral("La connexion de l'application ne s'ouvre ni ne se ferme "
                                                 "depuis un script"));
        });
    database.addProperty(QStringLiteral("DatabaseName"), QStringLiteral("string"), [](Object& instance, const Value*) {
        db::Database* connection = databaseOf(instance).database();
        return Value(connection ? connection->databaseName() : QString());
    });
    database.addProperty(
        QStringLiteral("DefaultTransaction"), QStringLiteral("TIBTransaction"),
        [](Object& instance, const Value*) {
            return Value(std::static_pointer_cast<Object>(databaseOf(instance).defaultTransaction()));
        },
        [](Object& instance, const Value*, const Value& value) {
            // Nil, or an object of another class, becomes a null pointer here and so removes the
            // default transaction.
            auto transaction = std::dynamic_pointer_cast<TransactionObject>(value.toObject());
            databaseOf(instance).setDefaultTransaction(std::move(transaction));
        });
}

} // namespace script::data
