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

// The name of a :NAME or :"Name" parameter; empty for anything else. A quoted
// name may hold blanks and doubled quotes; every name is matched without
// regard to case, the quoted ones too, so that setParam("Ma var") binds :"Ma var".
QString parameterName(QStringView source)
{
    if (source.size() < 2 || source.front() != u':')
        return {};
    if (source.at(1) != u'"')
        return source.mid(1).toString().toUpper();
    if (source.size() < 4 || source.back() != u'"')
        return {};
    QString name = source.mid(2, source.size() - 3).toString();
    name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name.toUpper();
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
        } else if (token.kind == SqlTokenKind::Parameter && namesAllowed) {
            if (const QString name = parameterName(source); !name.isEmpty()) {
                result.positionNames.push_back(name);
                result.serverSql += u'?';
                continue;
            }
        }
        result.serverSql += source;
    }
    return result;
}

} // namespace db
