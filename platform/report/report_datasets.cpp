/*
 * Finds a report's datasets by name and runs the template's queries. setQueries makes one query
 * per definition; openQueries and reopenQuery pass through open, which binds the connection, the
 * transaction, the SQL and the evaluated parameters before opening. The connection must therefore
 * be set before any opening. finishRun closes the queries, then commits the report's own
 * transaction. Published datasets are held by weak pointers and stay the application's to delete.
 */
#include "platform/report/report_datasets.h"

#include "platform/db/call_time_limit.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/report/expression.h"
#include "platform/report/expression_value.h"
#include "platform/report/report_error.h"
#include "platform/text/french_date.h"

#include <QDate>
#include <QRegularExpression>

namespace report {

namespace {

// Converts an evaluated parameter to the type its definition declares, compared without regard to
// case. A null stays null instead of turning into 0 or an empty text, and a value of an unlisted
// type passes through unchanged.
QVariant typedValue(const QVariant& value, const QString& dataType)
{
    if (value.isNull())
        return value;
    const QString type = dataType.toLower();
    if (type == QLatin1String("ftinteger") || type == QLatin1String("ftsmallint")
        || type == QLatin1String("ftlargeint"))
        return ExpressionValue::toInteger(value);
    if (type == QLatin1String("ftfloat") || type == QLatin1String("ftcurrency") || type == QLatin1String("ftbcd"))
        return ExpressionValue::toNumber(value);
    if (type == QLatin1String("ftstring") || type == QLatin1String("ftwidestring"))
        return ExpressionValue::toText(value);
    // A text that parses gives a QDate for both types; one that does not parse is passed on as
    // typed. Other values lose their time of day for ftdate and keep it for ftdatetime.
    if (type == QLatin1String("ftdate") || type == QLatin1String("ftdatetime")) {
        if (value.typeId() == QMetaType::QString) { // a date typed the French way
            const QDate date = text::FrenchDate::parseShortDate(value.toString());
            return date.isValid() ? QVariant(date) : value;
        }
        return type == QLatin1String("ftdate") ? QVariant(value.toDate()) : QVariant(value.toDateTime());
    }
    return value;
}

} // namespace

ReportDataSets::ReportDataSets() = default;
ReportDataSets::~ReportDataSets() = default;

void ReportDataSets::publish(const QString& name, db::DataSet* dataSet)
{
    // Publishing a name again, in whatever case, replaces the earlier dataset.
    m_published.insert(name.toUpper(), dataSet);
}

QHash<QString, db::DataSet*> ReportDataSets::published() const
{
    // A dataset destroyed since it was published leaves a null pointer under its name, which is
    // skipped here.
    QHash<QString, db::DataSet*> alive;
    for (auto it = m_published.constBegin(); it != m_published.constEnd(); ++it)
        if (it.value())
            alive.insert(it.key(), it.value().data());
    return alive;
}

void ReportDataSets::unpublish(const QString& name)
{
    m_published.remove(name.toUpper());
}

void ReportDataSets::setConnection(db::Database* database, db::Transaction* transaction)
{
    m_database = database;
    m_transaction = transaction;
}

void ReportDataSets::setQueries(const std::vector<ReportQueryDefinition>& definitions)
{
    // This destroys the earlier queries, so pointers that find returned for them must no longer be
    // used.
    m_queries.clear();
    for (const ReportQueryDefinition& definition : definitions) {
        QueryEntry entry;
        entry.definition = definition;
        entry.query = std::make_unique<db::Query>();
        entry.query->setObjectName(definition.name);
        entry.query->setSql(definition.sql);
        entry.query->setReadOnly(true);
        m_queries.push_back(std::move(entry));
    }
}

ReportDataSets::QueryEntry* ReportDataSets::findQuery(const QString& name)
{
    for (QueryEntry& entry : m_queries)
        if (entry.definition.publishedName().compare(name, Qt::CaseInsensitive) == 0
            || entry.definition.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

const ReportDataSets::QueryEntry* ReportDataSets::findQuery(const QString& name) const
{
    // The other overload modifies nothing, so casting const away here only shares its search.
    return const_cast<ReportDataSets*>(this)->findQuery(name);
}

db::DataSet* ReportDataSets::find(const QString& name) const
{
    // The template's queries come first: one hides a published dataset of the same name.
    if (const QueryEntry* entry = findQuery(name))
        return entry->query.get();
    return m_published.value(name.toUpper()).data();
}

bool ReportDataSets::isQuery(const QString& name) const
{
    return findQuery(name) != nullptr;
}

db::Transaction* ReportDataSets::runTransaction()
{
    // The caller's transaction wins while it exists; otherwise the report's own is made on first
    // need and kept for later runs. With rec_version, it reads the last committed version of a row
    // that another transaction is changing.
    if (m_transaction)
        return m_transaction;
    if (!m_ownTransaction) {
        m_ownTransaction = std::make_unique<db::Transaction>(m_database);
        m_ownTransaction->setParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                                     QStringLiteral("rec_version"), QStringLiteral("nowait")});
    }
    return m_ownTransaction.get();
}

void ReportDataSets::open(QueryEntry& entry, ExpressionContext& context)
{
    if (!m_database)
        throw ReportError(QStringLiteral("La requête \"%1\" n'a pas de connexion").arg(entry.definition.name));
    db::Query& query = *entry.query;
    // Closing first lets the same query be opened again with new settings and parameter values.
    query.close();
    if (query.database() != m_database)
        query.setDatabase(m_database);
    if (query.transaction() != runTransaction())
        query.setTransaction(runTransaction());
    // The SQL can come from a variable instead of the definition: the name " REQ " is trimmed and
    // evaluated as the expression "<REQ>".
    if (!entry.definition.sqlVariable.isEmpty()) {
        const QString name = entry.definition.sqlVariable.trimmed();
        const QString sql = Expression(QLatin1Char('<') + name + QLatin1Char('>')).evaluate(context).toString();
        // The variable holds a statement the calling window built; the
        // report reads with it and writes nothing.
        static const QRegularExpression Select(QStringLiteral("^\\s*select\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        // Leading blanks and letter case do not matter, so "  Select * from T" passes; an empty
        // text raises the error.
        if (!Select.match(sql).hasMatch())
            throw ReportError(QStringLiteral("La requête \"%1\" : la variable %2 ne contient pas une requête de "
                                             "lecture")
                                  .arg(entry.definition.name, name));
        query.setSql(sql.split(QLatin1Char('\n')));
    }
    for (const ReportQueryParameter& parameter : entry.definition.parameters) {
        // A blank expression gives a null parameter.
        const QVariant value =
            parameter.expression.trimmed().isEmpty() ? QVariant() : Expression(parameter.expression).evaluate(context);
        query.setParam(parameter.name, typedValue(value, parameter.dataType));
    }
    // A report's query may take the server long to answer (sorts over whole
    // tables): the call watchdog leaves its opening alone.
    const db::CallTimeLimit noLimit(m_database, 0);
    query.open();
}

void ReportDataSets::openQueries(ExpressionContext& context)
{
    // Queries open in template order, and an error leaves those already opened open until
    // finishRun.
    for (QueryEntry& entry : m_queries)
        if (entry.definition.enabled)
            open(entry, context);
}

void ReportDataSets::reopenQuery(const QString& name, ExpressionContext& context)
{
    // An unknown name is ignored, and a query that is not enabled is opened all the same.
    if (QueryEntry* entry = findQuery(name))
        open(*entry, context);
}

void ReportDataSets::finishRun()
{
    // The queries close before the commit because they may be reading in that transaction. A
    // transaction supplied by the caller is left as it is.
    for (QueryEntry& entry : m_queries)
        entry.query->close();
    if (m_ownTransaction && m_ownTransaction->active())
        m_ownTransaction->commit();
}

} // namespace report
