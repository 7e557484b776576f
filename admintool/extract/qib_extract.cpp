/*
 * Carries a request through to the finished script in m_items: picks the transaction to read in,
 * starts it when idle, lets the DDL writers append their text through one ExtractContext, then
 * ends what was started here. A single object goes through dispatch, a whole database through
 * runWholeDatabase, which fixes the order of the sections. Calls to beginRead and endRead come in
 * pairs, and the flag returned by the first must reach the second, so that a transaction the
 * caller had already started is left running. Changing the database or the transaction drops the
 * context, which is built for one pair of them.
 */
#include "admintool/extract/qib_extract.h"

#include "admintool/extract/data_writer.h"
#include "admintool/extract/description_ddl_writer.h"
#include "admintool/extract/extract_context.h"
#include "admintool/extract/grant_ddl_writer.h"
#include "admintool/extract/object_ddl_writer.h"
#include "admintool/extract/program_ddl_writer.h"
#include "admintool/extract/table_ddl_writer.h"
#include "admintool/extract/type_texts.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"

namespace wyn {

// Both casts give null for a null owner or one of another class; the component then has no
// database until a setter supplies one.
TQIBExtract::TQIBExtract(QObject* owner) : QObject(owner)
{
    if (auto* database = qobject_cast<db::Database*>(owner))
        setDatabase(database);
    else if (auto* transaction = qobject_cast<db::Transaction*>(owner))
        setTransaction(transaction);
}

// Defined here because the header only forward-declares ExtractContext, and the unique_ptr that
// owns it needs the complete type to delete it.
TQIBExtract::~TQIBExtract() = default;

void TQIBExtract::setDatabase(db::Database* database)
{
    if (m_database == database)
        return;
    m_database = database;
    // The component's own transaction was made for the previous database, so it goes too;
    // beginRead makes a new one when needed.
    m_ownTransaction.reset();
    m_context.reset();
}

db::Transaction* TQIBExtract::Transaction() const
{
    // An assigned transaction goes before the component's own. The result is null until one is
    // assigned or a read has made one.
    return m_transaction ? m_transaction.data() : m_ownTransaction.get();
}

void TQIBExtract::setTransaction(db::Transaction* transaction)
{
    if (m_transaction == transaction)
        return;
    m_transaction = transaction;
    // A database set earlier is kept; the transaction's is taken when there is none.
    if (!m_database && transaction && transaction->database())
        m_database = transaction->database();
    // The context was given the former transaction when it was built, so beginRead has to build
    // another.
    m_context.reset();
}

QString TQIBExtract::text() const
{
    return m_items.join(QStringLiteral("\r\n"));
}

db::DatabaseInfo TQIBExtract::DatabaseInfo() const
{
    requireDatabase();
    return m_database->info();
}

void TQIBExtract::requireDatabase() const
{
    // m_database is a QPointer and turns null when the database object is destroyed elsewhere, so
    // the test is repeated for a new read rather than made once.
    if (!m_database)
        throw db::DatabaseError(QStringLiteral("The extraction has no database"));
}

bool TQIBExtract::beginRead()
{
    requireDatabase();
    if (!m_transaction && !m_ownTransaction) {
        m_ownTransaction = std::make_unique<db::Transaction>(m_database);
        // A read-only snapshot: the catalogue queries of one extraction see the same state even if
        // other connections commit changes meanwhile.
        m_ownTransaction->setParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    }
    if (!m_context)
        m_context = std::make_unique<ExtractContext>(m_database, Transaction(), m_items);
    // Must be taken before start(): afterwards the transaction is active in either case, and
    // endRead could not tell who started it.
    const bool startHere = !Transaction()->active();
    if (startHere)
        Transaction()->start();
    m_context->refresh();
    return startHere;
}

void TQIBExtract::endRead(bool startedHere, bool succeeded)
{
    db::Transaction* transaction = Transaction();
    // A transaction that was already running stays open, on failure too; its owner decides how it
    // ends.
    if (!startedHere || !transaction || !transaction->active())
        return;
    if (succeeded)
        transaction->commit();
    else
        transaction->rollback();
}

void TQIBExtract::ExtractObject(TExtractObjectTypes objectType, const QString& objectName, TExtractTypes extractTypes)
{
    m_items.clear();
    if (objectType == TExtractObjectTypes::eoDatabase) {
        ExtractWholeDatabase();
        return;
    }
    const bool startedHere = beginRead();
    try {
        dispatch(objectType, objectName.trimmed(), extractTypes);
    } catch (...) {
        endRead(startedHere, false);
        throw;
    }
    endRead(startedHere, true);
}

void TQIBExtract::dispatch(TExtractObjectTypes objectType, const QString& name, TExtractTypes types)
{
    ExtractContext& context = *m_context;
    TableDdlWriter tables(context);
    ProgramDdlWriter programs(context);
    ObjectDdlWriter objects(context);
    GrantDdlWriter grants(context);
    // The descriptions of what the script holds come last, as in a whole
    // database: a script of one object replays with its notes too.
    DescriptionDdlWriter descriptions(context);
    // Says whether name is a table's or the object's own. For eoIndexes with the name ORDERS,
    // etTable asks for the indices of the table ORDERS; without it, for the index called ORDERS.
    const bool byTable = types.contains(etTable);
    switch (objectType) {
    case TExtractObjectTypes::eoDatabase: break;
    case TExtractObjectTypes::eoDomain:
        tables.EmitDomains(name, byTable);
        if (byTable && !name.isEmpty())
            descriptions.CollectDomainsOfTable(name);
        else
            descriptions.CollectDomain(name);
        break;
    case TExtractObjectTypes::eoTable:
        // Without a name the tables of the whole database are wanted, and the extract types are
        // not looked at.
        if (name.isEmpty()) {
            tables.EmitTables(QString());
            descriptions.CollectRelation(QString(), false);
            break;
        }
        if (types.contains(etDomain)) {
            // The domains come before the table because its columns may be declared by domain
            // name.
            tables.EmitDomains(name, true);
            descriptions.CollectDomainsOfTable(name);
        }
        tables.EmitTables(name);
        descriptions.CollectRelation(name, false);
        if (types.contains(etIndex)) {
            tables.EmitIndices(name, true);
            descriptions.CollectIndex(name, true);
        }
        if (types.contains(etForeign))
            tables.EmitForeignKeys(name, true);
        if (types.contains(etCheck))
            tables.EmitChecks(name, true);
        if (types.contains(etTrigger)) {
            programs.EmitTriggers(name, true);
            descriptions.CollectTrigger(name, true);
        }
        if (types.contains(etGrant))
            grants.EmitObjectGrants(name, QStringLiteral(";"));
        if (types.contains(etData))
            DataWriter(context).EmitData(name);
        break;
    case TExtractObjectTypes::eoView:
        programs.EmitViews(name);
        descriptions.CollectRelation(name, true);
        if (types.contains(etTrigger)) {
            programs.EmitTriggers(name, true);
            descriptions.CollectTrigger(name, true);
        }
        if (types.contains(etGrant))
            grants.EmitObjectGrants(name, QStringLiteral(";"));
        break;
    case TExtractObjectTypes::eoProcedure:
        programs.EmitProcedures(name, types.contains(etAlterProc));
        descriptions.CollectProcedure(name);
        if (types.contains(etGrant))
            grants.EmitObjectGrants(name, QStringLiteral(";"));
        break;
    case TExtractObjectTypes::eoFunction:
        // The name may belong to an external function or to a PSQL one, so both writers are asked
        // for it.
        objects.EmitExternalFunctions(name);
        programs.EmitFunctions(name);
        descriptions.CollectFunction(name);
        break;
    case TExtractObjectTypes::eoGenerator:
        objects.EmitGenerators(name);
        descriptions.CollectGenerator(name);
        break;
    case TExtractObjectTypes::eoException:
        objects.EmitExceptions(name);
        descriptions.CollectException(name);
        break;
    case TExtractObjectTypes::eoBLOBFilter:
        objects.EmitFilters(name);
        descriptions.CollectFilter(name);
        break;
    case TExtractObjectTypes::eoRole:
        objects.EmitRoles(name);
        descriptions.CollectRole(name);
        break;
    case TExtractObjectTypes::eoTrigger:
        programs.EmitTriggers(name, byTable);
        descriptions.CollectTrigger(name, byTable);
        break;
    case TExtractObjectTypes::eoForeign: tables.EmitForeignKeys(name, byTable); break;
    case TExtractObjectTypes::eoIndexes:
        tables.EmitIndices(name, byTable);
        descriptions.CollectIndex(name, byTable);
        break;
    case TExtractObjectTypes::eoChecks: tables.EmitChecks(name, byTable); break;
    case TExtractObjectTypes::eoData: DataWriter(context).EmitData(name); break;
    }
    descriptions.EmitCollected();
}

void TQIBExtract::ExtractWholeDatabase()
{
    requireDatabase();
    // Remembered so that a connection the caller had open stays open, while one made here is
    // closed on success and on failure.
    const bool connectedHere = !m_database->connected();
    if (connectedHere)
        m_database->connect();
    try {
        const bool startedHere = beginRead();
        try {
            runWholeDatabase();
        } catch (...) {
            // The inner handler ends the transaction while the connection is still open; the
            // rethrown exception then reaches the outer handler, which disconnects.
            endRead(startedHere, false);
            throw;
        }
        endRead(startedHere, true);
    } catch (...) {
        if (connectedHere)
            m_database->disconnect();
        throw;
    }
    if (connectedHere)
        m_database->disconnect();
}

void TQIBExtract::runWholeDatabase()
{
    ExtractContext& context = *m_context;
    TableDdlWriter tables(context);
    ProgramDdlWriter programs(context);
    ObjectDdlWriter objects(context);
    GrantDdlWriter grants(context);
    m_items.clear();
    context.append(QStringLiteral("SET SQL DIALECT %1;").arg(context.sqlDialect()));
    context.append(QString());
    programs.EmitDatabaseHeader();
    objects.EmitFilters(QString());
    objects.EmitExternalFunctions(QString());
    tables.EmitDomains(QString(), false);
    tables.EmitTables(QString());
    tables.EmitIndices(QString(), false);
    // Foreign keys wait until the tables exist, since a table may refer to one that sorts after it
    // or to one that refers back.
    tables.EmitForeignKeys(QString(), false);
    objects.EmitGenerators(QString());
    // Routines declared before the views and constraints that may use them;
    // their bodies follow once everything they may use exists.
    programs.EmitProcedureHeaders();
    programs.EmitFunctionHeaders();
    programs.EmitPackageHeaders(QString());
    programs.EmitViews(QString());
    tables.EmitChecks(QString(), false);
    // Exceptions come before the routine bodies, which may raise them by name.
    objects.EmitExceptions(QString());
    programs.EmitProcedures(QString(), false);
    programs.EmitFunctions(QString());
    programs.EmitPackageBodies(QString());
    programs.EmitTriggers(QString(), false);
    // Roles come before the grants, which may name them.
    objects.EmitRoles(QString());
    grants.EmitAllGrants();
    DescriptionDdlWriter(context).EmitAllDescriptions();
}

QString TQIBExtract::GetCharacterSets(int charSetId, int collation, bool collateOnly)
{
    const bool startedHere = beginRead();
    QString result;
    try {
        result = m_context->characterSets(charSetId, collation, collateOnly);
    } catch (...) {
        endRead(startedHere, false);
        throw;
    }
    endRead(startedHere, true);
    return result;
}

QString TQIBExtract::GetArrayField(const QString& fieldName)
{
    const bool startedHere = beginRead();
    QString result;
    try {
        result = m_context->arrayField(fieldName);
    } catch (...) {
        endRead(startedHere, false);
        throw;
    }
    endRead(startedHere, true);
    return result;
}

QString TQIBExtract::GetFieldType(int fieldType, int fieldSubType, int fieldScale, int fieldSize, int fieldPrec,
                                  int /*fieldLen*/)
{
    // Works without a connection: the structure version then counts as 0, which rules out the
    // precision form below.
    const int odsMajor = m_database && m_database->connected() ? m_database->info().odsMajor : 0;
    const bool precisionHolds = odsMajor >= 10 && TypeTexts::takesPrecision(fieldType) && fieldPrec != 0
        && (fieldSubType == 1 || fieldSubType == 2);
    QString text = TypeTexts::numericTypeText(fieldType, fieldScale, fieldPrec, fieldSubType, precisionHolds);
    // The length applies to character types alone: a Varchar of size 20 gets "(20)", and a size of
    // 0 leaves the length out.
    if ((fieldType == TypeTexts::Char || fieldType == TypeTexts::Varchar) && fieldSize != 0)
        text += QStringLiteral("(%1)").arg(fieldSize);
    return text;
}

} // namespace wyn
