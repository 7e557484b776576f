// The grid over a query on a real embedded database: it fetches only the rows
// it shows and scrolls through the rest on demand.
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/FetchToEnd.h"
#include "grid/GridDataLink.h"
#include "grid/tests/GridTestDatabase.h"
#include "platform/db/datasource.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks how the grid and a fetch-on-demand query share the work: opening, paging, Ctrl+End and
// the scroll bar each make the query read further, and recordCount() tells how far it has got. The
// 5000-row database is built once for the suite, while the transaction, query, source and grid are
// made anew for each test. A test opens the query, binds the grid and shows it before counting
// rows, since the window size comes from the shown grid.
int argc = 1;
char programName[] = "grid_tests";
char* argv[] = {programName, nullptr};

class GridQueryTest : public ::testing::Test {
protected:
    // Runs before the first SetUp, so possibly before a QApplication exists. The tests share these
    // rows and must leave them unchanged.
    static void SetUpTestSuite() { database = new GridTestDatabase(5000); }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        if (!qApp)
            new QApplication(argc, argv);
        transaction = std::make_unique<db::Transaction>(&database->database());
        query = std::make_unique<db::Query>(&database->database(), transaction.get());
        query->setSql(GridTestDatabase::SelectAll());
        // The row counts below depend on this: the tests expect fewer than 5000 rows to be known
        // after opening.
        query->setFetchOnDemand(true);
        query->setTag(126);
        source = std::make_unique<db::DataSource>(query.get());
        grid = std::make_unique<TBMDBGrid>();
        grid->resize(600, 300);
    }
    void TearDown() override
    {
        // Released in the reverse of their creation, because each object was given a raw pointer
        // to the one made before it.
        grid.reset();
        source.reset();
        query.reset();
        transaction.reset();
    }

    static GridTestDatabase* database;
    std::unique_ptr<db::Transaction> transaction;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::DataSource> source;
    std::unique_ptr<TBMDBGrid> grid;
};

GridTestDatabase* GridQueryTest::database = nullptr;

TEST_F(GridQueryTest, OpeningFetchesOnlyAboutTheVisibleRows)
{
    query->open();
    grid->SetDataSource(source.get());
    grid->show();
    QApplication::processEvents();
    ASSERT_EQ(grid->Columns().Count(), 6);
    EXPECT_EQ(grid->Columns()[1]->FieldName(), "NOM");
    const int window = grid->DataLink().bufferCount();
    EXPECT_GT(window, 5);
    EXPECT_FALSE(query->allRowsFetched());
    EXPECT_LT(query->recordCount(), 5000);
    EXPECT_EQ(grid->GetFieldValue(1), "Nom 1");
}

TEST_F(GridQueryTest, PagingDownMovesTheWindowAndFetchesAsItGoes)
{
    query->open();
    grid->SetDataSource(source.get());
    grid->show();
    grid->setFocus();
    const int window = grid->DataLink().bufferCount();
    for (int page = 0; page < 10; ++page)
        QTest::keyClick(grid.get(), Qt::Key_PageDown);
    // Each Page Down moves by one full window: with a window of 10 rows, ten pages lead from
    // record 1 to record 101. NUM_ROW starts at 1 without gaps, so it equals the record number.
    EXPECT_EQ(query->recNo(), 1 + 10 * window);
    EXPECT_EQ(grid->row(), grid->TitleOffset() + grid->DataLink().activeRecord());
    EXPECT_EQ(query->fieldByName("NUM_ROW")->asInteger(), 1 + 10 * window);
    EXPECT_LT(query->recordCount(), 5000);
    EXPECT_EQ(grid->verticalScrollBar()->value(), query->recNo());
    grid->grab();
}

TEST_F(GridQueryTest, CtrlEndFetchesEveryRowAndEndsOnTheLastUnderNoWaitCursor)
{
    query->open();
    grid->SetDataSource(source.get());
    grid->show();
    grid->setFocus();
    QStringList keysSeen;
    grid->OnKeyDown = [&](TCustomMDBGrid*, QKeyEvent* event) { keysSeen << QKeySequence(event->key()).toString(); };
    // Seen from inside the fetch: the cursor it shows, and a key other than
    // Esc that must not reach the grid meanwhile.
    int cursorDuringFetch = -1;
    // The zero timer cannot fire before events are processed, and keyClick delivers its key
    // directly, so this runs when the fetch started by Ctrl+End lets events through.
    QTimer::singleShot(0, [&] {
        if (QApplication::overrideCursor())
            cursorDuringFetch = QApplication::overrideCursor()->shape();
        QTest::keyClick(grid.get(), Qt::Key_PageUp);
    });
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    // QTest presses the modifier as a key of its own, hence "Control" before "End". A Page Up in
    // this list would mean that the key sent during the fetch had got through.
    EXPECT_EQ(keysSeen, (QStringList{"Control", "End"}));
    EXPECT_TRUE(query->allRowsFetched());
    EXPECT_EQ(query->recordCount(), 5000);
    EXPECT_EQ(query->recNo(), 5000);
    EXPECT_TRUE(query->eof());
    EXPECT_EQ(query->fieldByName("NUM_ROW")->asInteger(), 5000);
    EXPECT_EQ(cursorDuringFetch, int(Qt::WaitCursor));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(grid->verticalScrollBar()->value(), 5000);
}

TEST_F(GridQueryTest, EscStopsTheJumpOnTheLastRowFetchedSoFar)
{
    query->open();
    grid->SetDataSource(source.get());
    grid->show();
    grid->setFocus();
    QTimer::singleShot(0, [&] { QTest::keyClick(grid.get(), Qt::Key_Escape); });
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(query->allRowsFetched());
    EXPECT_LT(query->recordCount(), 5000);
    // Esc takes effect after at least one block has been read, and the cursor then stands on the
    // last row of what was read.
    EXPECT_GE(query->recordCount(), TFetchToEnd::kBlockRows);
    EXPECT_EQ(query->recNo(), query->recordCount());
    EXPECT_EQ(query->fieldByName("NUM_ROW")->asInteger(), query->recordCount());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The rows fetched so far stay; the next jump fetches the rest.
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(query->recNo(), 5000);
}

TEST_F(GridQueryTest, ThumbDraggedToTheBottomFetchesEveryRow)
{
    query->open();
    grid->SetDataSource(source.get());
    grid->show();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_LT(bar->maximum(), 5000);
    // The bottom of the bar stands for the end of the query, not for the last row known so far:
    // the maximum is still below 5000 here, yet the move must end on row 5000.
    bar->setSliderPosition(bar->maximum());
    EXPECT_TRUE(query->allRowsFetched());
    EXPECT_EQ(query->recNo(), 5000);
    QApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 5000);
    EXPECT_EQ(bar->value(), 5000);
}

} // namespace
