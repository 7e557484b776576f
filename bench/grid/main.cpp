// Opens a 1,000,000-row query in the grid, pages through the first 50,000
// rows, jumps to the last row with Ctrl+End and prints what it took, next to
// what a query alone takes to fetch the same rows in the same run. Targets:
// first page under 50 ms after the open, a page painted in under 8 ms
// (median), under 300 bytes per fetched row, the jump at most 1.1 times the
// query's own fetch.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "grid/BMDBGrid.h"
#include "grid/GridDataLink.h"
#include "grid/tests/GridTestDatabase.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;
using bench::milliseconds;

const int kJumpRounds = bench::sized(5, 1);
constexpr int kBlockRows = 4096;

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : bench::sized(1000000, 5000);
    const int scrolledRows = std::min(50000, rowCount);

    std::printf("Filling %d rows...\n", rowCount);
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    GridTestDatabase database(rowCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    db::Transaction transaction(&database.database());
    db::Query query(&database.database(), &transaction);
    query.setSql(GridTestDatabase::SelectAll());
    query.setFetchOnDemand(true);
    db::DataSource source(&query);
    TBMDBGrid grid;
    grid.SetRowColored(2);
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    query.open();
    grid.SetDataSource(&source);
    grid.viewport()->repaint();
    const double firstPage = milliseconds(timer);

    std::vector<double> paints;
    std::vector<double> steps;
    const int page = grid.DataLink().bufferCount();
    while (query.recNo() < scrolledRows && !query.eof()) {
        QElapsedTimer step;
        step.start();
        query.moveBy(page);
        QElapsedTimer paint;
        paint.start();
        grid.viewport()->repaint();
        paints.push_back(milliseconds(paint));
        steps.push_back(milliseconds(step));
    }
    const qint64 memoryAfterScroll = query.rowMemory();
    const int fetchedAfterScroll = query.recordCount();

    // The first jump, from where the paging stopped.
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    timer.restart();
    QApplication::sendEvent(&grid, &ctrlEnd);
    grid.viewport()->repaint();
    const double firstJump = milliseconds(timer);
    const int lastRecord = query.recNo();
    const qint64 memoryAfterAll = query.rowMemory();
    const int fetchedAfterAll = query.recordCount();

    // Then jumps from a freshly opened grid, each next to a query of its own
    // fetching the same rows: a timer of the event loop that the jump serves
    // between its blocks has the query fetch a block each time, so that the
    // two take turns, block by block, and a load on the machine falls on both
    // alike. The query's blocks are taken out of the jump's time.
    query.close();
    query.open();
    grid.viewport()->repaint();
    const int shown = query.recordCount();
    std::vector<double> ratios;
    for (int round = 0; round < kJumpRounds; ++round) {
        db::Transaction alongTransaction(&database.database());
        db::Query along(&database.database(), &alongTransaction);
        along.setSql(GridTestDatabase::SelectAll());
        along.setFetchOnDemand(true);
        along.open();
        along.ensureRows(shown);
        double fetches = 0;
        auto fetchBlock = [&] {
            QElapsedTimer blockTimer;
            blockTimer.start();
            along.ensureRows(along.recordCount() + kBlockRows);
            fetches += milliseconds(blockTimer);
        };
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            if (!along.allRowsFetched())
                fetchBlock();
        });
        query.close();
        query.open();
        grid.viewport()->repaint();
        turns.start();
        QElapsedTimer jumpTimer;
        jumpTimer.start();
        QApplication::sendEvent(&grid, &ctrlEnd);
        grid.viewport()->repaint();
        const double jumps = milliseconds(jumpTimer) - fetches;
        turns.stop();
        while (!along.allRowsFetched())
            fetchBlock();
        ratios.push_back(jumps / fetches);
        std::printf("  round %d: jump %.0f ms, Query's fetch of the same rows %.0f ms, ratio %.3f\n", round + 1, jumps,
                    fetches, jumps / fetches);
    }

    std::printf("Grid over %d rows, %d rows per page, %zu pages scrolled\n", rowCount, page, paints.size());
    std::printf("  first page after open:        %8.2f ms   (target < 50 ms)\n", firstPage);
    std::printf("  median paint per page:        %8.2f ms   (target < 8 ms)\n", median(paints));
    std::printf("  median page step (move+paint):%8.2f ms\n", median(steps));
    std::printf("  jump to the last row (Ctrl+End): %5.0f ms   (record %d)\n", firstJump, lastRecord);
    std::printf("  jump / Query's fetch of the same rows over %d rounds: median %.3f, worst %.3f"
                " (target 1.1 or less)\n",
                kJumpRounds, median(ratios), *std::max_element(ratios.begin(), ratios.end()));
    std::printf("  memory per fetched row:       %8.1f bytes after %d rows (target < 300)\n",
                fetchedAfterScroll ? double(memoryAfterScroll) / fetchedAfterScroll : 0.0, fetchedAfterScroll);
    std::printf("  memory per fetched row:       %8.1f bytes after all %d rows\n",
                fetchedAfterAll ? double(memoryAfterAll) / fetchedAfterAll : 0.0, fetchedAfterAll);
    return 0;
}
