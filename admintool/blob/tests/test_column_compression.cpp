// Compress and Decompress BLOBs on the embedded engine: the work on an
// attachment of its own, and the run from the table window's Data page.

#include "admintool/blob/blob_windows.h"
#include "admintool/blob/blob_zlib_format.h"
#include "admintool/blob/column_compression.h"
#include "admintool/blob/compression_run.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/sql/settings.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_windows.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/database.h"
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/job/progress.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QSignalSpy>
#include <QTabWidget>
#include <QThread>

using namespace wyn;
using wyn::test::TableFixture;
using wyn::test::TableMessageRecorder;

namespace {

using Direction = TColumnCompression::Direction;

const QStringList kParams{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};

// Progress outside a job: a cancel asked once the given number of rows is done.
class RowProgress : public job::Progress {
public:
    // The default of -1 never cancels. With 1000, cancelRequested turns true as soon as
    // setProgress has reported 1000 rows or more, and with 0 it is true from the start.
    explicit RowProgress(qint64 cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    void setProgress(qint64 done, qint64) override { m_done = done; }
    void setText(const QString& text) override { texts << text; }
    bool cancelRequested() const override { return m_cancelAfter >= 0 && m_done >= m_cancelAfter; }

    QStringList texts;

private:
    qint64 m_cancelAfter;
    qint64 m_done = 0;
};

// Each test gets its own fixture and tables. The compression works on `database`, while the checks
// read through the fixture, so they don't depend on what the working attachment itself sees.
class ColumnCompressionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = std::make_unique<TableFixture>();
        // Row 7 holds a binary value that only begins with the marker; every text value begins with it.
        fixture->executeElsewhere(
            {QStringLiteral("create table T_PACK (ID integer not null primary key, DATA blob sub_type 0, "
                            "NOTE blob sub_type 1 character set none)"),
             QStringLiteral("create table T_EMPTY (ID integer not null primary key, DATA blob sub_type 0)"),
             QStringLiteral("create table T_TEXT (ID integer not null primary key, NOTE blob sub_type 1)"),
             QStringLiteral("create view V_PACK (ID, DATA) as select ID, DATA from T_PACK"),
             QStringLiteral("execute block as declare i integer = 1; begin while (i <= 2500) do begin "
                            "insert into T_PACK (ID, DATA) values (:i, rpad('row ' || :i || ' ', 600, 'abcabc')); "
                            "i = i + 1; end end"),
             QStringLiteral(
                 "update T_PACK set NOTE = x'78DA' || cast('text ' || ID as varchar(20) character set octets)"),
             QStringLiteral("update T_PACK set DATA = x'78DA' || cast('no stream' as varchar(20) character set octets) "
                            "where ID = 7")});
        // The tables are filled before this attachment opens, and the name and parameters have to
        // be set before connect().
        database.setDatabaseName(fixture->path());
        database.setParams(kParams);
        database.connect();
    }
    void TearDown() override { database.disconnect(); }

    // The condition is pasted into the SQL text unchanged, so pass only literals written in the
    // tests.
    int countElsewhere(const QString& where) const
    {
        return fixture->valueElsewhere(QStringLiteral("select count(*) from T_PACK where ") + where).toInt();
    }
    // This counts values that begin with the marker, not valid streams. Row 7 therefore counts
    // from the start: 1 before any run, 2500 after a full compression.
    int compressedElsewhere() const { return countElsewhere(QStringLiteral("substring(DATA from 1 for 2) = x'78DA'")); }
    // The expected value is rebuilt from the ID with the same rpad expression that filled the
    // table. Row 7 was overwritten in SetUp and is left out, so 2499 is the most this can return.
    int originalElsewhere() const
    {
        return countElsewhere(QStringLiteral("ID <> 7 and DATA = rpad('row ' || ID || ' ', 600, 'abcabc')"));
    }
    // NOTE begins with the marker in each row, so a run that picked up text columns by mistake
    // would find values that look compressed. The full comparison shows that none was rewritten.
    int textsUntouched() const
    {
        return countElsewhere(
            QStringLiteral("NOTE = x'78DA' || cast('text ' || ID as varchar(20) character set octets)"));
    }

    // The progress used here never cancels, so the call returns after the whole table. The
    // counters are returned by value because the compression object ends with this function.
    TColumnCompression::Counters run(Direction direction, const QString& table = QStringLiteral("T_PACK"))
    {
        TColumnCompression compression(table, direction);
        RowProgress progress;
        compression.run(database, progress);
        return compression.counters();
    }

