/*
 * Fills the toolbar with buttons wired straight to the grid's slots and ends it with the grid's
 * own file actions. The grid comes in by reference, and its file commands must already exist,
 * since their actions are read here.
 */
#include "platform/cube/widgets/pivot_tool_bar.h"

#include "platform/cube/widgets/pivot_file_commands.h"
#include "platform/cube/widgets/pivot_grid.h"

namespace cube {

PivotToolBar::PivotToolBar(PivotGrid& grid, QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("pivotToolBar"));
    addAction(QStringLiteral("Tout développer"), &grid, &PivotGrid::expandAll);
    addAction(QStringLiteral("Tout réduire"), &grid, &PivotGrid::collapseAll);
    addAction(QStringLiteral("Permuter les axes"), &grid, &PivotGrid::swapAxes);
    m_toolRegion = addAction(QStringLiteral("Zone des champs"));
    m_toolRegion->setCheckable(true);
    // Set before the connection below, so building the bar does not call setToolRegionVisible.
    m_toolRegion->setChecked(grid.toolRegionVisible());
    connect(m_toolRegion, &QAction::toggled, &grid, &PivotGrid::setToolRegionVisible);
    addSeparator();
    addAction(QStringLiteral("Options des axes"), &grid, &PivotGrid::showAxisOptions);
    addAction(QStringLiteral("Options de la grille"), &grid, &PivotGrid::showGridOptions);
    addSeparator();
    addActions(grid.fileCommands()->actions());
}

} // namespace cube
