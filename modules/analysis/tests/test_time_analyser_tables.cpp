// The time analyser's shared tables as the schema makes them: one period row,
// models numbered by their generator whose rows go with them, and the
// demonstration model over the demonstration advisers.

#include "db/testing/embedded_test_database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Returns an empty list when the query finds nothing, so at(0) is valid just for queries sure to
// give a row. The callers here use aggregates without grouping, which give one row even over an
// empty table.
QVariantList firstRow(db::Database* database, const QString& sql)
{
    db::Transaction transaction(database);
    transaction.start();
    db::Statement read(database, &transaction);
    read.prepare(sql);
    read.execute();
    QVariantList row;
    if (read.fetch())
        for (int i = 0; i < read.columnCount(); ++i)
            row << read.value(i);
    transaction.commit();
    return row;
}

// Runs one statement and commits it at once, so the next firstRow() or run() sees its effect. The
// values are bound by position from 0. When execute() throws, the commit is not reached and the
// error goes to the caller, which is what the EXPECT_THROW checks rely on.
void run(db::Database* database, const QString& sql, const QVariantList& values = {})
{
    db::Transaction transaction(database);
    transaction.start();
    db::Statement write(database, &transaction);
    write.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        write.setParam(i, values.at(i));
    write.execute();
    transaction.commit();
}

TEST(TimeAnalyserTables, ThePeriodIsOneRowAndAModelTakesItsRowsAway)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
    // With count(*) at 1, the min() of each column is simply that row's value, so one query checks
    // the number of rows and their content.
    const QVariantList period = firstRow(database.get(),
                                         QStringLiteral("select count(*), min(NUM_DATE), "
                                                        "min(DEB_DATE), min(FIN_DATE) from STAT_DATE"));
    ASSERT_EQ(period.size(), 4);
    EXPECT_EQ(period.at(0).toInt(), 1);
    EXPECT_EQ(period.at(1).toInt(), 1);
    // The expected bounds are worked out from today's date because the schema's default period is
    // the whole current year, not a fixed one.
    const int year = QDate::currentDate().year();
    EXPECT_EQ(period.at(2).toDate(), QDate(year, 1, 1));
    EXPECT_EQ(period.at(3).toDate(), QDate(year, 12, 31));
    // The number 2 differs from the existing row's 1, so the refusal is not a mere duplicate key:
    // the table takes no second period.
    EXPECT_THROW(run(database.get(), QStringLiteral("insert into STAT_DATE (NUM_DATE) values (2)")), db::DatabaseError);

    // Two models may share a label, even in the same case: the window decides.
    for (int i = 0; i < 2; ++i)
        run(database.get(),
            QStringLiteral("insert into STAT_TPS_REF_MOD (NUM_MOD, LIBELLE_MOD) "
                           "values (next value for INC_NUM_MOD_STAT_TPS_REF, 'Modèle')"));
    // The generator numbers upwards, so the highest number is the model inserted last, and the
    // rows below are attached to that one.
    const int model =
        firstRow(database.get(), QStringLiteral("select max(NUM_MOD) from STAT_TPS_REF_MOD")).at(0).toInt();
    // The five codes are all stored with the number 7 under one model, which shows that the code
    // is part of what makes a row unique.
    for (const char* code : {"CONS", "SUIV", "TYPE", "INDIV", "PRG"})
        run(database.get(),
            QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) values (?, 7, ?)"),
            {model, QString::fromLatin1(code)});
    // The model, the number 7 and the code CONS were just inserted together, so this exact repeat
    // must be refused.
    EXPECT_THROW(run(database.get(),
                     QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) "
                                    "values (?, 7, 'CONS')"),
                     {model}),
                 db::DatabaseError);
    // No row has this code yet, so uniqueness cannot be the reason for the error: the table
    // refuses a code outside the five.
    EXPECT_THROW(run(database.get(),
                     QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) "
                                    "values (?, 7, 'AUTRE')"),
                     {model}),
                 db::DatabaseError);
    // Just the model is deleted here; its five detail rows must disappear through the schema. The
    // count that follows covers the whole table, so the other model must have none either.
    run(database.get(), QStringLiteral("delete from STAT_TPS_REF_MOD where NUM_MOD = ?"), {model});
    EXPECT_EQ(firstRow(database.get(), QStringLiteral("select count(*) from STAT_TPS_REF_MOD_DET")).at(0).toInt(), 0);
}

TEST(TimeAnalyserTables, TheDemonstrationModelSelectsDemonstrationAdvisersAndActionTypes)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath(DemoData::With));
    // Four numbers in one row: the models that have rows, the CONS rows whose adviser is shown in
    // the planning, the TYPE rows whose action type is in category 920, and all rows. As 2 + 2 =
    // 4, no row falls outside the two checks.
    const QVariantList counts = firstRow(
        database.get(),
        QStringLiteral("select count(distinct M.NUM_MOD), "
                       "sum(case when D.NUM_TYP_DET = 'CONS' and exists (select 1 from V_GEN_CONSEILLER C "
                       "  where C.NUM_CONS = D.NUM_TPS_DET and C.VISU_PLAN_CONS = 1) then 1 else 0 end), "
                       "sum(case when D.NUM_TYP_DET = 'TYPE' and exists (select 1 from REF_SP R "
                       "  where R.NUM_REF_SP = D.NUM_TPS_DET and R.NUM_CAT_REF_SP = 920) then 1 else 0 end), "
                       "count(*) from STAT_TPS_REF_MOD M join STAT_TPS_REF_MOD_DET D on D.NUM_MOD_DET = M.NUM_MOD"));
    ASSERT_EQ(counts.size(), 4);
    EXPECT_EQ(counts.at(0).toInt(), 1);
    EXPECT_EQ(counts.at(1).toInt(), 2);
    EXPECT_EQ(counts.at(2).toInt(), 2);
    EXPECT_EQ(counts.at(3).toInt(), 4);
}

