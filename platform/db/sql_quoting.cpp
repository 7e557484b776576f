/*
 * Turns names and text values into pieces of SQL that can be put into a statement as they are, and
 * decides whether a name needs quotes at all. In dialect 3 a name goes through a character test
 * and then a reserved-word lookup, and failing either one sends it to the delimited form; dialect
 * 1 skips both. Names and literals share one helper that doubles the inner quote, so they differ
 * only in which quote sign they pass to it. The sole shared state is the word set, built once and
 * then only read, so the functions can be called in any order.
 */
#include "platform/db/sql_quoting.h"

#include <QSet>

namespace db {

namespace {

// Compares with A to Z directly because QChar::isUpper() would also accept letters such as É. A
// bare name may hold ASCII letters only, so a name with an accented capital has to fail here and
// end up between quotes.
bool isAsciiUpper(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// Looks at a character without regard to its position; isPlainIdentifier() adds the stricter rule
// for the first one, so A1 is plain and 1A is not. Lower-case letters, spaces and quotes are
// refused.
bool isPlainNameCharacter(QChar c)
{
    return isAsciiUpper(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// The words Firebird 3 refuses as bare names (checked against the engine: each
// one fails as a column alias).
const QSet<QString>& reservedWords()
{
    // Built on the first call and shared afterwards; C++ runs the initialisation of a local static
    // once even when several threads arrive together. Entries must be in upper case, because
    // isReservedWord() upper-cases its argument and QSet compares exactly: an entry written "Add"
    // would never be found. Words with "$" such as RDB$DB_KEY need their place too, since their
    // characters alone would pass for a plain name.
    static const QSet<QString> words{"ADD",
                                     "ADMIN",
                                     "ALL",
                                     "ALTER",
                                     "AND",
                                     "ANY",
                                     "AS",
                                     "AT",
                                     "AVG",
                                     "BEGIN",
                                     "BETWEEN",
                                     "BIGINT",
                                     "BIT_LENGTH",
                                     "BLOB",
                                     "BOOLEAN",
                                     "BOTH",
                                     "BY",
                                     "CASE",
                                     "CAST",
                                     "CHAR",
                                     "CHAR_LENGTH",
                                     "CHARACTER",
                                     "CHARACTER_LENGTH",
                                     "CHECK",
                                     "CLOSE",
                                     "COLLATE",
                                     "COLUMN",
                                     "COMMIT",
                                     "CONNECT",
                                     "CONSTRAINT",
                                     "CORR",
                                     "COUNT",
                                     "COVAR_POP",
                                     "COVAR_SAMP",
                                     "CREATE",
                                     "CROSS",
                                     "CURRENT",
                                     "CURRENT_CONNECTION",
                                     "CURRENT_DATE",
                                     "CURRENT_ROLE",
                                     "CURRENT_TIME",
                                     "CURRENT_TIMESTAMP",
                                     "CURRENT_TRANSACTION",
                                     "CURRENT_USER",
                                     "CURSOR",
                                     "DATE",
                                     "DAY",
                                     "DEC",
                                     "DECIMAL",
                                     "DECLARE",
                                     "DEFAULT",
                                     "DELETE",
                                     "DELETING",
                                     "DETERMINISTIC",
                                     "DISCONNECT",
                                     "DISTINCT",
                                     "DOUBLE",
                                     "DROP",
                                     "ELSE",
                                     "END",
                                     "ESCAPE",
                                     "EXECUTE",
                                     "EXISTS",
                                     "EXTERNAL",
                                     "EXTRACT",
                                     "FALSE",
                                     "FETCH",
                                     "FILTER",
                                     "FLOAT",
                                     "FOR",
                                     "FOREIGN",
                                     "FROM",
                                     "FULL",
                                     "FUNCTION",
                                     "GDSCODE",
                                     "GLOBAL",
                                     "GRANT",
                                     "GROUP",
                                     "HAVING",
                                     "HOUR",
                                     "IN",
                                     "INDEX",
                                     "INNER",
                                     "INSENSITIVE",
                                     "INSERT",
                                     "INSERTING",
                                     "INT",
                                     "INTEGER",
                                     "INTO",
                                     "IS",
                                     "JOIN",
                                     "LEADING",
                                     "LEFT",
                                     "LIKE",
                                     "LONG",
                                     "LOWER",
                                     "MAX",
                                     "MERGE",
                                     "MIN",
                                     "MINUTE",
                                     "MONTH",
                                     "NATIONAL",
                                     "NATURAL",
                                     "NCHAR",
                                     "NO",
                                     "NOT",
                                     "NULL",
                                     "NUMERIC",
                                     "OCTET_LENGTH",
                                     "OF",
                                     "OFFSET",
                                     "ON",
                                     "ONLY",
                                     "OPEN",
                                     "OR",
                                     "ORDER",
                                     "OUTER",
                                     "OVER",
                                     "PARAMETER",
                                     "PLAN",
                                     "POSITION",
                                     "POST_EVENT",
                                     "PRECISION",
                                     "PRIMARY",
                                     "PROCEDURE",
                                     "RDB$DB_KEY",
                                     "RDB$RECORD_VERSION",
                                     "REAL",
                                     "RECORD_VERSION",
                                     "RECREATE",
                                     "RECURSIVE",
                                     "REFERENCES",
                                     "REGR_AVGX",
                                     "REGR_AVGY",
                                     "REGR_COUNT",
                                     "REGR_INTERCEPT",
                                     "REGR_R2",
                                     "REGR_SLOPE",
                                     "REGR_SXX",
                                     "REGR_SXY",
                                     "REGR_SYY",
                                     "RELEASE",
                                     "RETURN",
                                     "RETURNING_VALUES",
                                     "RETURNS",
                                     "REVOKE",
                                     "RIGHT",
                                     "ROLLBACK",
                                     "ROW",
                                     "ROW_COUNT",
                                     "ROWS",
                                     "SAVEPOINT",
                                     "SCROLL",
                                     "SECOND",
                                     "SELECT",
                                     "SENSITIVE",
                                     "SET",
                                     "SIMILAR",
                                     "SMALLINT",
                                     "SOME",
                                     "SQLCODE",
                                     "SQLSTATE",
                                     "START",
                                     "STDDEV_POP",
                                     "STDDEV_SAMP",
                                     "SUM",
                                     "TABLE",
                                     "THEN",
                                     "TIME",
                                     "TIMESTAMP",
                                     "TO",
                                     "TRAILING",
                                     "TRIGGER",
                                     "TRIM",
                                     "TRUE",
                                     "UNION",
                                     "UNIQUE",
                                     "UNKNOWN",
                                     "UPDATE",
                                     "UPDATING",
                                     "UPPER",
                                     "USER",
                                     "USING",
                                     "VALUE",
                                     "VALUES",
                                     "VAR_POP",
                                     "VAR_SAMP",
                                     "VARCHAR",
                                     "VARIABLE",
                                     "VARYING",
                                     "VIEW",
                                     "WHEN",
                                     "WHERE",
                                     "WHILE",
                                     "WITH",
                                     "YEAR"};
    return words;
}

// The text is taken by value because replace() works in place; the caller's string stays as it
// was.
QString doubled(QString text, QChar quote)
{
    // replace() does not look again at what it has just inserted, so one quote becomes two and no
    // more: a"b gives a""b. Text without the quote, or empty text, comes back unchanged.
    return text.replace(quote, QString(2, quote));
}

} // namespace

// Only the value 1 selects the upper-casing branch; any other number follows the dialect 3 rules.
QString quoteIdentifier(const QString& name, int dialect)
{
    // Folding the case is right for dialect 1 alone. Under dialect 3 Customer and CUSTOMER can be
    // two different names, so the branch below must keep the case it was given.
    if (dialect == 1)
        return name.toUpper();
    // CUSTOMER_2 stays bare, while Customer, ORDER and 2ND become "Customer", "ORDER" and "2ND".
    // Lower case forces the quotes because the server folds a bare name to upper case and would
    // then look for another name.
    return isPlainIdentifier(name) ? name : delimitedIdentifier(name);
}

QString delimitedIdentifier(const QString& name)
{
    // The inner quotes are doubled before the outer ones are added; the other way round the
    // enclosing pair would be doubled too. MY"COL gives "MY""COL", and an empty name gives just
    // the two quotes.
    return u'"' + doubled(name, u'"') + u'"';
}

// Only the single quote needs doubling, as it is the one character that could end the literal:
// l'an gives 'l''an', while double quotes and backslashes pass through. A null QString gives ''
// just like an empty one, so a caller who means SQL NULL must write that word itself.
QString quoteLiteral(const QString& text)
{
    return u'\'' + doubled(text, u'\'') + u'\'';
}

bool isPlainIdentifier(const QString& name)
{
    // Emptiness is tested first because front() must not be called on an empty string. _ID and $ID
    // are refused here, although the loop below would accept each of their characters.
    if (name.isEmpty() || !isAsciiUpper(name.front()))
        return false;
    for (const QChar c : name) {
        if (!isPlainNameCharacter(c))
            return false;
    }
    // Reached only when every character is plain, so the name is already in upper case and the
    // lookup sees it unchanged. Without this test a column called DATE would go out bare and be
    // read as the keyword.
    return !isReservedWord(name);
}

// Matches whole words only: "select" and "Select" are found, SELECTED is not, and an empty string
// gives false.
bool isReservedWord(const QString& word)
{
    return reservedWords().contains(word.toUpper());
}

} // namespace db
