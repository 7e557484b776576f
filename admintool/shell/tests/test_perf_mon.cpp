// The performance monitor: its rows, the figures after each tick, and live on
// the embedded engine, the counters of the data module's attachment growing
// with a query and the window closing on Disconnect.

#include "admintool/common/message_format.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/quorix_trend.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/tests/shell_fixture.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wnd_wyn_perfmon.h"
#include "platform/db/database_error.h"
#include "platform/db/database_info.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSettings>
#include <QTimer>

using namespace wyn;
using namespace wyn::test;

namespace {

// A monitor fed from a list of samples; a missing sample raises as a lost connection would.
class ScriptedMonitor : public ::testing::Test {
protected:
    // The monitor asks this function for a sample at each tick. It reads samples through this, so
    // samples has to be declared, and so constructed, before monitor.
    ScriptedMonitor()
        : monitor([this]() -> db::DatabaseInfo {
              if (samples.isEmpty())
                  throw db::DatabaseError(QStringLiteral("connection lost"));
              return samples.takeFirst();
          })
    {}

    // Queues one sample and uses it up at once, so the list is empty again after each call. Memory
    // stays at 1000 unless given, which keeps that row unchanged while a test looks at the reads.
    void tickWith(qint64 reads, qint64 memory = 1000)
    {
        db::DatabaseInfo info;
        info.reads = reads;
        info.currentMemory = memory;
        samples.append(info);
        // Ticks are made by hand. The monitor's own timer is active, but it needs an event loop to
        // fire and these tests run none, so no extra tick can use up a sample.
        monitor.tick();
    }
    // The lines of a box are numbered from the top; the tests use 0 for "Last", 2 for "Tot" and 3
    // for "Avg".
    QString line(int row, int index) const { return monitor.figures(row)->item(index)->text(); }
    // The expected text goes through formatMessage as well, so the tests fix the pattern and the
    // value but not how digits are grouped. The leading space in some patterns is part of the
    // text.
    QString expectedLine(const char* pattern, qint64 value) const
    {
        return formatMessage(QString::fromLatin1(pattern), value);
    }

    static constexpr int kReadsRow = 2;
    QList<db::DatabaseInfo> samples;
    Twnd_wyn_PerfMon monitor;
};

} // namespace

TEST_F(ScriptedMonitor, FiveRowsOfChartsSetForTheCounters)
{
    EXPECT_EQ(monitor.label(0)->text(), QStringLiteral("Reads from memory buffer cache"));
    EXPECT_EQ(monitor.label(3)->text(), QStringLiteral("Writes to database"));
    EXPECT_TRUE(monitor.label(4)->text().startsWith(QStringLiteral("Memory Usage [B] (Installed memory: ")));
    EXPECT_TRUE(monitor.label(4)->text().contains(QString::number(Twnd_wyn_PerfMon::installedMemoryMB())));
    EXPECT_GT(Twnd_wyn_PerfMon::installedMemoryMB(), 0);
    // The colours stand in row order, so the index of the loop below picks both the chart and its
    // colour.
    const QColor colours[] = {Qt::yellow, Qt::green, Qt::cyan, QColor(0, 191, 191), Qt::magenta};
    for (int row = 0; row < Twnd_wyn_PerfMon::kRows; ++row) {
        TQuorixTrend* chart = monitor.chart(row);
        EXPECT_EQ(chart->Color(), colours[row]) << row;
        EXPECT_EQ(chart->Divisions(), 200);
        EXPECT_EQ(chart->BackGroundColor(), QColor(Qt::black));
        EXPECT_EQ(chart->GridStyle(), gsXGrid);
        EXPECT_EQ(chart->GridYstep(), 20);
        EXPECT_EQ(chart->MaxVal(), 100);
        // The memory row is the only one drawn as a line; the four counters above it are filled.
        EXPECT_EQ(chart->Style(), row == 4 ? tsLine : tsFilled);
        EXPECT_EQ(monitor.figures(row)->width(), 135);
        EXPECT_EQ(monitor.figures(row)->count(), 4);
    }
    EXPECT_EQ(monitor.chart(4)->ColorBase(), QColor(Qt::magenta));
    // These are the figures before any tick, so zeros have to be shown from the start and not
    // blanks.
    EXPECT_EQ(line(0, 0), expectedLine("Last: %12.0n", 0));
    EXPECT_EQ(line(0, 2), expectedLine(" Tot: %12.0n", 0));
    EXPECT_EQ(monitor.timer()->interval(), 1000);
    EXPECT_TRUE(monitor.timer()->isActive());
}

