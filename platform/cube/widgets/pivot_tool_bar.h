#pragma once
// The pivot grid's toolbar: expand all, collapse all, swap the axes, show or
// hide the tool region, the two option pages, and the grid's files (layouts,
// cubes, the spreadsheet export).

#include <QToolBar>

namespace cube {

class PivotGrid;

class PivotToolBar : public QToolBar {
    Q_OBJECT
public:
    PivotToolBar(PivotGrid& grid, QWidget* parent = nullptr);

    QAction* toolRegionAction() const { return m_toolRegion; }

private:
    QAction* m_toolRegion = nullptr;
};

} // namespace cube
