// Times the sales document totals and the number draw on a fresh copy of the
// schema with the demo data. Prints the median of the totals runs next to the
// median of the VAT statement alone, and the draws per second.
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "modules/sales/USalesDocument.h"
#include "modules/sales/USalesNumbering.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "bench/common/bench_timing.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 500;
constexpr int kDiscounts = 10;
constexpr int kRuns = 7;
constexpr int kDraws = 10000;

// Returns the number of the new document, which main uses to open it and to run the VAT statement.
int makeDocument(db::Database& database)
{
    // The key is assigned by the database and comes back through the returning clause; the lines
    // and discounts below are attached to it.
    const int number = testdb::firstValue(database,
                                          QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, DATE_CRE_COM, "
                                                         "DATE_MOD_COM) values (1, current_timestamp, "
                                                         "current_timestamp) returning NUM_COM"))
                           .toInt();
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement line(&database, &transaction);
    line.prepare(
        QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, LIBELLE_ART, NB_ART, M_UNIT_HT_ART, "
                       "M_TOTAL_HT_ART, TVA_ART) values (?, ?, ?, ?, ?, ?, ?)"));
    // The lines take the rates in turn: 167 lines at 5.5, 167 at 10 and 166 at 20.
    const double rates[] = {5.5, 10.0, 20.0};
    for (int i = 0; i < kLines; ++i) {
        // Quantities run from 1 to 7 and prices from 3.17 to 26.09. Line i = 8 has quantity 2 at
        // 18.45, a total of 36.90, taxed at 20.
        const double quantity = 1 + i % 7;
        const double price = 3.17 + (i % 13) * 1.91;
        line.setParam(0, number);
        line.setParam(1, i + 1);
        line.setParam(2, QStringLiteral("Ligne %1").arg(i + 1));
        line.setParam(3, quantity);
        line.setParam(4, price);
        line.setParam(5, quantity * price);
        line.setParam(6, rates[i % 3]);
        line.execute();
    }
    db::Statement discount(&database, &transaction);
    discount.prepare(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, POURCENT_REM, "
                                    "MONTANT_HT_REM) values (?, ?, 'Remise', ?, ?)"));
    for (int i = 0; i < kDiscounts; ++i) {
        discount.setParam(0, number);
        discount.setParam(1, i + 1);
        // A discount is either a percentage or an amount, the other column being null: five of 1.5
        // percent and five of 12.00, in turn, so the calculation goes through both kinds.
        discount.setParam(2, i % 2 == 0 ? QVariant(1.5) : QVariant());
        discount.setParam(3, i % 2 == 0 ? QVariant() : QVariant(12.0));
        discount.execute();
    }
    // The measurements run in transactions of their own, which see these rows once they are
    // committed.
    transaction.commit();
    return number;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    auto database =
        testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With));
    const int number = makeDocument(*database);

    std::vector<double> statementTimes;
    std::vector<double> totalsTimes;
    // Both measures are taken in turn within a run, so a slow spell of the machine weighs on both.
    for (int run = 0; run < kRuns; ++run) {
        {
            db::Transaction transaction(database.get());
            transaction.start();
            db::Statement vat(database.get(), &transaction);
            // Started after the transaction but before the prepare, so the time covers preparing,
            // executing and fetching.
            QElapsedTimer timer;
            timer.start();
            // The discount procedure is called twice for a line, once for the base and once for
            // the tax, so 500 lines mean 1000 calls in the text as written. The grouping leaves
            // three rows, one per rate.
            vat.prepare(QStringLiteral(
                "select sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART, :NUM_COM))) BASE_HT, TVA_ART, "
                "sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART, :NUM_COM)) * TVA_ART / 100) "
                "M_TOTAL_TVA_ART from FAC_COM_DETAIL where NUM_COM_ART = :NUM_COM and TVA_ART is not null "
                "group by TVA_ART order by TVA_ART"));
            vat.setParam(QStringLiteral("NUM_COM"), number);
            vat.execute();
            // Reads to the last row, so that the time covers the complete result and not just its
            // beginning.
            while (vat.fetch()) {}
            statementTimes.push_back(timer.nsecsElapsed() / 1e6);
            vat.close();
            transaction.commit();
        }
        // A new object for each run, so no totals held by the previous object can shorten the
        // calculation. Opening it comes before the timer and is not counted.
        sales::TSalesDocument document(*database);
        document.open(number);
        QElapsedTimer timer;
        timer.start();
        const auto totals = document.CalculTOTAL();
        totalsTimes.push_back(timer.nsecsElapsed() / 1e6);
        document.commit();
        if (run == 0)
            std::printf("totals: gross %.2f net %.2f VAT %.2f TTC %.2f\n", totals.gross, totals.net, totals.vat,
                        totals.ttc);
    }
    // The median keeps a single slow run, such as the first one with cold caches, from moving the
    // result.
    std::printf("CalculTOTAL, %d lines, 3 VAT rates, %d discounts: median %.1f ms\n", kLines, kDiscounts,
                bench::median(totalsTimes));
    std::printf("VAT statement alone: median %.1f ms (target: CalculTOTAL within it + 100 ms)\n",
                bench::median(statementTimes));

    // A type of its own, so the draws do not use one of the demo data's types.
    const int type = testdb::firstValue(*database,
                                        QStringLiteral("insert into REF_FAC_TYP (LIB_TYP, NATURE_TYP, "
                                                       "AUTO_MAJ_TYP, MASK_MAJ_TYP, NUM_EC_MAJ_TYP) values "
                                                       "('Bench', 0, 1, 'B[AA]-[######]', 1) returning NUM_TYP"))
                         .toInt();
    sales::TNumberDrawer drawer(*database);
    QElapsedTimer timer;
    timer.start();
    // The drawn numbers are dropped, as the rate is what is measured; all draws ask for the same
    // type.
    for (int i = 0; i < kDraws; ++i)
        drawer.draw(type);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%d number draws: %.2f s, %.0f draws per second (target: at least 1,000)\n", kDraws, seconds,
                kDraws / seconds);
    // What the engine itself needs for a transaction that updates one row
    // and commits, the floor under any draw.
    {
        db::Transaction transaction(database.get());
        db::Statement update(database.get(), &transaction);
        QElapsedTimer floor;
        floor.start();
        for (int i = 0; i < 2000; ++i) {
            transaction.start();
            // Preparing needs a started transaction, so it happens inside the loop, on the first
            // pass; the later passes reuse the statement.
            if (!update.prepared())
                update.prepare(QStringLiteral("update REF_FAC_TYP set ORDER_TYP = ORDER_TYP where NUM_TYP = ?"));
            update.setParam(0, type);
            update.execute();
            // One commit per update, since that is the cost being measured; a single commit at the
            // end would give a much higher rate.
            transaction.commit();
        }
        // The 2000 is the loop count above and must change with it: 0.5 s gives 4000 per second.
        std::printf("engine floor: %.0f one-row update transactions per second\n", 2000 / (floor.nsecsElapsed() / 1e9));
    }
    return 0;
}
