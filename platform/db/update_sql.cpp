/*
 * Rewrites an UPDATE so that it writes the edited columns and matches the row only if compared
 * columns still hold the values that were read. withOldValueCheck finds the SET and WHERE clauses
 * by keyword, splits the assignments with setPairs, and puts the statement together again with
 * extra conditions on :OLD_ parameters. Text it cannot work with is returned unchanged.
 * setTableStatements separately builds simple insert, update and delete statements for one table.
 */
#include "platform/db/update_sql.h"

#include "platform/db/sql_keyword_finder.h"
#include "platform/db/sql_lexer.h"

#include <vector>

namespace db {

const QString UpdateSQL::ChangedByAnotherUserText =
    QStringLiteral("Cette fiche a été modifiée par un autre utilisateur depuis que vous l'avez ouverte : vos "
                   "modifications n'ont pas été enregistrées.\r\rRechargez la fiche puis refaites vos modifications.");

namespace {

// Clauses an UPDATE may carry after its condition.
const char* const kAfterCondition[] = {"PLAN", "ORDER BY", "ROWS", "RETURNING"};

// Drops blanks, terminators and the end marker, so token positions can be counted; the offsets
// still refer to the given text.
std::vector<SqlToken> codeTokens(const QString& text)
{
    std::vector<SqlToken> tokens;
    for (const SqlToken& token : SqlLexer::tokenize(text))
        if (!token.isBlank() && token.kind != SqlTokenKind::End && token.kind != SqlTokenKind::Terminator)
            tokens.push_back(token);
    return tokens;
}

// One assignment of a SET clause, as offsets into the clause.
struct SetPair {
    qsizetype begin = 0;
    qsizetype end = 0;
    QString column; // empty unless written "COLUMN = :PARAMETER"
    QString parameter; // upper case
};

// Splits the clause at commas outside parentheses: "A = coalesce(:A, 0), B = :B" gives two pairs,
// the first with an empty column because it is not a plain assignment.
std::vector<SetPair> setPairs(const QString& setClause)
{
    std::vector<SetPair> pairs;
    const std::vector<SqlToken> tokens = codeTokens(setClause);
    auto text = [&](size_t index) { return setClause.mid(tokens[index].offset, tokens[index].length); };
    size_t start = 0;
    int depth = 0;
    // Runs one step past the last token, so the final assignment is stored although no comma
    // follows it.
    for (size_t index = 0; index <= tokens.size(); ++index) {
        const QString token = index < tokens.size() ? text(index) : QString();
        if (index < tokens.size() && tokens[index].kind == SqlTokenKind::Punctuation) {
            if (token == u'(')
                ++depth;
            else if (token == u')')
                --depth;
        }
        if (index < tokens.size() && !(depth == 0 && token == u','))
            continue;
        // Skips empty stretches, such as an empty clause, which would otherwise index tokens that
        // do not exist.
        if (index > start) {
            SetPair pair;
            pair.begin = tokens[start].offset;
            pair.end = tokens[index - 1].end();
            // Exactly three tokens: a name, an equals sign and an unquoted :PARAMETER. "A = :A ||
            // 'x'" has more, so it is kept as text but never compared.
            const bool simple = index - start == 3
                && (tokens[start].kind == SqlTokenKind::Word || tokens[start].kind == SqlTokenKind::QuotedName)
                && text(start + 1) == u'=' && tokens[start + 2].kind == SqlTokenKind::Parameter
                && text(start + 2).startsWith(u':') && !text(start + 2).startsWith(QLatin1String(":\""));
            if (simple) {
                pair.column = text(start);
                pair.parameter = text(start + 2).mid(1).toUpper();
            }
            pairs.push_back(pair);
        }
        start = index + 1;
    }
    return pairs;
}

bool containsName(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString UpdateSQL::withOldValueCheck(const QString& updateSql, const QStringList& changedFields,
                                     const QStringList& uncomparableFields)
{
    if (SqlLexer::leadingWords(updateSql, 1) != QStringList{QStringLiteral("UPDATE")})
        return updateSql;
    const SqlKeywordFinder finder(updateSql);
    const SqlKeywordFinder::Match set = finder.find(QStringLiteral("SET"));
    if (!set.found())
        return updateSql;
    // The search starts after SET, and the later clauses are in turn looked for after WHERE when
    // there is one.
    const SqlKeywordFinder::Match where = finder.find(QStringLiteral("WHERE"), set.end());
    qsizetype conditionEnd = updateSql.size();
    for (const char* keyword : kAfterCondition) {
        const SqlKeywordFinder::Match after =
            finder.find(QLatin1String(keyword), where.found() ? where.end() : set.end());
        // Several of these clauses may be present; the condition ends at the earliest.
        if (after.found())
            conditionEnd = std::min(conditionEnd, after.offset);
    }
    // A statement terminator or blanks at the end stay after the condition.
    for (const SqlToken& token : SqlLexer::tokenize(updateSql))
        if (token.kind == SqlTokenKind::Terminator && token.offset < conditionEnd)
            conditionEnd = token.offset;
    // Stepping back over blanks leaves them in the tail, so " RETURNING B;" keeps its leading
    // space when it is appended.
    while (conditionEnd > 0 && updateSql.at(conditionEnd - 1).isSpace())
        --conditionEnd;

    const qsizetype setEnd = where.found() ? where.offset : conditionEnd;
    const QString setClause = updateSql.mid(set.end(), setEnd - set.end());
    const std::vector<SetPair> pairs = setPairs(setClause);
    // Only what the user changed is written, so that another user's change
    // of another column stays; a row posted without a change must still be
    // as it was read.
    bool anyChanged = false;
    // Only plain assignments count. If the sole changed field is used inside an expression,
    // anyChanged stays false and the whole clause is written.
    for (const SetPair& pair : pairs)
        anyChanged = anyChanged || (!pair.column.isEmpty() && containsName(changedFields, pair.parameter));
    auto check = [&](const SetPair& pair) {
        // Unlike "=", this comparison treats two nulls as equal, so a column that was null and
        // still is passes. The old value is named after the parameter, not the column: "Nom" =
        // :NOM is checked against :OLD_NOM.
        return QStringLiteral("%1 is not distinct from :OLD_%2").arg(pair.column, pair.parameter);
    };
    QStringList kept;
    QStringList checks;
    QStringList allChecks;
    for (const SetPair& pair : pairs) {
        const bool simple = !pair.column.isEmpty();
        const bool comparable = simple && !containsName(uncomparableFields, pair.parameter);
        if (comparable)
            allChecks << check(pair);
        // With NOM changed and VILLE not, VILLE is dropped here, after it has entered allChecks.
        // Expressions are never dropped, since it is not known which fields they depend on.
        if (simple && anyChanged && !containsName(changedFields, pair.parameter))
            continue;
        kept << setClause.mid(pair.begin, pair.end - pair.begin);
        if (comparable)
            checks << check(pair);
    }
    // A change of BLOBs alone: the row's other columns must be as read.
    if (checks.isEmpty())
        checks = allChecks;
    // With nothing to compare, the original text is returned, including any assignments the loop
    // left out.
    if (checks.isEmpty())
        return updateSql;
    const QString added = checks.join(QStringLiteral(" and "));
    const QString head = updateSql.left(set.end()) + u' ' + kept.join(QStringLiteral(", "));
    const QString tail = updateSql.mid(conditionEnd);
    if (!where.found())
        return head + QStringLiteral(" where ") + added + tail;
    const QString condition = updateSql.mid(where.end(), conditionEnd - where.end()).trimmed();
    // The parentheses keep an "or" in the original condition together; without them "NUM =
    // :OLD_NUM or NUM = 0" would have the checks bound to its second half only.
    return head + QStringLiteral(" where (") + condition + QStringLiteral(") and ") + added + tail;
}

// Names go into the SQL exactly as given, so one that needs quoting must arrive quoted. keyFields
// needs at least one name, otherwise nothing would follow "where".
void UpdateSQL::setTableStatements(const QString& table, const QStringList& keyFields, const QStringList& columns)
{
    QStringList assignments;
    QStringList values;
    for (const QString& column : columns) {
        assignments << column + QStringLiteral(" = :") + column;
        values << u':' + column;
    }
    QStringList byOldKey;
    // The row is found by its old key, so an update that changes a key column still reaches the
    // row that was read.
    for (const QString& key : keyFields)
        byOldKey << key + QStringLiteral(" = :OLD_") + key;
    const QString where = QStringLiteral(" where ") + byOldKey.join(QStringLiteral(" and "));
    setInsertSQL(QStringLiteral("insert into ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", "))
                 + QStringLiteral(") values (") + values.join(QStringLiteral(", ")) + u')');
    setModifySQL(QStringLiteral("update ") + table + QStringLiteral(" set ") + assignments.join(QStringLiteral(", "))
                 + where);
    setDeleteSQL(QStringLiteral("delete from ") + table + where);
}

} // namespace db
