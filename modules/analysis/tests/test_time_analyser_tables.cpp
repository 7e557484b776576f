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
    const QVariantList period = firstRow(database.get(),
                                         QStringLiteral("select count(*), min(NUM_DATE), "
                                                        "min(DEB_DATE), min(FIN_DATE) from STAT_DATE"));
    ASSERT_EQ(period.size(), 4);
    EXPECT_EQ(period.at(0).toInt(), 1);
    EXPECT_EQ(period.at(1).toInt(), 1);
    const int year = QDate::currentDate().year();
    EXPECT_EQ(period.at(2).toDate(), QDate(year, 1, 1));
    EXPECT_EQ(period.at(3).toDate(), QDate(year, 12, 31));
    EXPECT_THROW(run(database.get(), QStringLiteral("insert into STAT_DATE (NUM_DATE) values (2)")), db::DatabaseError);

    // Two models may share a label, even in the same case: the window decides.
    for (int i = 0; i < 2; ++i)
        run(database.get(),
            QStringLiteral("insert into STAT_TPS_REF_MOD (NUM_MOD, LIBELLE_MOD) "
                           "values (next value for INC_NUM_MOD_STAT_TPS_REF, 'Modèle')"));
    const int model =
        firstRow(database.get(), QStringLiteral("select max(NUM_MOD) from STAT_TPS_REF_MOD")).at(0).toInt();
    for (const char* code : {"CONS", "SUIV", "TYPE", "INDIV", "PRG"})
        run(database.get(),
            QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) values (?, 7, ?)"),
            {model, QString::fromLatin1(code)});
    EXPECT_THROW(run(database.get(),
                     QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) "
                                    "values (?, 7, 'CONS')"),
                     {model}),
                 db::DatabaseError);
    EXPECT_THROW(run(database.get(),
                     QStringLiteral("insert into STAT_TPS_REF_MOD_DET (NUM_MOD_DET, NUM_TPS_DET, NUM_TYP_DET) "
                                    "values (?, 7, 'AUTRE')"),
                     {model}),
                 db::DatabaseError);
    run(database.get(), QStringLiteral("delete from STAT_TPS_REF_MOD where NUM_MOD = ?"), {model});
    EXPECT_EQ(firstRow(database.get(), QStringLiteral("select count(*) from STAT_TPS_REF_MOD_DET")).at(0).toInt(), 0);
}

TEST(TimeAnalyserTables, TheDemonstrationModelSelectsDemonstrationAdvisersAndActionTypes)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath(DemoData::With));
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

} // namespace