    // Members are destroyed in reverse order, so `database` goes before the fixture that holds its
    // file. TearDown has disconnected it by then.
    std::unique_ptr<TableFixture> fixture;
    db::Database database;
};

} // namespace

TEST_F(ColumnCompressionTest, ThreeOrderedBatchesCompressEveryBinaryValueOnce)
{
    const TColumnCompression::Counters first = run(Direction::Compress);
    EXPECT_EQ(first.columns, QStringList{QStringLiteral("DATA")});
    EXPECT_EQ(first.total, 2500);
    EXPECT_EQ(first.processed, 2500);
    // The 2500 rows go in batches of 1000, 1000 and 500, each with its own commit.
    EXPECT_EQ(first.batchesCommitted, 3);
    EXPECT_EQ(first.changed, 2499) << "the marked value counts as compressed already";
    EXPECT_LT(first.bytesOut, first.bytesIn);
    EXPECT_GT(first.ratio(), 50.0);
    // The 2499 values changed and row 7, which had the marker already, make 2500.
    EXPECT_EQ(compressedElsewhere(), 2500);
    EXPECT_EQ(textsUntouched(), 2500);

    // After the first run each value begins with the marker, so the second one skips them all.
    // Skipped values add nothing to bytesIn, and the ratio has to be 0.0 when there are no bytes
    // to divide by.
    const TColumnCompression::Counters second = run(Direction::Compress);
    EXPECT_EQ(second.changed, 0);
    EXPECT_EQ(second.bytesIn, 0);
    EXPECT_EQ(second.ratio(), 0.0);
}

TEST_F(ColumnCompressionTest, DecompressingRestoresTheValuesAndLeavesTheMarkedNonStream)
{
    run(Direction::Compress);
    const TColumnCompression::Counters back = run(Direction::Decompress);
    EXPECT_EQ(back.processed, 2500);
    // Each processed row is either restored or left: 2499 changed and 1 left make 2500. Row 7
    // passes the marker check but doesn't decode, so its bytes must stay as they were.
    EXPECT_EQ(back.changed, 2499);
    EXPECT_EQ(back.valuesLeft, 1);
    EXPECT_EQ(originalElsewhere(), 2499);
    EXPECT_EQ(countElsewhere(
                  QStringLiteral("ID = 7 and DATA = x'78DA' || cast('no stream' as varchar(20) character set octets)")),
              1);
    EXPECT_EQ(textsUntouched(), 2500);
    // This object never runs. The start of the finish text needs only the direction and the
    // seconds passed in, here 1.5 shown as 1.50.
    TColumnCompression finished(QStringLiteral("T_PACK"), Direction::Decompress);
    EXPECT_TRUE(finished.finishText(1.5).startsWith(QStringLiteral("Decompressing finished: 1.50 s")));
}

TEST_F(ColumnCompressionTest, AStopAfterOneBatchKeepsThatBatchCommitted)
{
    TColumnCompression compression(QStringLiteral("T_PACK"), Direction::Compress);
    // The cancel is first seen once 1000 rows are reported, the size of one full batch, so the
    // stop falls at a batch boundary.
    RowProgress progress(1000);
    // A cancel leaves run() as an exception, but the counters stay readable afterwards and the
    // committed batch is not undone.
    EXPECT_THROW(compression.run(database, progress), job::Cancelled);
    EXPECT_EQ(compression.counters().batchesCommitted, 1);
    EXPECT_EQ(compressedElsewhere(), 1000);
    // The stopped run must have covered exactly the IDs 1 to 1000, which shows that batches follow
    // the key. Row 7 lies among them, hence 1000 processed but 999 changed in the text below, and
    // 1000 of 2500 is 40 %.
    EXPECT_EQ(countElsewhere(QStringLiteral("ID <= 1000 and substring(DATA from 1 for 2) = x'78DA'")), 1000);
    EXPECT_TRUE(
        progress.texts.contains(QStringLiteral("1000 (999) records processed - commiting changes - 40 % done")));
}

