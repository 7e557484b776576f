// The data page of the table window on a table of 1,000,000 rows in
// ISO8859_1 (an integer, two VARCHAR(20), a date, a NUMERIC(15,2) and a
// timestamp: a message of about 120 bytes a row): the time from entering the
// page to the first page shown (target: under 50 ms whatever the table's
// size), the median time of a page while scrolling down to row 50,000 page by
// page (target: under 8 ms) and the memory per fetched row (target: under 300
// bytes). Given a database path, builds the table there when the file does
// not exist and reuses it otherwise. Run with QT_QPA_PLATFORM=offscreen.

#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/wnd_wyn_table.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::median;

const int kRows = bench::sized(1000000, 5000);
// Must lie well inside the table, because the scroll loop ends only once the current row has
// reached it.
const int kTargetRow = bench::sized(50000, 500);
const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};

// Runs one statement in a transaction of its own, so the table is committed before the insert that
// needs it is prepared.
void run(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    transaction.commit();
}

void buildDatabase(const QString& path)
{
    db::Database database;
    database.setDatabaseName(path);
    database.setParams(kParams
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    run(database,
        QStringLiteral("create table BENCH (ID integer not null primary key, NAME varchar(20), CITY "
                       "varchar(20), BORN date, AMOUNT numeric(15,2), CHANGED timestamp)"));
    // The engine makes all the rows in one execute. Row 978 gets 'Name 978', 'City 1' and amount
    // 1222.50.
    run(database,
        QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into BENCH values (:i, 'Name ' || :i, 'City ' || mod(:i, 977), "
                       "dateadd(mod(:i, 20000) day to date '1950-01-01'), :i * 1.25, "
                       "timestamp '2026-01-01 08:00:00'); i = i + 1; end end")
            .arg(kRows));
    database.disconnect();
}

// Keeps the fraction, 2,500,000 ns being 2.5 ms; whole milliseconds would be too coarse for a
// target of 8.
double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Declared before the data module and the window, so the folder and a database built in it are
    // removed after both are gone.
    QTemporaryDir folder;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir(folder.path()).filePath("tabledata.fdb");
    if (!QFileInfo::exists(path)) {
        std::printf("building %d rows in %s\n", kRows, qPrintable(path));
        buildDatabase(path);
    }

    wyn::Tdm_wyn_Main dataModule;
    wyn::TIBConnection connection;
    connection.Alias = QStringLiteral("bench");
    connection.Filename = path;
    connection.Username = QStringLiteral("SYSDBA");
    connection.Charset = QStringLiteral("ISO8859_1");
    dataModule.ActiveConnection = connection;
    dataModule.ConnectDatabase();

    wyn::Twnd_wyn_Table::Services services;
    services.dataModule = &dataModule;
    wyn::Twnd_wyn_Table window(services);
    window.setWindowTitle(QStringLiteral("BENCH"));
    window.ObjectName = QStringLiteral("BENCH");
    window.ObjectType = wyn::otTable;
    window.resize(1200, 800);
    window.show();
    window.Refresh();
    // Lets pending layout and painting finish, so they do not fall into the first page's time.
    QApplication::processEvents();

    wyn::TTableDataPage& page = *window.dataPage();
    QTableView& grid = *page.grid();
    // Set up before the page is switched, so the signal is caught even if it comes during the
    // switch.
    QSignalSpy opened(&page, &wyn::TTableDataPage::dataOpened);
    QElapsedTimer timer;
    timer.start();
    window.pages()->setCurrentIndex(wyn::Twnd_wyn_Table::pgData);
    // Events have to be processed while waiting; the spy is looked at again after each pass.
    while (opened.isEmpty())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Paints at once instead of queueing, so drawing is part of the measured time.
    grid.repaint();
    const double firstPage = elapsedMs(timer);

    grid.setFocus();
    // Gives the loop a valid start: without a current index the row would be -1.
    grid.setCurrentIndex(grid.model()->index(0, 0));
    // One row less than fits, so a row of the old page stays in view: a height of 630 with rows of
    // 30 gives 20. At least 1, or the loop would never advance.
    const int pageRows = std::max(1, grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize() - 1);
    std::vector<double> pages;
    while (grid.currentIndex().row() < kTargetRow) {
        timer.restart();
        const int next = grid.currentIndex().row() + pageRows;
        // Row next exists only once the count is above it: going from row 0 to row 20 needs 21
        // rows. Fetching is inside the timing, and the loop also stops when the model has no more
        // to give.
        while (grid.model()->rowCount() <= next && grid.model()->canFetchMore({}))
            grid.model()->fetchMore({});
        grid.setCurrentIndex(grid.model()->index(next, 0));
        grid.scrollTo(grid.currentIndex());
        grid.repaint();
        pages.push_back(elapsedMs(timer));
    }
    const wyn::TTableData& data = page.data();
    // The floor of 1 avoids dividing by zero when no row was fetched.
    const double perRow = double(data.rowMemory()) / std::max(1, data.recordCount());

    std::printf("rows in table        %d\n", kRows);
    std::printf("message size         %d bytes\n", data.messageSize());
    std::printf("first page shown     %.1f ms (target < 50)\n", firstPage);
    // The index counts from 0, so 1 is added: pages of 20 rows stop at index 50,000, shown as row
    // 50001.
    std::printf("pages scrolled       %zu of %d rows, to row %d\n", pages.size(), pageRows,
                grid.currentIndex().row() + 1);
    std::printf("median page          %.2f ms (target < 8)\n", median(pages));
    // With no pages, max_element returns the end iterator, which must not be dereferenced.
    std::printf("slowest page         %.2f ms\n", pages.empty() ? 0.0 : *std::max_element(pages.begin(), pages.end()));
    std::printf("rows fetched         %d\n", data.recordCount());
    std::printf("memory per row       %.0f bytes (target < 300)\n", perRow);
    // The figures are read through a reference into the page, so the data is closed only after
    // printing, and before the connection goes.
    page.closeData();
    dataModule.DisconnectDatabase();
    return 0;
}
