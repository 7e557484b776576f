#pragma once
// The pivot grid on a slice: a frozen header (row members on the left,
// column members on top) and the scrolled cells, painted from the slice's
// result through a geometry computed once per change. Members fold and
// unfold from their buttons, cells are selected with the mouse and the
// keyboard, a double click shows the rows behind a cell. The tool region
// above the cells arranges the slice's fields.

#include "platform/cube/layout.h"
#include "platform/cube/widgets/grid_geometry.h"
#include "platform/cube/widgets/grid_options.h"
#include "platform/cube/widgets/painted_item.h"

#include <QAbstractScrollArea>
#include <QPoint>

class QMenu;
class QPainter;

namespace cube {

class ChartBinding;
class CubeData;
class DrillThroughDialog;
class PivotFileCommands;
class Slice;
class ToolRegion;

class PivotGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PivotGrid(Slice& slice, QWidget* parent = nullptr);

    Slice& slice() const { return m_slice; }
    CubeData& data() const;
    const GridGeometry& geometry() const { return m_geometry; }

    const GridOptions& options() const { return m_options; }
    void setOptions(const GridOptions& options);
    void setColumnWidth(int column, int width);

    // The slice, the grid's section and the bound chart's section as one
    // layout, and back; applying a layout that cannot be read leaves the
    // slice, the grid and the chart as they were.
    Layout captureLayout() const;
    void applyLayout(const Layout& layout);
    // The chart whose settings travel with the grid's layouts (not owned).
    void setChartBinding(ChartBinding* chart) { m_chart = chart; }
    ChartBinding* chartBinding() const { return m_chart; }

    // Layout and cube files and the spreadsheet export.
    PivotFileCommands* fileCommands() const { return m_fileCommands; }

    // The whole grid, headers and cells, painted for a report: scaled down to
    // the rectangle's width (never up) and cut at its bottom. Needs no widget
    // on screen.
    void paintTo(QPainter& painter, const QRect& rect) const;
    // The size of the whole grid at its own scale.
    QSize fullSize() const;

    ToolRegion* toolRegion() const { return m_toolRegion; }
    void setToolRegionVisible(bool visible);
    bool toolRegionVisible() const;

    // Where the file dialogs of layouts, cubes and exports open.
    QString layoutFolder() const { return m_layoutFolder; }
    void setLayoutFolder(const QString& folder) { m_layoutFolder = folder; }
    QString cubeFolder() const { return m_cubeFolder; }
    void setCubeFolder(const QString& folder) { m_cubeFolder = folder; }
    QString exportFolder() const { return m_exportFolder; }
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }

    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    void setCurrentCell(int row, int column);
    // The data row and column under a point of the viewport; -1 outside the cells.
    QPoint cellAt(const QPoint& position) const;
    QRect cellRect(int row, int column) const;
    QString cellHint(int row, int column) const;
    std::vector<int> drillThroughRows(int row, int column) const;

    // What the viewport shows now, in painting order.
    std::vector<PaintedItem> paintedItems() const;
    // What an area of the given size shows with the cells scrolled by the offset.
    std::vector<PaintedItem> itemsIn(const QPoint& scroll, const QSize& area) const;

    void expandAll();
    void collapseAll();
    void swapAxes();
    // Opens the rows behind the cell; the dialog deletes itself on close.
    DrillThroughDialog* showDrillThrough(int row, int column);
    void showAxisOptions();
    void showGridOptions();
    QMenu* contextMenu() const { return m_contextMenu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentCellChanged(int row, int column);
    void sliceChangedByUser();
    void cellDoubleClicked(int row, int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void rebuild();
    void updateScrollBars();
    void placeToolRegion();
    int visibleCellsWidth() const;
    int visibleCellsHeight() const;
    void toggleMember(const PaintedItem& item);
    // The header cell edge a drag resizes: the data column, or -(level + 1) for a row header level; 0 for none.
    int resizeTargetAt(const QPoint& position) const;
    void ensureVisible(int row, int column);
    void buildContextMenu();
    void paintItems(QPainter& painter, const std::vector<PaintedItem>& items, const QRect& area) const;
    PaintedItem cellItem(int row, int column) const;

    Slice& m_slice;
    GridOptions m_options;
    GridGeometry m_geometry;
    ToolRegion* m_toolRegion = nullptr;
    QMenu* m_contextMenu = nullptr;
    ChartBinding* m_chart = nullptr;
    PivotFileCommands* m_fileCommands = nullptr;
    QString m_layoutFolder;
    QString m_cubeFolder;
    QString m_exportFolder;
    int m_currentRow = -1;
    int m_currentColumn = -1;
    int m_resizing = 0;
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
};

} // namespace cube
