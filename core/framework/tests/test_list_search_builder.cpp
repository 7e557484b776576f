/*
 * Checks how a search text becomes a SQL statement, and how the outer "where" and "order by" of a
 * statement are found. The builder tests compare whole statements, character for character, with
 * texts put together from kHead and cond(). The scanner tests compare offsets in the statement.
 * The two belong together: replacing a condition while keeping the ordering needs the right cut
 * points, and a keyword inside a literal, a comment or a sub-select is not one.
 */
#include "core/framework/UListSearchBuilder.h"
#include "core/framework/USqlClauseScanner.h"

#include <gtest/gtest.h>

namespace {

// Gives the condition expected for one field, spaces included. The operator goes in as it is, so "
// LIKE " brings its own spaces and ">=" has none. The three values are put in together, so the %
// signs of a LIKE pattern are not taken for placeholders.
QString cond(const QString& field, const QString& op, const QString& literal)
{
    return QStringLiteral(" UPPER(cast(\"%1\" as varchar(4096)) COLLATE FR_FR) %2 UPPER('%3' COLLATE FR_FR) ")
        .arg(field, op, literal);
}

struct SearchCase {
    const char* title;
    TListSearchRequest request;
    QString expected; // statement lines joined by \n
};

// Sets only what every search has; a case that needs an activity, a fixed condition or aliases
// adds it to the result.
TListSearchRequest request(const QString& base, const QString& text, const QStringList& fields)
{
    TListSearchRequest r;
    r.baseStatement = base;
    r.searchText = text;
    r.fields = fields;
    return r;
}

// Has a condition of its own, "NUM_CT > 5", which must be missing from every expected statement:
// the search replaces it. kHead is the same text up to that condition.
const QString kBase = QStringLiteral("select NUM_CT, NOM_CT\nfrom TEST_CONTACT\nwhere NUM_CT > 5\norder by NUM_CT");
const QString kHead = QStringLiteral("select NUM_CT, NOM_CT\nfrom TEST_CONTACT\n");

} // namespace

TEST(ListSearchBuilder, BuildsTheStatementForEachKindOfSearch)
{
    std::vector<SearchCase> cases;
    cases.push_back({"operator >= on two fields joined by or",
                     request(kBase, QStringLiteral(">=10"), {QStringLiteral("NOM_CT"), QStringLiteral("VILLE_CT")}),
                     kHead + QStringLiteral("WHERE (") + cond("NOM_CT", ">=", "10") + QStringLiteral(" or ")
                         + cond("VILLE_CT", ">=", "10") + QStringLiteral(")\norder by NUM_CT")});
    cases.push_back(
        {"operator <>", request(kBase, QStringLiteral("<>x"), {QStringLiteral("NOM_CT")}),
         kHead + QStringLiteral("WHERE (") + cond("NOM_CT", "<>", "x") + QStringLiteral(")\norder by NUM_CT")});
    cases.push_back(
        {"operator >", request(kBase, QStringLiteral(">x"), {QStringLiteral("NOM_CT")}),
         kHead + QStringLiteral("WHERE (") + cond("NOM_CT", ">", "x") + QStringLiteral(")\norder by NUM_CT")});
    cases.push_back({"a quote is doubled", request(kBase, QStringLiteral("O'Neil"), {QStringLiteral("NOM_CT")}),
                     kHead + QStringLiteral("WHERE (") + cond("NOM_CT", " LIKE ", "%O''Neil%")
                         + QStringLiteral(")\norder by NUM_CT")});
    // The slashes of 12/05/2010 become dots before the text goes into the pattern.
    cases.push_back({"a date compares with dots",
                     request(kBase, QStringLiteral("12/05/2010"), {QStringLiteral("NOM_CT")}),
                     kHead + QStringLiteral("WHERE (") + cond("NOM_CT", " LIKE ", "%12.05.2010%")
                         + QStringLiteral(")\norder by NUM_CT")});
    // The empty name must leave no trace, not even an "or" next to the remaining condition.
    cases.push_back(
        {"empty names are skipped", request(kBase, QStringLiteral("a"), {QString(), QStringLiteral("NOM_CT")}),
         kHead + QStringLiteral("WHERE (") + cond("NOM_CT", " LIKE ", "%a%") + QStringLiteral(")\norder by NUM_CT")});
    {
        TListSearchRequest r = request(kBase, QStringLiteral("a"), {QStringLiteral("NOM_CT")});
        r.activite = 7;
        r.fieldAct = QStringLiteral("NUM_ACT_CT");
        // The leading space is kept, which is why the expected text has two spaces after the last
        // "and".
        r.whereClause = QStringLiteral(" ACTIF_CT = 1");
        cases.push_back({"the module's condition replaces the statement's own and the activity filter follows", r,
                         kHead + QStringLiteral("WHERE (") + cond("NOM_CT", " LIKE ", "%a%")
                             + QStringLiteral(") and NUM_ACT_CT=7 and  ACTIF_CT = 1\norder by NUM_CT")});
    }
    {
        TListSearchRequest r = request(kBase, QStringLiteral("a"), {QStringLiteral("NOM_CT")});
        // Only the word "where" is removed. The space behind it stays and again gives two spaces
        // after "and".
        r.whereSearch = QStringLiteral("where VILLE_CT = 'Lyon'");
        cases.push_back({"an extra condition loses its where", r,
                         kHead + QStringLiteral("WHERE (") + cond("NOM_CT", " LIKE ", "%a%")
                             + QStringLiteral(") and  VILLE_CT = 'Lyon'\norder by NUM_CT")});
    }
    {
        // With no field there is no bracketed group, so the fixed condition must follow WHERE
        // directly, without an empty pair of brackets or a leading "and".
        TListSearchRequest r = request(kBase, QStringLiteral("a"), {});
        r.whereClause = QStringLiteral("ACTIF_CT = 1");
        cases.push_back({"without search fields the fixed condition still makes a valid statement", r,
                         kHead + QStringLiteral("WHERE ACTIF_CT = 1\norder by NUM_CT")});
    }
    {
        // Holds "where" in a sub-select, a quoted name, a literal and a comment, and "order by" in
        // a literal. Only the condition on T.ACTIF_CT may be replaced, and the text before it must
        // come through unchanged.
        const QString base = QStringLiteral(
            "select NUM_CT, (select first 1 NOM_CT from TEST_CONTACT T2 where T2.NUM_CT = T.NUM_CT) as \"Where\",\n"
            "'Where is it' as LIB\nfrom TEST_CONTACT T -- where in a comment\nwhere T.ACTIF_CT = 1\n"
            "order by 'order by', NUM_CT");
        cases.push_back(
            {"literals, quoted names, comments and sub-selects are not cut points",
             request(base, QStringLiteral("b"), {QStringLiteral("NOM_CT")}),
             QStringLiteral("select NUM_CT, (select first 1 NOM_CT from TEST_CONTACT T2 where T2.NUM_CT = "
                            "T.NUM_CT) as \"Where\",\n'Where is it' as LIB\nfrom TEST_CONTACT T -- where in a "
                            "comment\nWHERE (")
                 + cond("NOM_CT", " LIKE ", "%b%") + QStringLiteral(")\norder by 'order by', NUM_CT")});
    }
    {
        // With aliases the statement comes from sqlAliases, and the base may be empty. Its own
        // condition is kept here, unlike that of a base statement, because the search is added
        // outside the brackets.
        TListSearchRequest r = request(QString(), QStringLiteral("b"), {QStringLiteral("LIB")});
        r.useAliases = true;
        r.sqlAliases = QStringLiteral("select NOM_CT as LIB from TEST_CONTACT where ACTIF_CT = 1 order by 1");
        cases.push_back({"aliases filter a derived table that keeps its ordering", r,
                         QStringLiteral("SELECT * FROM (select NOM_CT as LIB from TEST_CONTACT where ACTIF_CT = 1 "
                                        "order by 1\n) WHERE (")
                             + cond("LIB", " LIKE ", "%b%") + u')'});
    }
    for (const SearchCase& c : cases)
        EXPECT_EQ(TListSearchBuilder::build(c.request).join(u'\n'), c.expected) << c.title;
}