TEST_F(ScriptedMonitor, TheFirstTickShowsNoChangeAndTheSecondTheDifference)
{
    tickWith(5000);
    // The chart has 200 divisions, numbered 0 to 199, and the newest point is at 199. The first
    // tick has nothing to compare with, so the change is 0 although the total is already 5000.
    EXPECT_EQ(monitor.chart(kReadsRow)->Get(199), 0);
    EXPECT_EQ(line(kReadsRow, 2), expectedLine(" Tot: %12.0n", 5000));
    tickWith(5300);
    // The second tick draws the difference of the totals, 5300 - 5000 = 300. That is above the
    // initial maximum of 100, so the range has to grow with it.
    EXPECT_EQ(monitor.chart(kReadsRow)->Get(199), 300);
    EXPECT_EQ(monitor.chart(kReadsRow)->MaxVal(), 300); // raised to Max
    EXPECT_EQ(line(kReadsRow, 0), expectedLine("Last: %12.0n", 300));
    EXPECT_EQ(line(kReadsRow, 3), expectedLine(" Avg: %12.0n", 5000));
}

TEST_F(ScriptedMonitor, AnUnchangedCounterKeepsItsLastChangeInTheBox)
{
    tickWith(100);
    tickWith(140);
    tickWith(140);
    // The changes are 40 and then 0. The chart moves on by one point, so 40 is now at 198 and 0 at
    // 199, while the box goes on showing the last change that was not zero.
    EXPECT_EQ(monitor.chart(kReadsRow)->Get(199), 0);
    EXPECT_EQ(monitor.chart(kReadsRow)->Get(198), 40);
    EXPECT_EQ(line(kReadsRow, 0), expectedLine("Last: %12.0n", 40));
}

TEST_F(ScriptedMonitor, ReleasedMemoryDrawsBelowTheMiddleOfASymmetricRange)
{
    // 3 GiB is 3221225472, more than a signed 32-bit number can hold, so this also checks that
    // totals are kept in 64 bits.
    const qint64 big = 3LL * 1024 * 1024 * 1024;
    tickWith(0, big);
    tickWith(0, big + 500000);
    // The drop is measured from the previous sample, from big + 500000 down to big - 250000, which
    // gives -750000. Its size exceeds the earlier rise of 500000, so it sets both ends of the
    // range.
    tickWith(0, big - 250000);
    TQuorixTrend* memory = monitor.chart(Twnd_wyn_PerfMon::kMemoryRow);
    EXPECT_EQ(memory->MaxVal(), 750000);
    EXPECT_EQ(memory->MinVal(), -750000);
    EXPECT_EQ(memory->Get(199), -750000);
    EXPECT_EQ(line(Twnd_wyn_PerfMon::kMemoryRow, 0), expectedLine("Last: %12.0n", -750000));
}

TEST_F(ScriptedMonitor, AFailedSampleWaitsForTheNextTick)
{
    tickWith(10);
    monitor.tick(); // no sample: raises inside, and is ignored
    tickWith(30);
    // The failed tick leaves the previous total at 10, so the next change is 30 - 10 = 20. A
    // failure counted as zero would have given 30.
    EXPECT_EQ(monitor.snapshot().Reads.Last, 20);
    EXPECT_EQ(monitor.chart(kReadsRow)->Get(199), 20);
}

namespace {

// Runs the monitor inside the main window on a real connection, so its figures come from the
// engine. The queries of readRows go through the data module's database.
class LiveMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.stores->Settings.OpenSQLE = false;
        window = std::make_unique<Twnd_wyn_Main>(*temp.stores, &dataModule);
        window->setSqlEditorClass(ChildWindowClass::of<TStandInBoundEditor>());
        TIBConnection connection;
        connection.Alias = "perfmon";
        connection.Filename = temp.folder.filePath("perfmon.fdb");
        connection.Username = "SYSDBA";
        connection.Charset = "UTF8";
        window->session()->setEditor([connection](TIBConnection& edited) {
            edited = connection;
            return TdlgDBConnect::mrYes;
        });
        window->session()->Connect(QString());
    }

    Twnd_wyn_PerfMon* openMonitor()
    {
        window->action("acPM")->trigger();
        // The window is looked up by its class, which is what makes the static_cast valid. A
        // missing window stays null through the cast, so the tests assert the result before using
        // it.
        return static_cast<Twnd_wyn_PerfMon*>(window->FindChild(&Twnd_wyn_PerfMon::staticMetaObject, QString(), false));
    }

    // Fetches to the end and counts the rows, because the engine does its reading as rows are
    // fetched, not when the statement is executed. It uses dataModule.IBDB so that the work is
    // counted on the attachment being watched.
    int readRows(const QString& sql)
    {
        db::Transaction transaction(dataModule.IBDB);
        transaction.start();
        db::Statement statement(dataModule.IBDB, &transaction);
        statement.prepare(sql);
        statement.execute();
        int rows = 0;
        while (statement.fetch())
            ++rows;
        transaction.commit();
        return rows;
    }

    MessageRecorder boxes;
    TempStores temp;
    Tdm_wyn_Main dataModule;
    std::unique_ptr<Twnd_wyn_Main> window;
};

} // namespace

