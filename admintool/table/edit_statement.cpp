/*
 * Rewrites a statement with named parameters into one with question marks. It walks the tokens and
 * collects the names in the same order, so a caller can bind by position and ask columnOf for the
 * column behind a name.
 */
#include "admintool/table/edit_statement.h"

#include "platform/db/sql_lexer.h"

namespace wyn {

TEditStatement TEditStatement::parse(const QString& sql)
{
    TEditStatement result;
    db::SqlLexer lexer(sql, QString());
    for (db::SqlToken token = lexer.next(); token.kind != db::SqlTokenKind::End; token = lexer.next()) {
        const QStringView source = lexer.source(token);
        if (token.kind != db::SqlTokenKind::Parameter || source == u"?" || source.size() < 2) {
            result.serverSql += source;
            continue;
        }
        QString name = source.mid(1).toString();
        // A quoted name keeps its case and loses its quotes, so :"a""b" gives a"b; a plain one is
        // upper-cased, so :id gives ID.
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        else
            name = name.toUpper();
        result.parameterNames << name;
        result.serverSql += u'?';
    }
    return result;
}

QString TEditStatement::columnOf(const QString& parameterName, bool* old)
{
    // OLD_ID gives ID with old set to true, while ID comes back unchanged with false.
    const bool isOld = parameterName.startsWith(QLatin1String("OLD_"));
    if (old)
        *old = isOld;
    return isOld ? parameterName.mid(4) : parameterName;
}

} // namespace wyn
