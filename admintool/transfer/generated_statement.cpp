/*
 * Rewrites each named parameter as a question mark and keeps the names in a list indexed by
 * position, which the lookups by name depend on, so prepare has to run before them.
 */
#include "admintool/transfer/generated_statement.h"

#include "admintool/common/wyn_error.h"
#include "platform/db/sql_lexer.h"

namespace wyn {

QString GeneratedStatement::positionalSql(const QString& sql, QStringList& names)
{
    names.clear();
    QString result;
    db::SqlLexer lexer(sql, QString());
    for (db::SqlToken token = lexer.next(); token.kind != db::SqlTokenKind::End; token = lexer.next()) {
        const QStringView source = lexer.source(token);
        // A parameter token of one character carries no name, so it is copied as it stands and
        // adds nothing to the list.
        if (token.kind != db::SqlTokenKind::Parameter || source.size() < 2) {
            result += source;
            continue;
        }
        QString name = source.mid(1).toString();
        // The parameter :"OLD_a""b" becomes OLD_a"b with its case kept, while :id becomes ID, the
        // way SQL folds unquoted names.
        if (name.startsWith(u'"') && name.endsWith(u'"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        else
            name = name.toUpper();
        names.append(name);
        result += u'?';
    }
    return result;
}

void GeneratedStatement::prepare(const QString& sql)
{
    m_statement.prepare(positionalSql(sql, m_names));
}

int GeneratedStatement::firstPosition(const QString& name) const
{
    const int position = int(m_names.indexOf(name));
    if (position < 0)
        throw WynError(QStringLiteral("Unknown parameter %1").arg(name));
    return position;
}

void GeneratedStatement::setParam(const QString& name, const QVariant& value)
{
    // Called for its exception alone: the loop below would pass over an unknown name in silence.
    firstPosition(name);
    for (int position = 0; position < m_names.size(); ++position) {
        if (m_names.at(position) == name)
            m_statement.setParam(position, value);
    }
}

const db::ColumnInfo& GeneratedStatement::paramInfo(const QString& name) const
{
    return m_statement.paramInfo(firstPosition(name));
}

} // namespace wyn
