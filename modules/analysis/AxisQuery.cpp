#include "modules/analysis/AxisQuery.h"

#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace analysis {

const QString AxisQuery::kNotASelectMessage =
    QStringLiteral("La requête de cet axe d'analyse n'est pas une requête de consultation (SELECT).");

QStringList AxisQuery::readOnlyParams()
{
    return {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait")};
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

void AxisQuery::check(const QString& sql)
{
    db::Statement statement(m_transaction->database(), m_transaction);
    statement.prepare(sql);
    if (!statement.isSelect())
        throw db::DatabaseError(kNotASelectMessage);
}

void AxisQuery::open(const QString& sql)
{
    m_query->close();
    check(sql);
    m_query->setSql(sql);
    m_query->open();
}

} // namespace analysis
