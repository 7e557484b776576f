#pragma once
// Rebuilds a list window's statement for a search: the typed text becomes one
// case-insensitive comparison per search field under the French collation,
// joined by "or", followed by the activity filter, the module's fixed
// condition and an extra condition; the statement's own condition is replaced
// and its ordering kept. With aliases, the aliases' select, ordering included,
// becomes a derived table the conditions filter. Clause boundaries are found by TSqlClauseScanner, so
// the statement's text (literals, quoted names, sub-selects) is left as written.

#include <QString>
#include <QStringList>

struct TListSearchRequest {
    QString baseStatement; // the query's current text
    bool useAliases = false;
    QString sqlAliases; // the select used instead when useAliases
    QString searchText; // what the search box holds
    QStringList fields; // search fields, in order (empty names are skipped)
    int activite = -1; // chosen follow-up type, -1 = all
    QString fieldAct; // column of the follow-up type
    QString whereClause; // module's fixed condition, without "where"
    QString whereSearch; // extra condition (advanced search), may begin with "where"
};

class TListSearchBuilder {
public:
    // The new statement lines.
    static QStringList build(const TListSearchRequest& request);

    // Operator, value and suffix of a typed text (">=10" gives ">=", "10", "").
    struct Comparison {
        QString op;
        QString value;
        QString suffix;
    };
    static Comparison parseSearchText(const QString& text);
    // `UPPER(cast("F" as varchar(4096)) COLLATE FR_FR) op UPPER('value' COLLATE FR_FR)`.
    static QString fieldCondition(const QString& field, const Comparison& comparison);
    // "F" with inner quotes doubled, plain names quoted too (db::delimitedIdentifier).
    static QString quoteIdentifier(const QString& name);
    // 'text' with inner quotes doubled (db::quoteLiteral).
    static QString quoteLiteral(const QString& text);

    // The text without its outer ORDER BY clause, and that clause.
    static void splitOrderBy(const QString& sql, QString& rest, QString& orderBy);
};
