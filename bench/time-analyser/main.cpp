// Times the time analyser on a fresh copy of the schema: a year of planning
// elements over four advisers, every category empty, read by "Appliquer les
// modifications" until the result rows and the four summaries are shown, next
// to the same five statements fetched alone on one attachment.
#include "FormTestSupport.h"
#include "bench/common/quick_mode.h"
#include "bench/common/bench_timing.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "modules/analysis/UAM022A.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Also the count that main checks both results against, so each element must give exactly one
// result row.
const int kRows = bench::sized(200000, 2000);
const int kRuns = bench::sized(5, 1);
constexpr int kYear = 2025;

void fill(db::Database& database)
{
    // Only advisers 3 and 4 are inserted, while the elements below go to mod(i, 4) + 1, that is 1
    // to 4. Advisers 1 and 2 must therefore already be in the schema copy.
    for (int adviser = 3; adviser <= 4; ++adviser)
        testdb::execute(database,
                        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) "
                                       "values (?, 'AGENT', ?)"),
                        {adviser, QStringLiteral("N%1").arg(adviser)});
    // Elements every two minutes from the start of the year, half an hour
    // each, half of them outside the office.
    testdb::execute(database,
                    QStringLiteral("execute block (N_ELEMENTS integer = ?) as declare i integer = 0; begin "
                                   "while (i < N_ELEMENTS) do begin "
                                   "insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                                   "NUM_CONS_PLAN, LIBELLE_PLAN, TPS_ALLOUE_PLAN, RDV_EXT_PLAN) values (:i + 1, "
                                   "dateadd(minute, :i * 2, timestamp '%1-01-01 08:00'), "
                                   "dateadd(minute, (:i * 2) + 30, timestamp '%1-01-01 08:00'), mod(:i, 4) + 1, "
                                   "'Visite ' || mod(:i, 50), 0.5, mod(:i, 2)); i = i + 1; end end")
                        .arg(kYear),
                    {kRows});
    // The analysed period is stored in the database, so it must be set before the window is
    // created. Being an update, it needs a row already present in STAT_DATE.
    testdb::execute(database, QStringLiteral("update STAT_DATE set DEB_DATE = ?, FIN_DATE = ?"),
                    {QDate(kYear, 1, 1), QDate(kYear + 1, 12, 31)});
}

double statementsAlone(db::Database& database, int& resultRows)
{
    // The texts come from the analyser's own class, so a change to its SQL reaches this
    // measurement as well.
    const QStringList statements = {TFAM022A::resultSql(), TFAM022A::bilanSql(), TFAM022A::familySql(0),
                                    TFAM022A::familySql(1), TFAM022A::familySql(2)};
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(&database);
    transaction.start();
    for (int i = 0; i < statements.size(); ++i) {
        db::Query data(&database, &transaction);
        data.setSql(statements.at(i));
        data.open();
        data.fetchAll();
        // The first statement yields the result rows; only its count goes back to the caller, for
        // the final check.
        if (i == 0)
            resultRows = data.recordCount();
    }
    // Read before the rollback, so ending the transaction is not part of the figure.
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    transaction.rollback();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::Without);
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    fill(*database);
    // Built before the window and therefore destroyed after it, with the database outliving both.
    formtest::FormEnvironment environment(database.get());

    TFAM022A window;
    window.resize(1280, 800);
    window.show();
    // Showing the window may already have started a read. It is waited for and its events are
    // delivered, so that it cannot overlap the first timed run.
    if (window.readJob())
        window.readJob()->waitForFinished();
    QCoreApplication::processEvents();

    std::vector<double> alone;
    std::vector<double> applied;
    int expected = 0;
    int shown = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Each run times the statements right before the window, so both medians come from the
        // same stretch of machine load.
        alone.push_back(statementsAlone(*database, expected));
        QElapsedTimer timer;
        timer.start();
        window.btAppliquer->click();
        if (window.readJob())
            window.readJob()->waitForFinished();
        // Waiting ends only the job itself; events it queued for the window are handled here, and
        // the repaint then draws the grid at once, inside the timed span.
        QCoreApplication::processEvents();
        window.dbgResult->viewport()->repaint();
        applied.push_back(double(timer.nsecsElapsed()) / 1e6);
        shown = window.tables[0]->recordCount();
    }
    const double plain = bench::median(alone);
    const double apply = bench::median(applied);
    std::printf("time analyser, %d elements, %d rows shown\n", kRows, shown);
    std::printf("the five statements alone: %.1f ms (median of %d)\n", plain, kRuns);
    std::printf("Appliquer les modifications to the summaries shown: %.1f ms (median of %d)\n", apply, kRuns);
    // The test for zero avoids a division by zero; 500 ms alone and 600 ms applied print as 1.20.
    std::printf("ratio %.2f (target at most 1.30)\n", plain > 0 ? apply / plain : 0.0);
    // The exit code depends on the row counts of the last run, not on the ratio, so a slow run
    // still succeeds while a lost or doubled row fails.
    return shown == kRows && expected == kRows ? 0 : 1;
}
