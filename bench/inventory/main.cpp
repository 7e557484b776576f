// Times an inventory's lines and its application on a fresh copy of the
// schema with the demo data and thousands of stocked articles, beside the
// server doing the same work in one statement.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "modules/sales/USalesStock.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Inserts an inventory that starts now and returns its number. The insert does not supply NUM_INV,
// so the value is read back through the returning clause.
int newInventory(db::Database& database, const QString& label)
{
    return testdb::firstValue(database,
                              QStringLiteral("insert into REF_FAC_ART_INV (LIBELLE_INV, DATE_DEB_INV) values (?, "
                                             "current_timestamp) returning NUM_INV"),
                              {label})
        .toInt();
}

// Every line of the inventory counted one more than its stock.
void countAll(db::Database& database, int inventory)
{
    // A null stock is taken as 0 and so counted as 1, while a stock of 100 is counted as 101. No
    // line keeps a count equal to its stock, which gives the application something to move on each
    // of them.
    testdb::execute(database,
                    QStringLiteral("update REF_FAC_ART_INV_ART set NB_REEL_ART = coalesce(NB_STOCK_ART, 0) + 1 where "
                                   "NUM_INV_ART = ?"),
                    {inventory});
}

// Times the work together with the start and commit of its transaction. The work receives that
// transaction and must leave the commit to this function, so that both sides of a comparison pay
// for it in the same way.
double timed(db::Database& database, const std::function<void(db::Transaction&)>& work)
{
    db::Transaction transaction(&database);
    QElapsedTimer timer;
    timer.start();
    transaction.start();
    work(transaction);
    transaction.commit();
    return bench::milliseconds(timer);
}

// Binds the values by position from 0, in the order of the question marks, and executes without
// fetching. The statement is gone when the function returns, before timed commits.
void run(db::Database& database, db::Transaction& transaction, const QString& sql, const QVariantList& params)
{
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        statement.setParam(i, params.at(i));
    statement.execute();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int articles = bench::sized(5000, 50);
    auto database =
        testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With));
    // Article 7 becomes BENCH-00007 with a stock of 107; the stocks run from 100 to 149 and then
    // repeat. Each is marked as stocked and not composed, which is what the server's insert below
    // selects on.
    testdb::execute(*database,
                    QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin while (i < N) do "
                                   "begin insert into REF_FAC_ARTICLE (REF_ART, NUM_CAT_ART, LIBELLE_ART, "
                                   "MONTANT_UNIT_HT_ART, CODE_TVA_ART, DISPO_ART, STOCK_ART, NB_STOCK_ART, "
                                   "COMPOSE_ART) values ('BENCH-' || lpad(:i, 5, '0'), 1, 'Article ' || :i, 10, "
                                   "'NORMAL', 1, 1, 100 + mod(:i, 50), 0); i = i + 1; end end"),
                    {articles});
    // Two inventories cover the same articles: one is handled by the application code, the other
    // by plain SQL. Neither side finds lines already made by the other.
    const int measured = newInventory(*database, QStringLiteral("Mesuré"));
    const int reference = newInventory(*database, QStringLiteral("Référence"));

    int made = 0;
    const double linesTime = timed(*database, [&](db::Transaction& transaction) {
        made = sales::createInventoryLines(*database, transaction, measured);
    });
    // The comparison makes the same kind of lines with one insert. "Is distinct from 1" also
    // accepts articles whose COMPOSE_ART is null, which a plain <> would drop.
    const double linesServer = timed(*database, [&](db::Transaction& transaction) {
        run(*database, transaction,
            QStringLiteral("insert into REF_FAC_ART_INV_ART (NUM_INV_ART, REF_ART, NB_STOCK_ART) select ?, REF_ART, "
                           "NB_STOCK_ART from REF_FAC_ARTICLE where STOCK_ART = 1 and COMPOSE_ART is distinct from 1"),
            {reference});
    });
    // Counting happens outside both timings, and after both sets of lines exist. Both sets are
    // therefore created before any stock is moved by applying an inventory.
    countAll(*database, measured);
    countAll(*database, reference);

    sales::StockOutcome outcome;
    const double applyTime = timed(*database, [&](db::Transaction& transaction) {
        outcome = sales::applyInventory(*database, transaction, measured, QStringLiteral("Banc d'essai"));
    });
    // The server's version walks the lines in article order, skips those without a difference,
    // calls the movement procedure once per line and finally marks the inventory as applied. The
    // doubled quote is the SQL form of the apostrophe in the label given to applyInventory above.
    const double applyServer = timed(*database, [&](db::Transaction& transaction) {
        run(*database, transaction,
            QStringLiteral("execute block (INV integer = ?) as declare R varchar(50); declare D double precision; "
                           "declare OK smallint; begin for select REF_ART, NB_DIFF_ART from V_REF_FAC_ART_INV_ART "
                           "where NUM_INV_ART = :INV and NB_DIFF_ART is not null order by REF_ART into :R, :D do "
                           "select MOVE_OK from P_FAC_ART_MOVE(:R, null, 'Banc d''essai', 233000, :INV, :D, 0) into "
                           ":OK; update REF_FAC_ART_INV set APPLIED_INV = 1 where NUM_INV = :INV; end"),
            {reference});
    });
    // Counts the movements that name the measured inventory as their origin. It runs after the
    // commit, so it sees what was really stored, and it leaves out those of the reference.
    const int moved = testdb::firstValue(*database,
                                         QStringLiteral("select count(*) from REF_FAC_ART_MOVE where TYPE_MOVE = "
                                                        "233000 and NUM_ORIG_MOVE = ?"),
                                         {measured})
                          .toInt();

    std::printf("inventory lines: %d made in %.1f ms (server insert %.1f ms; target %.1f ms and 2000 ms)\n", made,
                linesTime, linesServer, linesServer * 1.3);
    std::printf("inventory applied: %d movements in %.1f ms (server execute block %.1f ms; target %.1f ms and "
                "3000 ms)\n",
                moved, applyTime, applyServer, applyServer * 1.3);
    // This is checked before the times, so a run that was fast because it moved too little cannot
    // pass. The comparison is "less than" because the demo data may add stocked articles to the
    // generated ones.
    if (!outcome.done || moved < articles) {
        std::printf("the application did not move every line\n");
        return 2;
    }
    // Each step must stay within 1.3 times the server's time and under a fixed ceiling. For the
    // lines, the relative limit never falls below 1 ms: a server time of 0.4 ms would otherwise
    // allow only 0.52 ms, too little to measure reliably.
    const bool missed = linesTime > std::max(linesServer * 1.3, 1.0) || linesTime > 2000
        || applyTime > applyServer * 1.3 || applyTime > 3000;
    return missed ? bench::missedTarget(1) : 0;
}
