#include "platform/db/named_params.h"

#include "platform/db/sql_lexer.h"

#include <QStringList>

namespace db {

namespace {

bool definesPsql(const QString& sql)
{
    const QStringList words = SqlLexer::leadingWords(sql, 2);
    const QString first = words.value(0);
    if (first == u"CREATE" || first == u"ALTER" || first == u"RECREATE" || first == u"DECLARE")
        return true;
    return first == u"EXECUTE" && words.value(1) == u"BLOCK";
}

// :"Name" stays as written: names are matched upper-cased, which a quoted name is not.
bool isPlainNamedParameter(QStringView source)
{
    return source.size() > 1 && source.front() == u':' && source.at(1) != u'"';
}

} // namespace

NamedParams NamedParams::parse(const QString& sql)
{
    NamedParams result;
    const bool namesAllowed = !definesPsql(sql);
    result.serverSql.reserve(sql.size());
    SqlLexer lexer(sql, QString());
    for (SqlToken token = lexer.next(); token.kind != SqlTokenKind::End; token = lexer.next()) {
        const QStringView source = lexer.source(token);
        if (token.kind == SqlTokenKind::Parameter && source == u"?") {
            result.positionNames.emplace_back();
        } else if (token.kind == SqlTokenKind::Parameter && namesAllowed && isPlainNamedParameter(source)) {
            result.positionNames.push_back(source.mid(1).toString().toUpper());
            result.serverSql += u'?';
            continue;
        }
        result.serverSql += source;
    }
    return result;
}

} // namespace db
