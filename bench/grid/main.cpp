// Opens a 1,000,000-row query in the grid, pages through the first 50,000
// rows, jumps to the last row and prints what it took. Targets: first page
// under 50 ms after the open, a page painted in under 8 ms (median), under
// 300 bytes per fetched row.
#include "grid/BMDBGrid.h"
#include "grid/GridDataLink.h"
#include "grid/tests/GridTestDatabase.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000000;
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

    timer.restart();
    query.last();
    grid.viewport()->repaint();
    const double lastRow = milliseconds(timer);

    std::printf("Grid over %d rows, %d rows per page, %zu pages scrolled\n", rowCount, page, paints.size());
    std::printf("  first page after open:        %8.2f ms   (target < 50 ms)\n", firstPage);
    std::printf("  median paint per page:        %8.2f ms   (target < 8 ms)\n", median(paints));
    std::printf("  median page step (move+paint):%8.2f ms\n", median(steps));
    std::printf("  jump to the last row:         %8.2f ms   (record %d)\n", lastRow, query.recNo());
    std::printf("  memory per fetched row:       %8.1f bytes after %d rows (target < 300)\n",
                fetchedAfterScroll ? double(memoryAfterScroll) / fetchedAfterScroll : 0.0, fetchedAfterScroll);
    std::printf("  memory per fetched row:       %8.1f bytes after all %d rows\n",
                query.recordCount() ? double(query.rowMemory()) / query.recordCount() : 0.0, query.recordCount());
    return 0;
}
