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

namespace cube {

class CubeData;
class DrillThroughDialog;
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

    // The slice and the grid's section as one layout, and back; applying a
    // layout that cannot be read leaves the slice and the grid as they were.
    Layout captureLayout() const;
    void applyLayout(const Layout& layout);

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
    PaintedItem cellItem(int row, int column) const;

    Slice& m_slice;
    GridOptions m_options;
    GridGeometry m_geometry;
    ToolRegion* m_toolRegion = nullptr;
    QMenu* m_contextMenu = nullptr;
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
