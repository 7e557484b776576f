/*
 * Assembles the pivot view and the chart view of a cube. Rows flow from the bound dataset into
 * CubeData, from there through the slice to the grid, and the tool bar acts on the grid. Layouts
 * travel as text between the grid and the caller, with one text kept as the default. The chart
 * frame builds no data of its own and draws a slice it is handed.
 */
#include "modules/analysis/UfrmCube.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/layout.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/cube/widgets/chart_tool_bar.h"
#include "platform/cube/widgets/grid_options.h"
#include "platform/cube/widgets/pivot_grid.h"
#include "platform/cube/widgets/pivot_tool_bar.h"
#include "platform/db/query.h"

#include <QChartView>
#include <QVBoxLayout>

TfrmCube::TfrmCube(QWidget* parent) : TListCubeFrame(parent)
{
    setObjectName(QStringLiteral("frmCube"));
    // Data, slice, grid and tool bar are made in this order because each constructor takes a
    // reference to the object before it.
    CubeData = new cube::CubeData(this);
    CubeData->setObjectName(QStringLiteral("CubeData"));
    // Date parts derived, every field loaded, computed again when the dataset reopens.
    CubeData->setOptions(cube::CubeData::Options{true, true, true});
    CubeSlice = new cube::Slice(*CubeData, this);
    CubeSlice->setObjectName(QStringLiteral("CubeSlice"));
    CubeGrid = new cube::PivotGrid(*CubeSlice, this);
    CubeGrid->setObjectName(QStringLiteral("CubeGrid"));
    cube::GridOptions options = CubeGrid->options();
    options.defaultColumnWidth = 100;
    options.hints = true;
    options.automaticHeight = true;
    CubeGrid->setOptions(options);
    CubeGrid->setToolRegionVisible(true);
    CubeToolBar = new cube::PivotToolBar(*CubeGrid, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CubeToolBar);
    layout->addWidget(CubeGrid, 1);
    // Captured last, once the grid is set up, so applyDefaultLayout has a text to apply even if
    // keepDefaultLayout is never called.
    m_defaultLayout = layoutText();
}

// CubeData is a child object, which Qt deletes only after this body has run, so it can still be
// used here.
TfrmCube::~TfrmCube()
{
    // The cube lets go of the dataset before the window's datasets go.
    CubeData->bind(nullptr);
}

void TfrmCube::LoadDataCube(db::Query* mQuery)
{
    LoadDataSet(mQuery);
}

void TfrmCube::LoadDataSet(db::DataSet* mDataSet)
{
    // Once bound, every reopening of the dataset computes the cube again:
    // binding the same dataset a second time would only read its rows twice.
    if (mDataSet && mDataSet == m_bound)
        return;
    // The guarded pointer turns null when the dataset is destroyed, so a later dataset at the same
    // address is not taken for the old one. A null argument passes the test above and unbinds the
    // cube.
    m_bound = mDataSet;
    CubeData->bind(mDataSet);
}

void TfrmCube::setDefaultFolders(const QString& folder)
{
    CubeGrid->setLayoutFolder(folder);
    CubeGrid->setCubeFolder(folder);
    CubeGrid->setExportFolder(folder);
}

QString TfrmCube::layoutText() const
{
    return CubeGrid->captureLayout().toText();
}

void TfrmCube::loadLayoutText(const QString& text)
{
    // The text is parsed in full before the grid is touched, so a parsing exception leaves the
    // current layout in place.
    CubeGrid->applyLayout(cube::Layout::fromText(text));
}

void TfrmCube::keepDefaultLayout()
{
    m_defaultLayout = layoutText();
}

void TfrmCube::applyDefaultLayout()
{
    loadLayoutText(m_defaultLayout);
}

TfrmCubeGraph::TfrmCubeGraph(cube::Slice& slice, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmCubeGraph"));
    ChartCube = new cube::ChartBinding(slice, this);
    ChartCube->setObjectName(QStringLiteral("ChartCube"));
    ChartCube->setMarksVisible(true);
    ChartToolBar = new cube::ChartToolBar(*ChartCube, this);
    ChartView = new QChartView(ChartCube->chart(), this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ChartToolBar);
    // The stretch of 1 gives spare height to the chart, not to the tool bar.
    layout->addWidget(ChartView, 1);
}

TfrmCubeGraph::~TfrmCubeGraph() = default;