TEST(ListSearchBuilder, KeepsTheStatementTextAsWritten)
{
    // A quoted SQL name is case-sensitive, so changing the case of "MixedCase" in the select or in
    // the condition would name another column.
    const TListSearchRequest r =
        request(QStringLiteral("select \"MixedCase\", 'Where' as W\nfrom TEST_CONTACT\nwhere 1=1"), QStringLiteral("z"),
                {QStringLiteral("MixedCase")});
    const QString built = TListSearchBuilder::build(r).join(u'\n');
    EXPECT_TRUE(built.startsWith(QStringLiteral("select \"MixedCase\", 'Where' as W\nfrom TEST_CONTACT\nWHERE (")));
    EXPECT_TRUE(built.contains(QStringLiteral("cast(\"MixedCase\" as")));
}

TEST(SqlClauseScanner, FindsOuterKeywordsOnly)
{
    struct Case {
        const char* sql;
        int where;
        int orderBy;
    };
    // Offsets count from zero, and -1 means not found. "select a from t " is 16 characters long,
    // so its "where" is at 16; "where b = 1 " adds 12 and puts "ORDER  BY" at 28. The two words
    // may be separated by several spaces or a line break, and "nowhere" does not count as a
    // keyword.
    const Case cases[] = {
        {"select a from t", -1, -1},
        {"select a from t where b = 1", 16, -1},
        {"select a from t WhErE b = 1 ORDER  BY a", 16, 28},
        {"select 'where' from t", -1, -1},
        {"select \"WHERE\" from t", -1, -1},
        {"select (select x from u where y=1) from t", -1, -1},
        {"select a from t /* where */ order\n by a", -1, 28},
        {"select nowhere from t", -1, -1},
        {"select a from t -- where\nwhere a=1", 25, -1},
        {"select 'it''s where' from t where a=1", 28, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TSqlClauseScanner::findWhere(QString::fromLatin1(c.sql)), c.where) << c.sql;
        EXPECT_EQ(TSqlClauseScanner::findOrderBy(QString::fromLatin1(c.sql)), c.orderBy) << c.sql;
    }
}

TEST(SqlClauseScanner, ReadsLiteralsAndCommentsAsTheServerDoes)
{
    struct Case {
        const char* sql;
        int where;
    };
    // A literal opened with q'{ ends only at }', so the apostrophe in "it's" does not close it and
    // the "where" at 38 is found. In the last case a carriage return alone ends the comment, which
    // puts the keyword at 21.
    const Case cases[] = {
        {"select q'{it's :x}' from RDB$DATABASE where ID = :ID", 38},
        {"select q'<where>' from t where a=1", 25},
        {"select a from t -- c\rwhere a=1", 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSqlClauseScanner::findWhere(QString::fromLatin1(c.sql)), c.where) << c.sql;
}
