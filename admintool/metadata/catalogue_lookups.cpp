/*
 * Answers one question per call: each method runs a single statement through the shared
 * SystemQuery and reads the first column of the first row. Names travel as bound parameters,
 * except in the row count and the generator value, where the object is part of the statement's
 * grammar and goes in as a quoted identifier. GetDescription turns a database error into an empty
 * answer; the other methods leave it to the caller.
 */
#include "admintool/metadata/catalogue_lookups.h"

#include "admintool/extract/ib_utils.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/system_query.h"
#include "platform/db/database_error.h"

namespace wyn {

CatalogueLookups::CatalogueLookups(SystemQuery& query) : m_query(query) {}

bool CatalogueLookups::firstColumnIs(const char* sql, const QString& name)
{
    // No row means no object of that kind; comparing the returned name as well makes the answer
    // depend on the exact spelling.
    const QueryRows rows = m_query.select(QString::fromLatin1(sql), {name});
    return !rows.empty() && rows.text(0, 0) == name;
}

bool CatalogueLookups::IsView(const QString& name)
{
    return firstColumnIs(MetadataSql::IsView, name);
}

bool CatalogueLookups::IsTable(const QString& name)
{
    return firstColumnIs(MetadataSql::IsTable, name);
}

bool CatalogueLookups::IsProcedure(const QString& name)
{
    return firstColumnIs(MetadataSql::IsProcedure, name);
}

qint64 CatalogueLookups::GetRecordCount(const QString& objectName)
{
    const QueryRows rows =
        m_query.select(SystemQuery::fill(MetadataSql::RecordCount, IBUtils::QuoteIdentifier(objectName)));
    // count(*) without GROUP BY gives one row even for an empty table, so row 0 can be read
    // without a check.
    return rows.number(0, 0);
}

qint64 CatalogueLookups::GetGenValue(const QString& generatorName)
{
    const QueryRows rows =
        m_query.select(SystemQuery::fill(MetadataSql::GenValue, IBUtils::QuoteIdentifier(generatorName)));
    return rows.number(0, 0);
}

QString CatalogueLookups::GetDescription(const QString& objectName, TObjectType type)
{
    const char* sql = nullptr;
    switch (type) {
    case otDatabase: sql = MetadataSql::DatabaseDescription; break;
    case otDomain: sql = MetadataSql::DomainDescription; break;
    case otTable:
    case otView: sql = MetadataSql::RelationDescription; break;
    case otProcedure: sql = MetadataSql::ProcedureDescription; break;
    case otTrigger: sql = MetadataSql::TriggerDescription; break;
    case otGenerator: sql = MetadataSql::GeneratorDescription; break;
    case otException: sql = MetadataSql::ExceptionDescription; break;
    case otFunction: sql = MetadataSql::FunctionDescription; break;
    case otRole: sql = MetadataSql::RoleDescription; break;
    default:
        // A field's description needs its table, which this lookup does not take.
        return {};
    }
    try {
        // The database statement has no placeholder, so it must go without a parameter.
        const QVariantList parameters = type == otDatabase ? QVariantList{} : QVariantList{objectName};
        const QueryRows rows = m_query.select(QString::fromLatin1(sql), parameters);
        return rows.empty() || rows.isNull(0, 0) ? QString() : rows.rows[0].at(0).toString();
    } catch (const db::DatabaseError&) {
        return {};
    }
}

bool CatalogueLookups::IsPsqlFunction(const QString& functionName)
{
    const QueryRows rows = m_query.select(QString::fromLatin1(MetadataSql::FunctionLegacyFlag), {functionName});
    // An unknown or packaged function gives no row and therefore false, the same answer as for an
    // external one.
    return !rows.empty() && rows.number(0, 0) == 0;
}

} // namespace wyn