// The analysed rows: the period bounds the start day, each category with
// rows keeps only its matches, an empty one keeps everything.
TEST(TimeAnalyserTables, TheAnalysedViewKeepsThePeriodAndEachChosenCategory)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy());
    // No where clause is needed, as the table holds a single period row.
    run(database.get(), QStringLiteral("update STAT_DATE set DEB_DATE = '2026-03-01', FIN_DATE = '2026-03-31'"));
    struct Planning {
        int number;
        const char* start;
        QVariant adviser, item, action, individual, programme, programme2;
    };
    // An empty variant stands for a column left without a value.
    const QVariant none;
    // Plannings 1 and 2 sit on the first and last day of March, 4 starts one minute before the
    // period and 5 at the first instant after it. Since 4 and 5 copy the other columns of 1, the
    // period alone can exclude them.
    const Planning plannings[] = {
        {1, "2026-03-01 00:00", 101, 11, 920001, 201, 31, none},
        {2, "2026-03-31 23:30", 102, 12, 920002, 202, none, 32},
        {3, "2026-03-15 10:00", 101, none, 920002, none, 33, 31},
        {4, "2026-02-28 23:59", 101, 11, 920001, 201, 31, none},
        {5, "2026-04-01 00:00", 101, 11, 920001, 201, 31, none},
    };
    // The start is bound twice, once as itself and once as the base of the end half an hour later.
    // Planning 2 therefore ends on 1 April at 00:00 and is still expected, while 4 ends on 1 March
    // and is not: the start decides.
    for (const Planning& p : plannings)
        run(database.get(),
            QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                           "NUM_CONS_PLAN, NUM_ACTION_TPS_PLAN, NUM_ACTION_PLAN, NUM_INDIV_PLAN, "
                           "NUM_ACTION_PRG_PLAN, NUM_ACTION_PRG2_PLAN) values (?, ?, dateadd(30 minute to "
                           "cast(? as timestamp)), ?, ?, ?, ?, ?, ?)"),
            {p.number, QString::fromLatin1(p.start), QString::fromLatin1(p.start), p.adviser, p.item, p.action,
             p.individual, p.programme, p.programme2});

    struct Case {
        const char* what;
        QList<QPair<int, int>> selection; // category, number
        QString kept;
    };
    // Numbers within a category widen the result, and categories narrow each other. Adviser 101
    // matches 1 and 3, action type 920002 matches 2 and 3, so together they keep 3. Programme item
    // 31 finds 1 by the first column and 3 by the second.
    const Case cases[] = {
        {"nothing chosen: the whole period, its last day included", {}, QStringLiteral("1,2,3")},
        {"an adviser", {{1, 101}}, QStringLiteral("1,3")},
        {"two advisers", {{1, 101}, {1, 102}}, QStringLiteral("1,2,3")},
        {"a dossier item", {{2, 12}}, QStringLiteral("2")},
        {"an action type", {{3, 920002}}, QStringLiteral("2,3")},
        {"an individual", {{4, 201}}, QStringLiteral("1")},
        {"a programme item, on either column", {{5, 31}}, QStringLiteral("1,3")},
        {"the second programme column", {{5, 32}}, QStringLiteral("2")},
        {"categories combine", {{1, 101}, {3, 920002}}, QStringLiteral("3")},
        {"a choice nothing matches", {{4, 999}}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so the previous choices are removed first; otherwise they
        // would combine with the new ones.
        run(database.get(), QStringLiteral("delete from STAT_TPS_REF"));
        for (const auto& [category, number] : c.selection)
            run(database.get(), QStringLiteral("insert into STAT_TPS_REF (NUM_CAT_TPS_REF, NUM_TPS_REF) values (?, ?)"),
                {category, number});
        // The inner query fixes the order of the numbers before list() joins them. With no rows,
        // list() gives null, which reads as the empty string expected by the last case.
        const QVariantList kept = firstRow(database.get(),
                                           QStringLiteral("select list(NUM_PLAN_TPS, ',') from (select NUM_PLAN_TPS "
                                                          "from V_GEN_PLAN_STAT_TPS order by NUM_PLAN_TPS)"));
        EXPECT_EQ(kept.value(0).toString(), c.kept);
    }

    run(database.get(), QStringLiteral("delete from STAT_TPS_REF"));
    // A comparison with null is never true in SQL, so a missing end empties the view instead of
    // leaving the period open.
    run(database.get(), QStringLiteral("update STAT_DATE set FIN_DATE = null"));
    EXPECT_EQ(firstRow(database.get(), QStringLiteral("select count(*) from V_GEN_PLAN_STAT_TPS")).at(0).toInt(), 0);
}

} // namespace
