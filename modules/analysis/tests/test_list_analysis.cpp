// The analysis hooks of a list window: the frames made once, the cube and
// chart loaded from the list's query, following its searches, and the grid
// back when the analysis is switched off.
#include "FormTestSupport.h"

#include "core/framework/UMainLstData.h"
#include "grid/BMDBGrid.h"
#include "modules/analysis/AnalysisModule.h"
#include "modules/analysis/UfrmCube.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QAction>
#include <QChartView>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A list window that supplies nothing but its query, so whatever the tests see of the analysis
// comes from the base class and the installed hooks.
class AdvisersList : public TFMainLstData {
public:
    AdvisersList()
    {
        QData->setSql(QStringList{QStringLiteral("select NUM_CONS, NOM_CONS, PNOM_CONS"),
                                  QStringLiteral("from GEN_CONSEILLER"), QStringLiteral("order by NUM_CONS")});
    }
};

// Every test gets a fresh database, a form environment on its connection and a list already on
// screen. The tests then drive it as a user would: the checkable menu entry makes the frames and
// shows the bar, and the bar's buttons choose between grid, cube and chart.
class ListAnalysisTest : public ::testing::Test {
protected:
    ListAnalysisTest()
    {
        // Qt cannot build a widget without an application object, so this has to come before the
        // list is made.
        formtest::ensureApplication();
        AnalysisModule::installListAnalysis();
        // This row brings the adviser count to the three that the cube test expects, and it is the
        // only one that the search for BERNARD keeps.
        database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (3, "
                                     "'BERNARD', 'Luc')"));
        // Held by pointer so that it can be built after the insert and released in the destructor
        // between the list and the database.
        environment = std::make_unique<formtest::FormEnvironment>(database.connection.get());
        form = new AdvisersList;
        form->SetParam(QStringLiteral("FCONS"), QStringLiteral("Conseillers"), 5, true, true);
        // A child of a hidden window reports isVisible() as false, so the visibility checks only
        // mean something once the list is shown.
        form->show();
    }
    // The list goes first, then the environment it ran in. The database is a member and outlives
    // this body, so the connection is still there for both.
    ~ListAnalysisTest() override
    {
        delete form;
        environment.reset();
    }

    QAction* analysis() const { return form->menuAction(QStringLiteral("Analyserlesdonnes1")); }
    // The cast is unchecked and gives null until the entry has been switched on once; callers
    // switch the analysis on before they use the result.
    TfrmCube* cube() const { return static_cast<TfrmCube*>(form->Cube); }

    formtest::FormTestDatabase database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    AdvisersList* form = nullptr;
};

} // namespace

TEST_F(ListAnalysisTest, TheEntryMakesTheFramesOnceAndShowsTheBar)
{
    EXPECT_EQ(form->Cube, nullptr);
    EXPECT_FALSE(form->toolBarCube->isVisible());
    analysis()->setChecked(true);
    ASSERT_NE(form->Cube, nullptr);
    ASSERT_NE(form->CubeGraph, nullptr);
    EXPECT_TRUE(form->toolBarCube->isVisible());
    // Switching on builds both frames hidden: the grid stays the current view until another button
    // is clicked.
    EXPECT_FALSE(form->Cube->isVisible());
    EXPECT_FALSE(form->CubeGraph->isVisible());
    EXPECT_TRUE(form->btGrille->isChecked());
    EXPECT_EQ(form->Cube->parentWidget(), form->panForm);
    // The chart is bound to the cube's slice and its settings go with the layouts.
    auto* graph = qobject_cast<TfrmCubeGraph*>(form->CubeGraph);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(&graph->ChartCube->slice(), cube()->CubeSlice);
    EXPECT_EQ(cube()->CubeGrid->chartBinding(), graph->ChartCube);
    EXPECT_FALSE(cube()->CubeGrid->layoutFolder().isEmpty());

    TListCubeFrame* first = form->Cube;
    analysis()->setChecked(false);
    EXPECT_FALSE(form->toolBarCube->isVisible());
    analysis()->setChecked(true);
    EXPECT_EQ(form->Cube, first);
    // The same pointer alone would not reveal a second frame left beside the first, so the
    // children of the panel are counted too.
    EXPECT_EQ(form->panForm->findChildren<TfrmCube*>().size(), 1);
}

TEST_F(ListAnalysisTest, CubeAndChartFollowTheListAndSwitchingOffBringsTheGridBack)
{
    analysis()->setChecked(true);
    form->btCube->click();
    EXPECT_TRUE(form->btCube->isChecked());
    EXPECT_FALSE(form->gridData->isVisible());
    EXPECT_TRUE(form->Cube->isVisible());
    // All three advisers, as no search has been made yet.
    EXPECT_EQ(cube()->CubeData->rowCount(), 3);

    // A search reopens the list: the cube reads the filtered rows.
    form->edSearch->setText(QStringLiteral("BERNARD"));
    form->Search(QString(), true);
    EXPECT_EQ(cube()->CubeData->rowCount(), 1);

    form->btGraph->click();
    EXPECT_TRUE(form->CubeGraph->isVisible());
    EXPECT_FALSE(form->Cube->isVisible());
    EXPECT_FALSE(form->gridData->isVisible());
    // Still one row: changing from cube to chart keeps the filtered data and does not go back to
    // the three rows.
    EXPECT_EQ(cube()->CubeData->rowCount(), 1);

    form->btGrille->click();
    EXPECT_TRUE(form->gridData->isVisible());
    EXPECT_FALSE(form->CubeGraph->isVisible());

    // Go back to the cube first. The grid is already showing after the previous step, so without
    // this click the checks below would pass even if switching off did nothing.
    form->btCube->click();
    analysis()->setChecked(false);
    EXPECT_TRUE(form->gridData->isVisible());
    EXPECT_FALSE(form->Cube->isVisible());
    EXPECT_FALSE(form->CubeGraph->isVisible());
    EXPECT_TRUE(form->btGrille->isChecked());
}

TEST_F(ListAnalysisTest, AnotherCubeQueryFeedsTheCube)
{
    db::Transaction transaction(database.connection.get());
    // Declared after its transaction, so it is destroyed before it.
    db::Query other(database.connection.get(), &transaction);
    other.setSql(QStringLiteral("select NUM_CONS from GEN_CONSEILLER where NUM_CONS = 1"));
    other.open();
    // Set before the analysis is switched on. The list itself has three rows and this query one,
    // so the count shows which of them was read.
    form->CubeQuery = &other;
    analysis()->setChecked(true);
    form->btCube->click();
    EXPECT_EQ(cube()->CubeData->rowCount(), 1);
    // The list outlives this test's locals, as the fixture deletes it later. Handing back its own
    // query keeps it from holding a pointer to a destroyed one.
    form->CubeQuery = form->QData;
}
