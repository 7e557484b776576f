/*
 * Runs one SQL text at a time on a borrowed statement and transaction. Both select and execute
 * hand their work to inTransaction, which closes the statement, begins, runs the work, closes
 * again and ends the transaction. Rows are copied into a QueryRows before that second close, so
 * the result outlives the cursor. A failure goes through the same closing steps and then reaches
 * the caller as the original exception.
 */
#include "admintool/metadata/system_query.h"

#include "admintool/extract/ib_utils.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace wyn {

SystemQuery::SystemQuery(db::Statement& statement, db::Transaction& transaction)
    : m_statement(statement),
      m_transaction(transaction)
{}

template <typename Work>
void SystemQuery::inTransaction(Work&& work)
{
    m_statement.close();
    IBUtils::BeginTransaction(m_transaction, false);
    try {
        work();
        m_statement.close();
    } catch (...) {
        m_statement.close();
        IBUtils::EndTransaction(m_transaction, false);
        throw;
    }
    IBUtils::EndTransaction(m_transaction, false);
}

void SystemQuery::prepare(const QString& sql, const QVariantList& parameters)
{
    m_statement.prepare(sql);
    for (int i = 0; i < parameters.size(); ++i)
        m_statement.setParam(i, parameters.at(i));
}

QueryRows SystemQuery::select(const QString& sql, const QVariantList& parameters)
{
    QueryRows result;
    inTransaction([&] {
        prepare(sql, parameters);
        m_statement.execute();
        const int columns = m_statement.columnCount();
        // Names are taken before the first fetch, so a select without rows still reports its
        // columns.
        for (int i = 0; i < columns; ++i)
            result.columnNames << m_statement.column(i).displayName();
        while (m_statement.fetch()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << m_statement.value(i);
            result.rows.push_back(std::move(row));
        }
    });
    return result;
}

void SystemQuery::execute(const QString& sql, const QVariantList& parameters)
{
    inTransaction([&] {
        prepare(sql, parameters);
        m_statement.execute();
    });
}

QString SystemQuery::fill(const char* sql, const QString& text)
{
    QString result = QString::fromLatin1(sql);
    const int at = result.indexOf(QLatin1String("%s"));
    // Without a "%s" indexOf gives -1 and the text comes back unchanged.
    if (at >= 0)
        result.replace(at, 2, text);
    return result;
}

} // namespace wyn
