/*
 * Keeps the process-wide record that ties the resources made by scripts to the runs that made
 * them. A starting run pushes an empty list, track adds to the last list, and the end of the run
 * pops that list and releases whatever is still alive. Registration also fills the table of
 * exception classes from which raise takes the class of the errors it throws.
 */
#include "platform/script/data/dataaccess.h"

#include "platform/db/query.h"
#include "platform/script/classinfo.h"
#include "platform/script/data/databaseobject.h"
#include "platform/script/data/fieldobject.h"
#include "platform/script/data/paramobject.h"
#include "platform/script/data/queryobject.h"
#include "platform/script/data/scriptresource.h"
#include "platform/script/data/transactionobject.h"
#include "platform/script/engine.h"
#include "platform/script/exceptionobject.h"
#include "platform/script/scriptexception.h"
#include "platform/script/unit.h"

#include <algorithm>

namespace script::data {

DataAccess& DataAccess::instance()
{
    static DataAccess access;
    return access;
}

void DataAccess::registerClasses(Unit& unit)
{
    // A static initializer runs once per process, however many units are registered, so the
    // observer is added a single time.
    static const bool watching = [] {
        Engine::addRunObserver(&instance());
        return true;
    }();
    Q_UNUSED(watching);
    // Once per unit (look-ups walk the parents; only this unit's own classes count).
    if (std::any_of(unit.classes().begin(), unit.classes().end(),
                    [](const ClassInfo& declared) { return declared.name() == QLatin1String("TIBQuery"); }))
        return;
    // Listed from ancestor to descendant, so that each class named as an ancestor here is declared
    // before the class that needs it.
    const std::pair<const char*, const char*> exceptions[] = {{"EDatabaseError", "Exception"},
                                                              {"EIBError", "EDatabaseError"},
                                                              {"EIBInterBaseError", "EIBError"},
                                                              {"EInvalidOperation", "Exception"}};
    for (const auto& [name, ancestor] : exceptions)
        instance().m_exceptionClasses.insert(QString::fromLatin1(name),
                                             &unit.addClass(QString::fromLatin1(name), QString::fromLatin1(ancestor)));
    // In the order they name one another.
    FieldObject::registerClass(unit);
    ParamObject::registerClass(unit);
    DatabaseObject::registerClass(unit);
    TransactionObject::registerClass(unit);
    QueryObject::registerClasses(unit);
}

void DataAccess::setDefaultDatabase(DatabaseProvider provider)
{
    instance().m_database = std::move(provider);
}

db::Database* DataAccess::defaultDatabase()
{
    // A provider that was never set and one that returns null end the same way, in the script
    // error below.
    db::Database* database = instance().m_database ? instance().m_database() : nullptr;
    if (!database)
        raise(QStringLiteral("EIBInterBaseError"), QStringLiteral("Aucune base de données n'est attachée aux scripts"));
    return database;
}

void DataAccess::raise(const QString& className, const QString& message)
{
    auto raised = std::make_shared<ExceptionObject>(className, message);
    // A class name missing from the table leaves the exception without class info, but it is still
    // thrown with its name and message.
    if (const ClassInfo* declared = instance().m_exceptionClasses.value(className, nullptr))
        raised->setClassInfo(declared);
    throw ScriptException(std::move(raised));
}

db::DataSet* DataAccess::dataSetOf(Object* object)
{
    // The cast gives null for a null object as well as for one of another class. For a query, the
    // call also applies pending SQL edits and raises if the query was released.
    auto* query = dynamic_cast<QueryObject*>(object);
    return query ? &query->query(QStringLiteral("LoadFromDataset")) : nullptr;
}

void DataAccess::track(const std::shared_ptr<ScriptResource>& resource)
{
    // Outside a run nothing is recorded, and the resource lives as long as its owners keep it. The
    // list holds weak references, so tracking does not prolong a resource the script has dropped.
    if (!m_runs.empty())
        m_runs.back().push_back(resource);
}

void DataAccess::runStarting()
{
    m_runs.emplace_back();
}

void DataAccess::runEnded() noexcept
{
    if (m_runs.empty())
        return;
    // The list is taken off the stack before anything is released, so whatever is tracked during
    // the release goes to the enclosing run and not to the list being walked.
    std::vector<std::weak_ptr<ScriptResource>> ended = std::move(m_runs.back());
    m_runs.pop_back();
    // Latest first: a query closes before the transaction it worked in rolls back.
    for (auto it = ended.rbegin(); it != ended.rend(); ++it)
        if (std::shared_ptr<ScriptResource> resource = it->lock())
            resource->release();
}

} // namespace script::data
