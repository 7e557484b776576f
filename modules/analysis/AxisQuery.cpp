/*
 * Puts an axis's SQL through the checks of TStoredSelect, then opens it on a query sharing the
 * transaction used for the check. The rules themselves live in TStoredSelect; this class adds the
 * transaction, its parameters and the message.
 */
#include "modules/analysis/AxisQuery.h"

#include "core/framework/UStoredSelect.h"

#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace analysis {

const QString AxisQuery::kNotASelectMessage =
    QStringLiteral("La requête de cet axe d'analyse n'est pas une requête de consultation (SELECT).");

QStringList AxisQuery::readOnlyParams()
{
    return TStoredSelect::readOnlyParams();
}

AxisQuery::AxisQuery(db::Database* database, QObject* parent)
    : QObject(parent),
      m_transaction(new db::Transaction(database, this)),
      m_query(new db::Query(database, m_transaction, this))
{
    m_transaction->setParams(readOnlyParams());
    m_query->setObjectName(QStringLiteral("QAxe"));
    m_query->setReadOnly(true);
}

bool AxisQuery::refusedBeforePreparing(const QString& sql)
{
    return TStoredSelect::refusedBeforePreparing(sql);
}

void AxisQuery::check(const QString& sql)
{
    TStoredSelect::check(*m_transaction, sql, kNotASelectMessage);
}

void AxisQuery::open(const QString& sql)
{
    // Closed before the check, so SQL that is refused leaves no rows of the previous axis open.
    m_query->close();
    check(sql);
    m_query->setSql(sql);
    m_query->open();
}

} // namespace analysis
