/*
 * Checks the SQL text that UpdateSQL produces, by exact string comparison and without a database.
 * The first test feeds update statements through withOldValueCheck and covers which assignments
 * are kept, which columns are compared and where the condition is inserted. The second checks the
 * insert, update and delete statements generated from a table name, its key and its columns. A
 * change of spacing or letter case in the generated text is therefore enough to fail these tests.
 */
#include "platform/db/update_sql.h"

#include <gtest/gtest.h>

using db::UpdateSQL;

TEST(UpdateSqlOldValues, WritesTheChangedColumnsOnlyIfTheyStillHoldTheirOldValues)
{
    struct Case {
        const char* sql;
        // Parameter names of the edited fields, matched without regard to case: "nom" selects :NOM
        // in the second case.
        QStringList changed;
        const char* expected;
    };
    // Passed as the uncomparable fields in each case, though only a statement that assigns :NOTE
    // is affected.
    const QStringList blobs{"NOTE"};
    // The last two cases must come back untouched: an assignment that is an expression leaves
    // nothing to compare, and a procedure call is not an UPDATE. In the RETURNING case the inner
    // where belongs to the subquery and must stay inside the parentheses, while the final
    // semicolon stays last.
    const Case cases[] = {
        {"update T set NOM = :NOM, VILLE = :VILLE where NUM = :OLD_NUM",
         {"NOM"},
         "update T set NOM = :NOM where (NUM = :OLD_NUM) and NOM is not distinct from :OLD_NOM"},
        {"update T set NOM = :NOM, VILLE = :VILLE where NUM = :OLD_NUM",
         {"nom", "VILLE"},
         "update T set NOM = :NOM, VILLE = :VILLE where (NUM = :OLD_NUM) and NOM is not distinct from :OLD_NOM and "
         "VILLE is not distinct from :OLD_VILLE"},
        // Posted without a change: the whole row must be as read.
        {"update T set NOM = :NOM, VILLE = :VILLE where NUM = :OLD_NUM",
         {},
         "update T set NOM = :NOM, VILLE = :VILLE where (NUM = :OLD_NUM) and NOM is not distinct from :OLD_NOM and "
         "VILLE is not distinct from :OLD_VILLE"},
        // A BLOB is written but never compared.
        {"update T set NOM = :NOM, NOTE = :NOTE where NUM = :OLD_NUM",
         {"NOTE"},
         "update T set NOTE = :NOTE where (NUM = :OLD_NUM) and NOM is not distinct from :OLD_NOM"},
        // Expressions are kept as they are and not compared.
        {"update T set NOM = upper(:NOM), VILLE = :VILLE where NUM = :OLD_NUM or NUM = 0",
         {"NOM", "VILLE"},
         "update T set NOM = upper(:NOM), VILLE = :VILLE where (NUM = :OLD_NUM or NUM = 0) and VILLE is not "
         "distinct from :OLD_VILLE"},
        {"update T set \"Nom\" = :NOM",
         {"NOM"},
         "update T set \"Nom\" = :NOM where \"Nom\" is not distinct from :OLD_NOM"},
        {"UPDATE T SET A = :A WHERE K = (select max(K) from T where X = 1) RETURNING B;",
         {"A"},
         "UPDATE T SET A = :A where (K = (select max(K) from T where X = 1)) and A is not distinct from :OLD_A "
         "RETURNING B;"},
        {"update T set A = :A || 'x' where K = :OLD_K", {"A"}, "update T set A = :A || 'x' where K = :OLD_K"},
        {"execute procedure P_SET(:A, :OLD_K)", {"A"}, "execute procedure P_SET(:A, :OLD_K)"},
    };
    // The input SQL is printed on failure, since the cases share one assertion.
    for (const Case& c : cases)
        EXPECT_EQ(UpdateSQL::withOldValueCheck(c.sql, c.changed, blobs), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(UpdateSqlTable, WritesTheColumnsAndFindsTheRowByItsOldKey)
{
    db::UpdateSQL update;
    // SEQ_INDIV is a key but not a written column, so it must appear in the conditions and in
    // neither the insert nor the set list. NUM_INDIV is both, so the update sets its new value
    // while finding the row by the old one.
    update.setTableStatements(QStringLiteral("GEN_INDIV"), {QStringLiteral("NUM_INDIV"), QStringLiteral("SEQ_INDIV")},
                              {QStringLiteral("NUM_INDIV"), QStringLiteral("NOM_INDIV")});
    EXPECT_EQ(
        update.insertSQL,
        QStringList{QStringLiteral("insert into GEN_INDIV (NUM_INDIV, NOM_INDIV) values (:NUM_INDIV, :NOM_INDIV)")});
    EXPECT_EQ(update.modifySQL,
              QStringList{QStringLiteral("update GEN_INDIV set NUM_INDIV = :NUM_INDIV, NOM_INDIV = "
                                         ":NOM_INDIV where NUM_INDIV = :OLD_NUM_INDIV and "
                                         "SEQ_INDIV = :OLD_SEQ_INDIV")});
    EXPECT_EQ(update.deleteSQL,
              QStringList{QStringLiteral("delete from GEN_INDIV where NUM_INDIV = :OLD_NUM_INDIV and "
                                         "SEQ_INDIV = :OLD_SEQ_INDIV")});
}
