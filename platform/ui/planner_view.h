#pragma once
// The machinery every planner view shares: a grid of time slots by columns
// with its header and time bar, the items of an item source and the owner's
// overlay items (header, background and other items) painted with their look,
// the gestures (cell selection, selecting, moving and resizing items, pop-ups,
// insertion and deletion) written back through the source, a caption line with
// previous and next buttons, and painting onto a printer page. Subclasses say
// what the columns are and where an item falls.

#include "platform/ui/planner_geometry.h"
#include "platform/ui/planner_item.h"
#include "platform/ui/planner_item_source.h"
#include "platform/ui/planner_text.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QMenu>
#include <QPixmap>
#include <QPointer>

#include <vector>

class QLabel;
class QToolButton;

namespace ui {

class PlannerView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Where an item falls in one column: minutes from the start of the
    // column's displayed time, clipped to it.
    struct Placement {
        int column;
        int from;
        int to;
    };
    struct CellSelection {
        int column = -1;
        int first = 0; // slots, both included
        int last = 0;
        bool valid() const { return column >= 0; }
    };

    explicit PlannerView(QWidget* parent = nullptr);
    ~PlannerView() override;

    PlannerGeometry& plannerGeometry() { return m_geometry; }
    const PlannerGeometry& plannerGeometry() const { return m_geometry; }
    // To be called after the geometry or the columns changed.
    void relayout();

    void setSource(PlannerItemSource* source);
    PlannerItemSource* source() const { return m_source; }

    // Items the view owns; ids of the items shown run over the source's items
    // first, then these.
    int addOverlayItem(const PlannerItem& item);
    void clearOverlayItems(PlannerItemKind kind);
    void clearOverlayItems();
    const std::vector<PlannerItem>& overlayItems() const { return m_overlays; }
    int itemCount() const;
    const PlannerItem* item(int id) const;
    int itemAt(const QPoint& viewportPoint) const; // -1 when none
    QRect itemRect(int id) const; // viewport coordinates of its first box, empty when not shown
    int selectedItem() const;
    void selectItem(int id);

    CellSelection cellSelection() const { return m_cells; }
    void selectCells(int column, int first, int last);
    QDateTime selectionStart() const;
    QDateTime selectionEnd() const;
    int selectionResource() const;
    QPoint cellCentre(int column, int slot) const; // viewport coordinates
    // The owner's "create": an item on the selected cells through the source.
    void createItemOnSelection();

    void setCaption(const QString& text, bool bold = false);
    QString caption() const;
    bool captionBold() const;
    void setCaptionVisible(bool visible);
    void setNavigatorVisible(bool visible);

    void setAxis(PlannerAxis axis);
    PlannerAxis axis() const { return m_geometry.axis(); }
    void setFitColumns(bool fit);
    bool fitColumns() const { return m_fitColumns; }
    void scrollToTime(QTime time);

    // A read-only view selects and opens items but writes nothing back.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setNavigatorHints(const QString& previous, const QString& next);
    // Text of the corner between the time bar and the header (a group header).
    void setCornerText(const QString& text);

    void setItemPopup(QMenu* menu) { m_itemPopup = menu; }
    void setCellPopup(QMenu* menu) { m_cellPopup = menu; }

    // Paints the view as if scrolled to the grid position, over the given size
    // (header and time bar included); the printer uses it page by page.
    void render(QPainter& painter, const QPoint& scroll, const QSize& size);

