// Times the company activity cube on a fresh copy of the schema: a year of
// planning elements spread over four advisers, read by "Appliquer la
// sélection" on the planning time domain until the pivot grid is drawn, next
// to a plain fetch of the same statement with the same parameters.
#include "FormTestSupport.h"
#include "bench/common/quick_mode.h"
#include "bench/common/bench_timing.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "modules/analysis/UAM022B.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Besides sizing the fill, this count is what main compares the cube's row count with at the end.
// Starts are two minutes apart from 1 January 08:00, so 200,000 elements end in early October;
// much above 262,000 the last ones would leave the year that main selects.
const int kRows = bench::sized(200000, 2000);
const int kRuns = bench::sized(5, 1);
constexpr int kYear = 2025;

// The rows are made by one block on the database side, with no round trip per row. Element i = 5,
// for instance, starts at 08:10 on 1 January, ends at 08:40 and goes to adviser mod(5, 4) + 1 = 2.
void fill(db::Database& database)
{
    // The elements refer to advisers 1 to 4 and just 3 and 4 are inserted here, so the fresh copy
    // has to bring 1 and 2.
    for (int adviser = 3; adviser <= 4; ++adviser)
        testdb::execute(database,
                        QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) "
                                       "values (?, 'AGENT', ?)"),
                        {adviser, QStringLiteral("N%1").arg(adviser)});
    // Elements every few minutes of the year, half an hour each.
    testdb::execute(database,
                    QStringLiteral("execute block (N_ELEMENTS integer = ?) as declare i integer = 0; begin "
                                   "while (i < N_ELEMENTS) do begin "
                                   "insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                                   "NUM_CONS_PLAN, LIBELLE_PLAN, TPS_ALLOUE_PLAN) values (:i + 1, "
                                   "dateadd(minute, :i * 2, timestamp '%1-01-01 08:00'), "
                                   "dateadd(minute, (:i * 2) + 30, timestamp '%1-01-01 08:00'), mod(:i, 4) + 1, "
                                   "'Visite ' || mod(:i, 50), 0.5); i = i + 1; end end")
                        .arg(kYear),
                    {kRows});
}

// Gives the baseline in milliseconds: the window class builds the statement itself, so the text
// cannot drift from what the cube asks.
double plainFetch(db::Database& database)
{
    // Domain and dates repeat what main sets in the window; change both together, or the ratio
    // compares two different reads.
    const auto query = TFAM022B::buildQuery(TFAM022B::DomainTime, true, 0, QDate(kYear, 1, 1), QDate(kYear, 12, 31));
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(&database);
    transaction.start();
    db::Query data(&database, &transaction);
    data.setSql(query->sql);
    for (auto it = query->params.begin(); it != query->params.end(); ++it)
        data.setParam(it.key(), it.value());
    data.open();
    // Every row is read before the clock is, so the figure covers the whole result and not just
    // the opening.
    data.fetchAll();
    // Taken before the rollback, which therefore stays out of the figure.
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    transaction.rollback();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin; a value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::Without);
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    fill(*database);
    formtest::FormEnvironment environment(database.get());

    TFAM022B window;
    window.SetParam(QStringLiteral("FAM022B1"), QStringLiteral("AM022-B: Activité Entreprise"), 101, true, true);
    window.resize(1280, 800);
    window.show();
    window.setEntrepriseCube(true);
    window.loadDomains();
    // Looks the entry up by its domain value, so the order of the list does not matter, but
    // loadDomains must have filled it first.
    window.cbDomaine->setCurrentIndex(window.cbDomaine->findData(TFAM022B::DomainTime));
    window.dtDeb->setDate(QDate(kYear, 1, 1));
    window.dtFin->setDate(QDate(kYear, 12, 31));
    window.frmCube->CubeSlice->setFields(cube::Axis::Rows, {QStringLiteral("FULL_NOM_CONS_TPS")});

    std::vector<double> fetches;
    std::vector<double> cubes;
    int loaded = 0;
    // Fetch and cube alternate within a run, so both medians are taken under much the same cache
    // and machine conditions.
    for (int run = 0; run < kRuns; ++run) {
        fetches.push_back(plainFetch(*database));
        QElapsedTimer timer;
        timer.start();
        window.btAppliquer->click();
        // The click may leave no job to wait for, hence the test before the wait.
        if (window.loadJob())
            window.loadJob()->waitForFinished();
        // Events still queued for the main thread are handled inside the timed part, before the
        // grid is painted.
        QCoreApplication::processEvents();
        // repaint() paints at once where update() would only schedule it, so the drawing is
        // counted.
        window.frmCube->CubeGrid->viewport()->repaint();
        cubes.push_back(double(timer.nsecsElapsed()) / 1e6);
        loaded = window.frmCube->CubeData->rowCount();
    }
    const double fetch = bench::median(fetches);
    const double cube = bench::median(cubes);
    std::printf("activity cube, planning time, %d elements, %d in the cube\n", kRows, loaded);
    std::printf("plain fetch: %.1f ms (median of %d)\n", fetch, kRuns);
    std::printf("Appliquer la sélection to the grid drawn: %.1f ms (median of %d)\n", cube, kRuns);
    std::printf("ratio %.2f (target at most 1.50)\n", fetch > 0 ? cube / fetch : 0.0);
    // The exit code tells whether the last run loaded every element; the ratio is printed and does
    // not affect it.
    return loaded == kRows ? 0 : 1;
}