TEST_F(ColumnCompressionTest, EmptyTablesTextOnlyTablesAndViewsDoNothing)
{
    const TColumnCompression::Counters empty = run(Direction::Compress, QStringLiteral("T_EMPTY"));
    EXPECT_EQ(empty.total, 0);
    // With a total of 0 both percentages must come out as 0.0 instead of dividing by zero.
    EXPECT_EQ(empty.percentDone(), 0.0);
    EXPECT_EQ(empty.ratio(), 0.0);
    // The only blob in T_TEXT has sub_type 1, so no column qualifies for compression.
    EXPECT_TRUE(run(Direction::Compress, QStringLiteral("T_TEXT")).columns.isEmpty());
    const TColumnCompression::Counters view = run(Direction::Compress, QStringLiteral("V_PACK"));
    EXPECT_TRUE(view.isView);
    EXPECT_EQ(view.processed, 0);
    // Only row 7 has the marker, so the run on the view didn't reach the table beneath it.
    EXPECT_EQ(compressedElsewhere(), 1);
}

namespace {

// Notes the thread of every notification the data set sends its links.
class ThreadRecorder : public db::DataLink {
public:
    void activeChanged() override { threads << QThread::currentThread(); }
    void dataSetChanged() override { threads << QThread::currentThread(); }
    void recordChanged(db::Field*) override { threads << QThread::currentThread(); }
    QList<QThread*> threads;
};

} // namespace

TEST_F(ColumnCompressionTest, TheDataPageRunsItOffTheGuiThreadAndOpensAgain)
{
    TableMessageRecorder boxes;
    // The recorder agrees to the question, so the run goes ahead without anyone at the screen.
    boxes.answer = true;
    TSettings settings;
    Twnd_wyn_Table::Services services;
    services.dataModule = &fixture->dataModule();
    services.settings = &settings;
    services.layoutFile = QDir(fixture->folder()).filePath(QStringLiteral("WYN.lay"));
    // The hook supplies the path and parameters from which the run opens its own attachment, and
    // returning true lets it proceed. It has to be installed before the hooks are copied into the
    // services below.
    BlobWindows::installTableHooks([this](TCompressionRun::Target& target) {
        target = {fixture->path(), kParams};
        return true;
    });
    services.hooks = TableWindows::hooks();
    Twnd_wyn_Table window(services);
    window.ObjectName = QStringLiteral("T_PACK");
    window.ObjectType = otTable;
    window.Refresh();
    TTableDataPage& page = *window.dataPage();
    {
        QSignalSpy opened(&page, &TTableDataPage::dataOpened);
        window.pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
        // The signal may already have come during the tab change. wait() sees only later signals,
        // so the spy is checked first to avoid a needless timeout.
        ASSERT_TRUE(!opened.isEmpty() || opened.wait(10000));
    }
    db::DataSource source;
    source.setDataSet(&page.data());
    ThreadRecorder recorder;
    // The recorder is attached only after the first opening, so its list concerns the runs and the
    // reopening that follows them.
    recorder.setDataSource(&source);

    QSignalSpy reopened(&page, &TTableDataPage::dataOpened);
    page.action("acCompress")->trigger();
    ASSERT_TRUE(!reopened.isEmpty() || reopened.wait(10000));
    EXPECT_TRUE(reopened.last().at(0).toBool());
    EXPECT_TRUE(page.data().active());
    EXPECT_TRUE(page.isEnabled());
    // One run shows two boxes, the question and then the closing report.
    ASSERT_EQ(boxes.messages.size(), 2);
    EXPECT_EQ(boxes.messages.at(0), QStringLiteral("Compress all BLOBs?"));
    EXPECT_TRUE(boxes.messages.at(1).startsWith(QStringLiteral("Compressing finished - ")))
        << boxes.messages.at(1).toStdString();
    // The page's opening at the end writes its own text over the last progress text.
    EXPECT_TRUE(window.statusBar()->Panels().Items(0)->Text().startsWith(QStringLiteral("Fetch Count: ")));
    EXPECT_EQ(compressedElsewhere(), 2500);
    // Without this check the loop below would pass on an empty list and prove nothing. Links feed
    // widgets, so each notification has to arrive on the GUI thread even though the work runs on
    // another.
    ASSERT_FALSE(recorder.threads.isEmpty());
    for (QThread* thread : recorder.threads)
        EXPECT_EQ(thread, QThread::currentThread());

    // The messages are cleared so that the count of 2 below covers the second run alone.
    boxes.messages.clear();
    QSignalSpy again(&page, &TTableDataPage::dataOpened);
    page.action("acDecompress")->trigger();
    ASSERT_TRUE(!again.isEmpty() || again.wait(10000));
    ASSERT_EQ(boxes.messages.size(), 2);
    EXPECT_TRUE(boxes.messages.at(1).contains(QStringLiteral("1 values left as they are: not a valid zlib stream")));
    EXPECT_EQ(originalElsewhere(), 2499);
    recorder.setDataSource(nullptr);
    // The hooks outlive this test and their lambda captures `this`, so they are emptied before the
    // fixture object is gone.
    TableWindows::hooks() = {};
}

