/*
 * Creates a database with one generated table and runs the same select on it three times: through
 * the query runner without a window, in the editor window to its end, and in the window again
 * until it is stopped. run() fixes that order, since the file must exist first and the listing's
 * size is read before the third run uses the same editor. The window's runs are waited for with
 * the event loop turning, which lets a timer on the GUI thread show how long that thread was held
 * up.
 */
#include "bench/wyn-editor/editor_benchmark.h"

#include "admintool/editors/wnd_wyn_query.h"
#include "admintool/sql/query_connection.h"
#include "admintool/sql/query_runner.h"
#include "admintool/sql/result_buffer.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QString kSelect = QStringLiteral("select ID, NAME, CITY, DAY_OF, AMOUNT, STAMP from LISTED;");
const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Waits, the event loop running, until the editor's run has ended.
void waitForEnd(wyn::Twnd_wyn_Query& editor)
{
    // With no run under way there is no runEnded to come, and the loop below would never quit.
    if (!editor.Executing())
        return;
    QEventLoop loop;
    QObject::connect(&editor, &wyn::Twnd_wyn_Query::runEnded, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

EditorBenchmark::EditorBenchmark(const QString& folder, int rows, std::function<void()> startWatch)
    : m_folder(folder),
      m_path(QDir(folder).filePath(QStringLiteral("editor.fdb"))),
      m_rows(rows),
      m_startWatch(std::move(startWatch))
{}

void EditorBenchmark::createDatabase()
{
    QDir().mkpath(m_folder);
    // Clears the file of an earlier run, so that the table is made anew with the row count asked
    // for now. A missing file only makes remove() return false.
    QFile::remove(m_path);
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(kParams
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    db::Transaction transaction(&database);
    transaction.start();
    // The statement lives for one call only, so it is gone before the commit that follows.
    auto run = [&](const QString& sql) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
    };
    run(QStringLiteral("create table LISTED (ID integer, NAME varchar(40), CITY varchar(40), DAY_OF date, "
                       "AMOUNT numeric(15,2), STAMP timestamp)"));
    // The block below names LISTED, so the table must be committed before that block is prepared.
    transaction.commitRetaining();
    // One block makes all the rows inside the engine, without a call per row. Every column follows
    // from i: row 3001 gets Commune 1, the amount 3751.25 and the stamp 08:50:01.005.
    run(QStringLiteral("execute block as declare i integer = 0; begin while (i < %1) do begin "
                       "insert into LISTED values (:i, 'Exploitation agricole numero ' || :i, "
                       "'Commune ' || mod(:i, 3000), dateadd(mod(:i, 9000) day to date '2000-01-01'), "
                       ":i * 1.25, dateadd(:i second to timestamp '2020-01-01 08:00:00.005')); "
                       "i = i + 1; end end")
            .arg(m_rows));
    transaction.commit();
    database.disconnect();
}

double EditorBenchmark::headlessSeconds()
{
    wyn::TQueryConnection connection;
    connection.connect(m_path, kParams);
    wyn::TResultBuffer buffer;
    wyn::TQueryRunner runner(connection, buffer);
    QElapsedTimer clock;
    // Started after connecting, so that only the batch is timed; the window's clock likewise
    // starts just before its run.
    clock.start();
    runner.ExecuteBatch(kSelect);
    return clock.elapsed() / 1000.0;
}

double EditorBenchmark::windowSeconds(wyn::Twnd_wyn_Query& editor, qint64& longestGap)
{
    QElapsedTimer sinceTick;
    longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // restart() returns the time since the last tick and begins the next gap in one step. An idle
    // thread gives about 10 ms, the interval, so a gap of 60 ms means the tick came some 50 ms
    // late.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    editor.editor()->setText(kSelect);
    QElapsedTimer clock;
    clock.start();
    // Called after the text is set, so that work is not counted as part of the listing.
    if (m_startWatch)
        m_startWatch();
    // Must run before the first tick, which reads it.
    sinceTick.start();
    ticker.start();
    editor.cmExecute();
    waitForEnd(editor);
    ticker.stop();
    return clock.elapsed() / 1000.0;
}

qint64 EditorBenchmark::stopMilliseconds(wyn::Twnd_wyn_Query& editor)
{
    editor.editor()->setText(kSelect);
    editor.cmExecute();
    QElapsedTimer running;
    running.start();
    // Lets the listing get under way for 300 ms before it is stopped, handling events meanwhile so
    // that the editor can go on working. A run that ends sooner leaves the loop at once and gives
    // -1.
    while (running.elapsed() < 300 && editor.Executing())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!editor.Executing())
        return -1;
    QElapsedTimer clock;
    // Covers the stop request itself and the wait until the run has ended.
    clock.start();
    editor.cmStop();
    waitForEnd(editor);
    return clock.elapsed();
}

int EditorBenchmark::run()
{
    print(QStringLiteral("Creating %1 rows in %2").arg(m_rows).arg(m_path));
    createDatabase();
    const double headless = headlessSeconds();

    wyn::Twnd_wyn_Query::Services services;
    // Stands in for a user's choice of connection: the editor gets the same file and parameters as
    // the headless run, so the two times can be compared.
    services.connection = [this](QString& database, QStringList& params) {
        database = m_path;
        params = kParams;
        return true;
    };
    wyn::Twnd_wyn_Query editor(services);
    editor.setWndIdx(1);
    editor.resize(1000, 700);
    editor.show();
    qint64 longestGap = 0;
    const double inWindow = windowSeconds(editor, longestGap);
    // Taken now, while the buffer still holds the complete listing; the next call starts another
    // run in this editor.
    const qint64 listedBytes = editor.buffer()->length();
    const int listedLines = editor.buffer()->lines();
    const qint64 stop = stopMilliseconds(editor);

    print(QStringLiteral("Listing: %1 lines, %2 MB").arg(listedLines).arg(listedBytes / 1048576.0, 0, 'f', 1));
    print(QStringLiteral("Longest gap between GUI timer ticks: %1 ms (target under 50 ms)").arg(longestGap));
    print(stop < 0 ? QStringLiteral("Stop: the run ended before Stop was pressed")
                   : QStringLiteral("Stop to control back: %1 ms (target under 200 ms)").arg(stop));
    // The headless time comes from whole milliseconds and can be 0 for a tiny table; the ratio is
    // then printed as 0.00 instead of dividing by zero.
    print(QStringLiteral("Window: %1 s, headless core: %2 s, ratio %3 (target at most 1.3)")
              .arg(inWindow, 0, 'f', 2)
              .arg(headless, 0, 'f', 2)
              .arg(headless > 0 ? inWindow / headless : 0.0, 0, 'f', 2));
    return 0;
}
