#include "modules/analysis/AxisQuery.h"

#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace analysis {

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

bool AxisQuery::refusedBeforePreparing(const QString& sql)
{
    // Sequences and context variables are outside transactions: a read-only
    // transaction does not stop a select from moving a numbering or setting
    // a value other statements of the attachment read.
    const QStringList words = wordsOf(sql);
    // The server describes an execute block that suspends as a select: an
    // axis is a query, which begins with its select or its common tables.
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

void AxisQuery::check(const QString& sql)
{
    if (refusedBeforePreparing(sql))
        throw db::DatabaseError(kNotASelectMessage);
    db::Statement statement(m_transaction->database(), m_transaction);
    statement.prepare(sql);
    // A plain select only: a select "with lock" writes the rows it reads.
    if (statement.kind() != db::StatementKind::Select)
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
