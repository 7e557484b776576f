#include "core/framework/UStoredSelect.h"

#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

// The words of sql in upper case, with "(" kept as a word of its own; string
// literals, quoted names and comments are skipped, since a caption or a
// comment naming a function calls nothing.
QStringList wordsOf(const QString& sql)
{
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append(word.toUpper());
        word.clear();
    };
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            flush();
            qsizetype end = i + 1;
            while (end < size) {
                if (sql[end] == c) {
                    if (end + 1 < size && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            i = end;
            continue;
        }
        if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            flush();
            while (i < size && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < size && sql[i + 1] == u'*') {
            flush();
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? size : end + 1;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            word.append(c);
            continue;
        }
        flush();
        if (c == u'(')
            words.append(QStringLiteral("("));
    }
    flush();
    return words;
}

} // namespace

QStringList TStoredSelect::readOnlyParams()
{
    return {QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
            QStringLiteral("nowait")};
}

bool TStoredSelect::refusedBeforePreparing(const QString& sql)
{
    // Sequences and context variables are outside transactions: a read-only
    // transaction does not stop a select from moving a numbering or setting
    // a value other statements of the attachment read.
    const QStringList words = wordsOf(sql);
    // The server describes an execute block that suspends as a select: a
    // stored query begins with its select or its common tables.
    if (words.isEmpty() || (words.first() != QLatin1String("SELECT") && words.first() != QLatin1String("WITH")))
        return true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        const bool called = i + 1 < words.size() && words[i + 1] == QLatin1String("(");
        if (called && (word == QLatin1String("GEN_ID") || word == QLatin1String("RDB$SET_CONTEXT")))
            return true;
        if (word == QLatin1String("NEXT") && i + 2 < words.size() && words[i + 1] == QLatin1String("VALUE")
            && words[i + 2] == QLatin1String("FOR"))
            return true;
    }
    return false;
}

void TStoredSelect::check(db::Transaction& transaction, const QString& sql, const QString& notASelectMessage,
                          const QString& requiredColumn, const QString& missingColumnMessage)
{
    if (refusedBeforePreparing(sql))
        throw db::DatabaseError(notASelectMessage);
    db::Statement statement(transaction.database(), &transaction);
    statement.prepare(sql);
    // A plain select only: a select "with lock" writes the rows it reads.
    if (statement.kind() != db::StatementKind::Select)
        throw db::DatabaseError(notASelectMessage);
    if (!requiredColumn.isEmpty() && statement.columnIndex(requiredColumn) < 0)
        throw db::DatabaseError(missingColumnMessage);
}

TStoredSelect::TStoredSelect(db::Database* database)
    : m_transaction(std::make_unique<db::Transaction>(database)),
      m_query(std::make_unique<db::Query>(database, m_transaction.get()))
{
    m_transaction->setParams(readOnlyParams());
    m_query->setReadOnly(true);
}

TStoredSelect::~TStoredSelect()
{
    m_query->close();
    if (m_transaction->active())
        m_transaction->commit();
}

void TStoredSelect::openMailingList(const QString& sql)
{
    m_query->close();
    check(*m_transaction, sql, MailingListNotASelect, QStringLiteral("NUM_ADR"), MailingListWithoutNumAdr);
    m_query->setSql(sql);
    m_query->setFetchOnDemand(false);
    m_query->open();
}