TEST_F(LiveMonitor, TheActionOpensOneMonitorMaximisedWithItsHeader)
{
    ASSERT_TRUE(dataModule.IBDB->connected());
    Twnd_wyn_PerfMon* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    // Triggering the action a second time has to bring back the same window, not add another
    // subwindow.
    EXPECT_EQ(openMonitor(), monitor);
    EXPECT_EQ(window->mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow* frame = window->subWindowOf(monitor);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(monitor->header()->caption(), QStringLiteral("Performance Monitor"));
}

TEST_F(LiveMonitor, ReadsAndFetchesGrowWithAQueryOnTheSameAttachment)
{
    Twnd_wyn_PerfMon* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    // This tick takes in all the activity up to now, so whatever the totals gain after it comes
    // from later work such as the query below.
    monitor->tick();
    const qint64 fetchesBefore = monitor->snapshot().Fetches.Total;
    const qint64 readsBefore = monitor->snapshot().Reads.Total;
    EXPECT_GT(readRows(QStringLiteral("select a.rdb$field_name from rdb$fields a cross join rdb$character_sets b")),
              2000);
    monitor->tick();
    EXPECT_GT(monitor->snapshot().Fetches.Total, fetchesBefore);
    EXPECT_GT(monitor->snapshot().Fetches.Last, 0);
    EXPECT_GT(monitor->snapshot().Reads.Total, readsBefore);
    EXPECT_GT(monitor->snapshot().Memory.Total, 0);
    // Row 0 shows the fetches. Point and figure agree here because the counter has just changed;
    // after an idle tick the point would be 0 and Last would keep its older value.
    EXPECT_EQ(monitor->chart(0)->Get(199), monitor->snapshot().Fetches.Last);
}

TEST_F(LiveMonitor, DisconnectClosesTheMonitor)
{
    // A QPointer becomes null when its object is deleted, so the test can look at it after the
    // window has gone.
    QPointer<Twnd_wyn_PerfMon> monitor = openMonitor();
    ASSERT_FALSE(monitor.isNull());
    window->session()->Disconnect();
    // The test runs no event loop, so a deletion put off with deleteLater has to be carried out
    // explicitly before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(monitor.isNull());
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
}

TEST_F(LiveMonitor, AMinuteOfActivityIsKeptAsAPicture)
{
    Twnd_wyn_PerfMon* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    window->resize(1000, 760);
    window->show();
    const QString tables[] = {QStringLiteral("rdb$character_sets"), QStringLiteral("rdb$collations"),
                              QStringLiteral("rdb$types")};
    // Sixty ticks run one after the other without waiting a second each. Of every three, the first
    // two follow a query and the third is idle, so 40 ticks show activity and 20 show gaps.
    for (int second = 0; second < 60; ++second) {
        if (second % 3 != 2)
            readRows(QStringLiteral("select a.rdb$field_name from rdb$fields a cross join ") + tables[second % 3]);
        monitor->tick();
    }
    EXPECT_GT(monitor->snapshot().Fetches.Count, 0);
    EXPECT_TRUE(window->grab().save(QDir::current().filePath(QStringLiteral("perfmon-minute.png"))));
}

TEST_F(LiveMonitor, ThePlacementIsStoredUnderTheClassNameAndComesBack)
{
    Twnd_wyn_PerfMon* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    QMdiSubWindow* frame = window->subWindowOf(monitor);
    // The window opens maximised, so it has to be made normal first; the geometry set next is then
    // the one to be stored.
    frame->showNormal();
    frame->setGeometry(20, 30, 400, 300);
    frame->close();
    // Carries out the pending deletion so that the next opening creates a new window. The old
    // monitor and frame pointers must not be used again until they are assigned below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSettings ini(temp.stores->settingsFileName(), QSettings::IniFormat);
    EXPECT_TRUE(ini.childGroups().contains(QStringLiteral("wnd_wyn_PerfMon")));

    // The window's own name is new at each opening; the placement is not.
    monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    frame = window->subWindowOf(monitor);
    EXPECT_FALSE(frame->isMaximized());
    // Only the size is compared, not the position.
    EXPECT_EQ(frame->geometry().size(), QSize(400, 300));
}