    // What the columns are
    virtual int columnCount() const { return m_geometry.columnCount(); }
    virtual QString headerText(int column) const;
    // The date-time of a position in a column, in minutes from its displayed start.
    virtual QDateTime cellTime(int column, int minutes) const;
    virtual int resourceOfColumn(int column) const { return m_geometry.resourceOfColumn(column); }
    // Minutes between the days of two columns, for a move from one to the other.
    virtual int columnShift(int fromColumn, int toColumn) const;
    virtual void placeItem(const PlannerItem& item, std::vector<Placement>& placements) const;
    virtual QVariantList resourceKeys() const { return {}; }
    // A time moved by minutes along the time axis and from one column to another.
    virtual QDateTime shiftTime(const QDateTime& time, int minutes, int fromColumn, int toColumn) const;
    // Whether a move or resize to these values may be written.
    virtual bool acceptsChange(int id, const QDateTime& start, const QDateTime& end, int resource) const
    {
        Q_UNUSED(id);
        Q_UNUSED(start);
        Q_UNUSED(end);
        Q_UNUSED(resource);
        return true;
    }
    // Where the time indicator stands, in minutes along the time axis; -1 for none.
    virtual int timeIndicatorMinutes() const { return -1; }

signals:
    void itemSelected(int id);
    void itemDoubleClicked(const ui::PlannerItem& item);
    // Before the item pop-up opens, the item under the mouse being selected.
    void itemPopupPrepare(const ui::PlannerItem& item, QMenu* menu);
    void cellPopupPrepare(QMenu* menu);
    void plannerKeyPressed(int key, Qt::KeyboardModifiers modifiers);
    void itemInserted();
    void itemDeleted();
    void itemMoved(int id);
    void dateStepped(int direction);

protected:
    // The previous (-1) and next (1) buttons.
    virtual void stepDate(int direction);
    // "Fit": the columns share the viewport's length.
    virtual void fitToViewport(const QSize& area);
    virtual void paintTimeBar(QPainter& painter, const QPoint& scroll, const QSize& size) const;
    QPoint gridOrigin() const;
    QFont paintFont() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class DragMode { None, Cells, PendingMove, Move, ResizeStart, ResizeEnd };
    struct ItemBox {
        int id;
        int column;
        int from; // minutes
        int to;
        QRect rect; // grid coordinates
    };
    struct Drag {
        DragMode mode = DragMode::None;
        int id = -1;
        int box = -1;
        QPoint pressGrid;
        int minutes = 0; // move: shift; resize: the dragged edge
        int column = -1;
    };

    void layoutItems();
    void updateScrollBars();
    void updateCaptionLine();
    QPoint scrollOffset() const;
    QPoint toGrid(const QPoint& viewportPoint) const;
    int minutesAt(const QPoint& gridPoint) const;
    int snap(int minutes) const;
    int boxAt(const QPoint& viewportPoint) const;
    int headerItemAt(const QPoint& viewportPoint) const;
    QRect headerItemRect(int column, int row) const; // header coordinates
    void finishDrag();
    QRect dragPreview() const;

    void paintGrid(QPainter& painter, const QRect& visible) const;
    void paintItems(QPainter& painter, const QRect& visible, bool background);
    void paintItem(QPainter& painter, const PlannerItem& item, const QRect& rect, bool selected);
    void paintOutline(QPainter& painter, const PlannerItem& item, const QRect& rect, bool selected) const;
    void paintHeader(QPainter& painter, const QPoint& scroll, const QSize& size);
    void paintHeaderItem(QPainter& painter, const PlannerItem& item, const QRect& rect, bool selected);
    QPixmap iconPixmap(int index);

    PlannerGeometry m_geometry;
    QPointer<PlannerItemSource> m_source;
    std::vector<PlannerItem> m_overlays;
    std::vector<ItemBox> m_boxes;
    std::vector<std::vector<int>> m_headerItems; // per column, ids in order
    int m_selectedOverlay = -1;
    CellSelection m_cells;
    Drag m_drag;
    bool m_fitColumns = false;
    bool m_readOnly = false;
    QString m_cornerText;
    QWidget* m_captionLine = nullptr;
    QLabel* m_captionLabel = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    bool m_captionVisible = true;
    QPointer<QMenu> m_itemPopup;
    QPointer<QMenu> m_cellPopup;
    PlannerText m_texts;
    QHash<int, QPixmap> m_icons;
    std::vector<QPixmap> m_itemImages; // by box, drawn when first shown
    qint64 m_itemImageBytes = 0;
    bool m_cacheItems = false;
};

} // namespace ui