TEST_F(ColumnCompressionTest, ATableWithoutKeyGoesByDbKeyAndAFailedUpdateLetsTheRunGoOn)
{
    // N takes only the values 0, 1 and 2 and DATA is the same in each row, so no column can tell
    // the rows apart. The trigger refuses any update of row 5 in T_PACK.
    fixture->executeElsewhere(
        {QStringLiteral("create table T_LOOSE (N integer, DATA blob sub_type 0)"),
         QStringLiteral("execute block as declare i integer = 1; begin while (i <= 1500) do begin "
                        "insert into T_LOOSE (N, DATA) values (mod(:i, 3), rpad('same ', 300, 'xyz')); "
                        "i = i + 1; end end"),
         QStringLiteral("create exception E_REFUSED 'refused'"),
         QStringLiteral("create trigger TR_PACK_BU for T_PACK before update as begin "
                        "if (new.ID = 5) then exception E_REFUSED; end")});
    // SetUp connected this attachment before the new tables and the trigger existed, so it is
    // opened again after them.
    database.disconnect();
    database.connect();
    TColumnCompression loose(QStringLiteral("T_LOOSE"), Direction::Compress);
    // Batches of 400 split 1500 rows into three full ones and a last one of 300, which gives the 4
    // commits expected below.
    loose.setBatchRows(400);
    RowProgress progress;
    loose.run(database, progress);
    EXPECT_EQ(loose.counters().batchesCommitted, 4);
    EXPECT_EQ(loose.counters().changed, 1500) << "rows that look alike are each done once";
    EXPECT_EQ(fixture
                  ->valueElsewhere(QStringLiteral("select count(*) from T_LOOSE where substring(DATA from 1 for 2) = "
                                                  "x'78DA'"))
                  .toInt(),
              1500);

    QStringList failures;
    TColumnCompression pack(QStringLiteral("T_PACK"), Direction::Compress);
    // A refused update goes to the sink as a message and doesn't end the run, so the rows after ID
    // 5 are still processed.
    pack.setFailureSink([&failures](const QString& message) { failures << message; });
    pack.run(database, progress);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.first().contains(QStringLiteral("refused"))) << failures.first().toStdString();
    EXPECT_EQ(pack.counters().processed, 2500);
    // Of 2500 rows, row 7 was marked already and row 5 was refused, leaving 2498 changed. Row 7
    // still counts as marked in the table, so the next check expects 2499.
    EXPECT_EQ(pack.counters().changed, 2498);
    EXPECT_EQ(compressedElsewhere(), 2499);
}

TEST_F(ColumnCompressionTest, AViewsPageAsksNothingAndWritesNothing)
{
    TableMessageRecorder boxes;
    // A question would be answered with yes, so the false result below can't come from a declined
    // box.
    boxes.answer = true;
    TSettings settings;
    Twnd_wyn_Table::Services services;
    services.dataModule = &fixture->dataModule();
    services.settings = &settings;
    services.layoutFile = QDir(fixture->folder()).filePath(QStringLiteral("WYN.lay"));
    Twnd_wyn_Table window(services);
    window.ObjectName = QStringLiteral("V_PACK");
    window.ObjectType = otView;
    window.Refresh();
    TTableDataPage& page = *window.dataPage();
    QSignalSpy opened(&page, &TTableDataPage::dataOpened);
    window.pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
    ASSERT_TRUE(!opened.isEmpty() || opened.wait(10000));
    // The run is called directly with a usable target, so what stops it is the view itself. It
    // must return before any message and leave the page's data open.
    EXPECT_FALSE(TCompressionRun::run(page, QStringLiteral("V_PACK"), Direction::Compress, {fixture->path(), kParams}));
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_TRUE(page.data().active());
    EXPECT_EQ(compressedElsewhere(), 1);
}
