/*
 * Times the painting of a pivot grid over a slice of the planning table. run() has CubeBenchmark
 * prepare the database, loads the table into a column store, builds the slice and shows the grid,
 * then walks the scroll bars over the whole area and repaints into an image at each stop. The same
 * grid then goes to printFileTimes for the export and the cube file. A database error ends the run
 * with code 1; slow figures do not.
 */
#include "bench/cube-grid/grid_benchmark.h"

#include "bench/cube/cube_benchmark.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/cube_file.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/grid_export.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Flushed line by line, so that progress shows at once even when the output goes to a pipe.
void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Works on its own sorted copy. With 40 values, fraction 0.5 reads index 20, and 1.0 would read
// index 40, one past the end, so it is held to 39, the largest.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}

} // namespace

// The long works of the grid's files, run here on the calling thread: the
// export of the slice as shown, and the cube file written and read back.
void GridBenchmark::printFileTimes(const cube::PivotGrid& grid)
{
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    cube::GridExport(grid).write(folder.filePath("grid.xlsx"), nullptr);
    print(QStringLiteral("spreadsheet export of the slice: %1 ms, %2 KB")
              .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
              .arg(QFile(folder.filePath("grid.xlsx")).size() / 1024));
    timer.restart();
    QFile file(folder.filePath("data.cube"));
    file.open(QIODevice::WriteOnly);
    cube::CubeFile::write(file, grid.data().store(), grid.captureLayout().toText());
    // Closed before the time is read, so that flushing Qt's buffer counts as part of the writing.
    file.close();
    print(QStringLiteral("cube file written: %1 ms, %2 KB")
              .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
              .arg(file.size() / 1024));
    file.open(QIODevice::ReadOnly);
    // The bytes are in memory before the clock restarts, so the next figure is for decoding alone,
    // without the disk.
    const QByteArray bytes = file.readAll();
    timer.restart();
    const cube::CubeFile::Contents contents = cube::CubeFile::read(bytes);
    print(QStringLiteral("cube file read back: %1 ms for %2 rows")
              .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 1)
              .arg(contents.store.rowCount));
}

GridBenchmark::GridBenchmark(const QString& databasePath, int rowCount) : m_path(databasePath), m_rowCount(rowCount) {}

int GridBenchmark::run()
{
    try {
        // Uses the same path and row count as the connection and slice below, and must come first
        // because the select needs the table.
        CubeBenchmark(m_path, m_rowCount).ensureDatabase();
        db::Database database;
        database.setDatabaseName(m_path);
        database.setParams(CubeBenchmark::connectionParams());
        database.connect();
        db::Transaction transaction(&database);
        transaction.start();
        db::Statement statement(&database, &transaction);
        statement.prepare(CubeBenchmark::selectSql());
        statement.execute();
        cube::CubeData data;
        data.load(statement);
        // The rows are in the store by now, so the transaction need not stay open while the grid
        // is timed.
        transaction.commit();

        cube::Slice slice(data);
        slice.beginUpdate();
        // The generated values repeat together, which sets the size of the slice: labels cycle
        // every 500 rows and natures every 12, giving 1,500 pairs, while the columns give 40 pairs
        // under 8 teams.
        slice.setFields(cube::Axis::Rows, {"LIBELLE", "NATURE"});
        slice.setFields(cube::Axis::Columns, {"EQUIPE", "CONSEILLER"});
        slice.setMeasures({{"HEURES", cube::Aggregate::Sum}});
        slice.endUpdate();

        cube::PivotGrid grid(slice);
        grid.setToolRegionVisible(false);
        grid.resize(1280, 800);
        grid.show();
        // Lets the pending show and resize events run before the viewport's size is taken for the
        // image.
        QApplication::processEvents();
        // Rendered into an image, so that the time is the grid's painting whatever the platform shows.
        QImage target(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        const auto repaint = [&] { grid.viewport()->render(&target); };
        QElapsedTimer timer;
        timer.start();
        // The first paint is kept out of the scroll figures, as it may include work that later
        // ones do not repeat.
        repaint();
        const double firstMs = double(timer.nsecsElapsed()) / 1e6;

        QScrollBar* down = grid.verticalScrollBar();
        QScrollBar* across = grid.horizontalScrollBar();
        std::vector<double> times;
        // The step is clamped and the end tested after painting, so the last position is always
        // painted: a maximum of 100 with a page of 30 stops at 0, 30, 60, 90 and 100. A maximum of
        // 0 gives one pass. The page step must be above 0 for the loop to advance.
        for (int y = 0;; y = std::min(down->maximum(), y + down->pageStep())) {
            down->setValue(y);
            for (int x = 0;; x = std::min(across->maximum(), x + across->pageStep())) {
                across->setValue(x);
                // Restarted after both scroll bars have moved, so the time is for the repaint and
                // not for handling the scroll.
                timer.restart();
                repaint();
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
                if (x == across->maximum())
                    break;
            }
            if (y == down->maximum())
                break;
        }
        print(QStringLiteral("slice: %1 rows x %2 columns of cells")
                  .arg(grid.geometry().dataRowCount())
                  .arg(grid.geometry().dataColumnCount()));
        print(QStringLiteral("first repaint: %1 ms").arg(firstMs, 0, 'f', 2));
        print(QStringLiteral("repaints after %1 scroll steps: median %2 ms (target under 16), 90% %3 ms, max %4 ms")
                  .arg(times.size())
                  .arg(percentile(times, 0.5), 0, 'f', 2)
                  .arg(percentile(times, 0.9), 0, 'f', 2)
                  .arg(percentile(times, 1.0), 0, 'f', 2));
        printFileTimes(grid);
    } catch (const db::DatabaseError& error) {
        print(QStringLiteral("database error: ") + error.message());
        return 1;
    }
    return 0;
}
