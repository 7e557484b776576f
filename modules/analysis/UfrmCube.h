#pragma once
// The cube frame a list window (and the activity cube) shows beside its
// grid: the list's rows kept by CubeData, the slice a user arranges, and the
// pivot grid with its tool bar. The chart frame shows the same slice as bars.

#include "core/framework/UListAnalysis.h"
#include "platform/db/dataset.h"

#include <QPointer>

class QChartView;

namespace cube {
class ChartBinding;
class ChartToolBar;
class CubeData;
class PivotGrid;
class PivotToolBar;
class Slice;
} // namespace cube

namespace db {
class DataSet;
} // namespace db

class TfrmCube : public TListCubeFrame {
    Q_OBJECT
public:
    explicit TfrmCube(QWidget* parent = nullptr);
    ~TfrmCube() override;

    void LoadDataCube(db::Query* mQuery) override;
    // The same for any dataset (the activity cube's statement rows come another way).
    void LoadDataSet(db::DataSet* mDataSet);
    void setDefaultFolders(const QString& folder) override;

    // The slice, grid and chart layout as text, as layouts are stored.
    QString layoutText() const;
    // Throws cube::LayoutError, the slice left as it was, on a text it cannot apply.
    void loadLayoutText(const QString& text);
    // The layout of a new cube: no field on the axes, no measure.
    void applyDefaultLayout();
    // Takes the current layout as the default one (once the chart is bound
    // and set, so that its settings belong to the default).
    void keepDefaultLayout();

    cube::CubeData* CubeData;
    cube::Slice* CubeSlice;
    cube::PivotGrid* CubeGrid;
    cube::PivotToolBar* CubeToolBar;

private:
    QPointer<db::DataSet> m_bound;
    QString m_defaultLayout;
};

class TfrmCubeGraph : public QFrame {
    Q_OBJECT
public:
    TfrmCubeGraph(cube::Slice& slice, QWidget* parent = nullptr);
    ~TfrmCubeGraph() override;

    cube::ChartBinding* ChartCube;
    cube::ChartToolBar* ChartToolBar;
    QChartView* ChartView;
};
