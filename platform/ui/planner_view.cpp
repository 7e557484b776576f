/*
 * Lays out the items of a source and the view's own overlays, scrolls them, turns mouse and keys
 * into selections and changes, and paints the result. relayout() is the centre: placeItem() gives
 * minutes in columns, layoutItems() turns them into m_boxes in grid coordinates, and hit tests,
 * drags and painting read those boxes. Ids are positions, source items first and overlays after
 * them, so they hold until either list changes. A drag lives in m_drag from press to release, when
 * finishDrag() writes it to the source or the overlay. render() serves the screen and
 * PlannerPrinter alike.
 */
#include "platform/ui/planner_view.h"

#include "platform/ui/menu_images.h"
#include "platform/ui/planner_item_source.h"
#include "platform/ui/planner_lane_layout.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>

namespace ui {

namespace {

constexpr int kCaptionHeight = 24;
constexpr int kCaptionBarHeight = 16;
constexpr int kIconSize = 16;
// Pixels at either end of an item that resize it instead of moving it.
constexpr int kEdgeGrip = 4;
// Pointer travel in pixels, x plus y, before a press on an item becomes a move, so that a plain
// click selects without shifting.
constexpr int kDragThreshold = 4;
constexpr int kItemGap = 2;
// Also the extra room an item image gets on the right and below in paintItems().
constexpr int kShadowOffset = 2;
// Beyond this the item images start again from the ones on screen.
constexpr qint64 kItemImageBudget = 48LL * 1024 * 1024;
constexpr qreal kRoundedRadius = 5;

QColor gridLineColour()
{
    return QColor(0xC8, 0xC8, 0xC8);
}

QColor selectionColour()
{
    return QColor(0x33, 0x66, 0xCC, 70);
}

} // namespace

// The relayout() at the end reaches this class's own virtual methods, as the derived part does not
// exist yet. A derived class has to lay out again once its geometry is set, as TimelinePlanner
// does through rowsChanged().
PlannerView::PlannerView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Move events arrive only while a button is held, which is enough for a drag.
    viewport()->setMouseTracking(false);
    m_captionLine = new QWidget(this);
    auto* layout = new QHBoxLayout(m_captionLine);
    layout->setContentsMargins(2, 0, 2, 0);
    m_previous = new QToolButton(m_captionLine);
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setAutoRaise(true);
    m_next = new QToolButton(m_captionLine);
    m_next->setArrowType(Qt::RightArrow);
    m_next->setAutoRaise(true);
    m_captionLabel = new QLabel(m_captionLine);
    // Markup in a caption is shown as typed rather than interpreted.
    m_captionLabel->setTextFormat(Qt::PlainText);
    m_captionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_previous);
    layout->addWidget(m_captionLabel, 1);
    layout->addWidget(m_next);
    // stepDate() is virtual, so the arrows move the dates of a derived view.
    connect(m_previous, &QToolButton::clicked, this, [this]() { stepDate(-1); });
    connect(m_next, &QToolButton::clicked, this, [this]() { stepDate(1); });
    updateCaptionLine();
    relayout();
}

PlannerView::~PlannerView() = default;

// ---------------------------------------------------------------- items

void PlannerView::setSource(PlannerItemSource* source)
{
    // The old source must not go on triggering layouts of this view.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        // The new source gets the keys before relayout() asks it for items.
        m_source->setResourceKeys(resourceKeys());
        connect(m_source, &PlannerItemSource::itemsChanged, this, &PlannerView::relayout);
        // A new current item moves no box, so a repaint is enough.
        connect(m_source, &PlannerItemSource::currentItemChanged, this, [this]() { viewport()->update(); });
        // Queued, so that the layout runs from the event loop and not inside the source's
        // destructor.
        connect(m_source, &QObject::destroyed, this, &PlannerView::relayout, Qt::QueuedConnection);
    }
    relayout();
}

int PlannerView::addOverlayItem(const PlannerItem& item)
{
    PlannerItem added = item;
    // An overlay handed in as Data becomes Other, so the kind does not pass it off as an item of
    // the source.
    if (added.kind == PlannerItemKind::Data)
        added.kind = PlannerItemKind::Other;
    m_overlays.push_back(added);
    relayout();
    // The id counts the source's items first: with 10 of them the second overlay gets 10 + 2 - 1 =
    // 11. It shifts when the source gains or loses items.
    return (m_source ? int(m_source->items().size()) : 0) + int(m_overlays.size()) - 1;
}

void PlannerView::clearOverlayItems(PlannerItemKind kind)
{
    std::erase_if(m_overlays, [kind](const PlannerItem& item) { return item.kind == kind; });
    // Erasing moves the overlays behind the gap, so the stored index could point at another item;
    // the selection is dropped whatever kind it had.
    m_selectedOverlay = -1;
    relayout();
}

void PlannerView::clearOverlayItems()
{
    m_overlays.clear();
    m_selectedOverlay = -1;
    relayout();
}

int PlannerView::itemCount() const
{
    return (m_source ? int(m_source->items().size()) : 0) + int(m_overlays.size());
}

// Returns a pointer into the source's list or m_overlays, not a copy, so it must not be kept
// across a reload or a change of the overlays. Ids outside both lists, -1 included, give null.
const PlannerItem* PlannerView::item(int id) const
{
    const int sourceCount = m_source ? int(m_source->items().size()) : 0;
    if (id < 0)
        return nullptr;
    if (id < sourceCount)
        return &m_source->items()[size_t(id)];
    if (id - sourceCount < int(m_overlays.size()))
        return &m_overlays[size_t(id - sourceCount)];
    return nullptr;
}

int PlannerView::selectedItem() const
{
    // An overlay wins over the source's current item, which is why selectItem() clears one side
    // when it sets the other.
    if (m_selectedOverlay >= 0)
        return (m_source ? int(m_source->items().size()) : 0) + m_selectedOverlay;
    return m_source ? m_source->currentItem() : -1;
}

void PlannerView::selectItem(int id)
{
    const int sourceCount = m_source ? int(m_source->items().size()) : 0;
    const PlannerItem* chosen = item(id);
    // An item that cannot be selected leaves the present selection alone, whereas an unknown id
    // such as -1 clears it.
    if (chosen && !chosen->selectable())
        return;
    if (chosen && id < sourceCount) {
        // Cleared first, so that a handler run from the source's call does not still find the old
        // overlay selected.
        m_selectedOverlay = -1;
        m_source->selectItem(id);
    } else {
        m_selectedOverlay = chosen ? id - sourceCount : -1;
        if (m_source)
            m_source->selectItem(-1);
    }
    viewport()->update();
    emit itemSelected(selectedItem());
}

void PlannerView::placeItem(const PlannerItem& item, std::vector<Placement>& placements) const
{
    // One day shown: the item's part inside the displayed hours of its date.
    if (!item.hasValidTimes() || columnCount() == 0)
        return;
    // Minutes count from the start of the displayed hours: with a display from 08:00, 09:30 to
    // 11:00 becomes 90 to 180. Whole days are added for an item that starts or ends on another
    // date, so it comes out negative or past the end and is cut below.
    const QDate day = cellTime(0, 0).date();
    const int start = int(day.daysTo(item.start.date())) * 24 * 60 + item.start.time().hour() * 60
        + item.start.time().minute() - m_geometry.displayStartMinutes();
    const int end = int(day.daysTo(item.end.date())) * 24 * 60 + item.end.time().hour() * 60 + item.end.time().minute()
        - m_geometry.displayStartMinutes();
    const int from = std::max(0, start);
    const int to = std::min(m_geometry.displayedMinutes(), end);
    // Drops items outside the display, also one that ends just where it starts: from and to are
    // both 0 there while start is negative. An item whose start equals its end is kept.
    if (to < from || (to == from && start != end))
        return;
    if (item.resource >= 0 && item.resource < columnCount())
        placements.push_back({item.resource, from, to});
}

QString PlannerView::headerText(int column) const
{
    return QString::number(column + 1);
}

QDateTime PlannerView::cellTime(int column, int minutes) const
{
    Q_UNUSED(column);
    return PlannerGeometry::wallClock(QDate::currentDate(), m_geometry.displayStartMinutes() + minutes);
}

void PlannerView::fitToViewport(const QSize& area)
{
    const int available = m_geometry.axis() == PlannerAxis::TimeLeft ? area.width() - m_geometry.timeBarExtent()
                                                                     : area.height() - m_geometry.timeBarExtent();
    m_geometry.fitColumns(available);
}

QDateTime PlannerView::shiftTime(const QDateTime& time, int minutes, int fromColumn, int toColumn) const
{
    // A change of column adds whole days to the shift along the time axis: two days further on is
    // 2880 minutes more.
    const int shift = minutes + columnShift(fromColumn, toColumn);
    return PlannerGeometry::wallClock(time.date(), time.time().hour() * 60 + time.time().minute() + shift);
}

void PlannerView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Ends a drag under way, as finishDrag() does not look at m_readOnly again.
    m_drag = {};
}

void PlannerView::setNavigatorHints(const QString& previous, const QString& next)
{
    m_previous->setToolTip(previous);
    m_next->setToolTip(next);
}

void PlannerView::setCornerText(const QString& text)
{
    m_cornerText = text;
    viewport()->update();
}

int PlannerView::columnShift(int fromColumn, int toColumn) const
{
    return (m_geometry.dayOfColumn(toColumn) - m_geometry.dayOfColumn(fromColumn)) * 24 * 60;
}

void PlannerView::stepDate(int direction)
{
    // Here the step is just announced; a derived view can move its dates before calling this, as
    // TimelinePlanner does.
    emit dateStepped(direction);
}

// ---------------------------------------------------------------- layout

void PlannerView::relayout()
{
    // The order counts: sizes are settled first, the boxes are computed from them, and the scroll
    // bars come last, after layoutItems() has told the geometry how many header item rows there
    // are.
    if (m_fitColumns && columnCount() > 0)
        fitToViewport(viewport()->size());
    layoutItems();
    updateScrollBars();
    viewport()->update();
}

void PlannerView::layoutItems()
{
    // m_itemImages runs parallel to m_boxes by index, so the two are emptied together. This also
    // makes changed items be drawn anew.
    m_boxes.clear();
    m_itemImages.clear();
    m_itemImageBytes = 0;
    const int columns = columnCount();
    m_headerItems.assign(size_t(std::max(0, columns)), {});
    if (m_selectedOverlay >= int(m_overlays.size()))
        m_selectedOverlay = -1;
    std::vector<std::vector<size_t>> byColumn(size_t(std::max(0, columns)));
    std::vector<Placement> placements;
    const int count = itemCount();
    for (int id = 0; id < count; ++id) {
        const PlannerItem& shown = *item(id);
        if (!shown.visible)
            continue;
        // A header item belongs to a column and not to a time, so it gets no box; paintHeader()
        // and headerItemAt() find it through m_headerItems.
        if (shown.kind == PlannerItemKind::Header) {
            if (shown.resource >= 0 && shown.resource < columns)
                m_headerItems[size_t(shown.resource)].push_back(id);
            continue;
        }
        placements.clear();
        placeItem(shown, placements);
        // placeItem() may give several placements, so one id can own several boxes.
        for (const Placement& placement : placements) {
            if (placement.column < 0 || placement.column >= columns)
                continue;
            const int from = m_geometry.positionOfMinutes(placement.from);
            // At least 4 pixels long, so that an item of no or very short duration can still be
            // seen and hit.
            const int to = std::max(from + 4, m_geometry.positionOfMinutes(placement.to));
            m_boxes.push_back(
                {id, placement.column, placement.from, placement.to, m_geometry.spanRect(placement.column, from, to)});
            // Background items stay out of the lanes: they keep the full column and do not narrow
            // the others.
            if (shown.kind != PlannerItemKind::Background)
                byColumn[size_t(placement.column)].push_back(m_boxes.size() - 1);
        }
    }
    // Overlapping items of a column share its width.
    std::vector<PlannerLaneLayout::Span> spans;
    for (const std::vector<size_t>& boxes : byColumn) {
        if (boxes.size() < 2)
            continue;
        spans.clear();
        for (size_t box : boxes)
            spans.push_back({m_boxes[box].from, m_boxes[box].to});
        // The lanes are worked out from minutes, not pixels, and lanes[i] belongs to boxes[i]
        // because the spans were added in that order.
        const std::vector<PlannerLaneLayout::Lane> lanes = PlannerLaneLayout::arrange(spans);
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (lanes[i].lanes < 2)
                continue;
            QRect& rect = m_boxes[boxes[i]].rect;
            const bool across = m_geometry.axis() == PlannerAxis::TimeLeft;
            const int size = across ? rect.width() : rect.height();
            // Both edges come from the same formula, so neighbours meet without a gap: 100 pixels
            // in 3 lanes give 0 to 33, 33 to 66 and 66 to 100.
            const int begin = size * lanes[i].lane / lanes[i].lanes;
            const int end = size * (lanes[i].lane + 1) / lanes[i].lanes;
            if (across) {
                // setLeft() keeps the right edge and so changes the width; the width has to be set
                // after it. The same goes for setTop() and the height.
                rect.setLeft(rect.left() + begin);
                rect.setWidth(std::max(1, end - begin));
            } else {
                rect.setTop(rect.top() + begin);
                rect.setHeight(std::max(1, end - begin));
            }
        }
    }
    // The fullest column decides the number of header item rows for the whole header.
    size_t rows = 0;
    for (const std::vector<int>& header : m_headerItems)
        rows = std::max(rows, header.size());
    m_geometry.setHeaderItemRows(int(rows));
}

void PlannerView::updateScrollBars()
{
    const QSize grid = m_geometry.gridSize();
    const QPoint origin = gridOrigin();
    const QSize area = viewport()->size();
    // The part beside the header and the time bar is what scrolls: a grid 2000 wide in a viewport
    // of 800 with its origin at 50 gets a range of 2000 - 750 = 1250.
    horizontalScrollBar()->setRange(0, std::max(0, grid.width() - (area.width() - origin.x())));
    verticalScrollBar()->setRange(0, std::max(0, grid.height() - (area.height() - origin.y())));
    horizontalScrollBar()->setPageStep(std::max(1, area.width() - origin.x()));
    verticalScrollBar()->setPageStep(std::max(1, area.height() - origin.y()));
    horizontalScrollBar()->setSingleStep(m_geometry.axis() == PlannerAxis::TimeLeft ? m_geometry.columnSize()
                                                                                    : m_geometry.slotSize());
    verticalScrollBar()->setSingleStep(m_geometry.axis() == PlannerAxis::TimeLeft ? m_geometry.slotSize()
                                                                                  : m_geometry.columnSize());
}

void PlannerView::updateCaptionLine()
{
    // The caption line is a child of the view and not of the viewport, so the viewport has to
    // leave room for it at the top. Its place is set by hand, here and again on a resize.
    setViewportMargins(0, m_captionVisible ? kCaptionHeight : 0, 0, 0);
    m_captionLine->setVisible(m_captionVisible);
    const QRect frame = contentsRect();
    m_captionLine->setGeometry(frame.left(), frame.top(), frame.width(), kCaptionHeight);
}

QPoint PlannerView::gridOrigin() const
{
    // With the time at the left, the time bar takes the width and the header the height; with the
    // time on top they swap.
    if (m_geometry.axis() == PlannerAxis::TimeLeft)
        return QPoint(m_geometry.timeBarExtent(), m_geometry.headerExtent());
    return QPoint(m_geometry.headerExtent(), m_geometry.timeBarExtent());
}

QPoint PlannerView::scrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

QPoint PlannerView::toGrid(const QPoint& viewportPoint) const
{
    // With the origin at 50 and the view scrolled by 200, x = 80 in the viewport is 230 in the
    // grid.
    return viewportPoint - gridOrigin() + scrollOffset();
}

int PlannerView::minutesAt(const QPoint& gridPoint) const
{
    const int position = m_geometry.timeCoordinate(gridPoint);
    // 50 pixels at 20 pixels per 30 minutes are 75 minutes. The product is formed in 64 bits, as a
    // far position times the slot's minutes could exceed an int.
    return int(qint64(position) * m_geometry.slotMinutes() / m_geometry.slotSize());
}

int PlannerView::snap(int minutes) const
{
    const int slot = m_geometry.slotMinutes();
    // Rounds to the nearest slot, halves away from zero: with slots of 30 minutes, 44 becomes 30,
    // 45 becomes 60 and -45 becomes -60.
    return int(std::lround(double(minutes) / slot)) * slot;
}

void PlannerView::setAxis(PlannerAxis axis)
{
    if (axis == m_geometry.axis())
        return;
    // The time shown and the first column shown stay where they were.
    const QPoint scroll = scrollOffset();
    m_geometry.setAxis(axis);
    relayout();
    // Set after relayout(), since a scroll bar cuts a value to the range it has at that moment. x
    // and y change places along with the axis.
    horizontalScrollBar()->setValue(scroll.y());
    verticalScrollBar()->setValue(scroll.x());
}

void PlannerView::setFitColumns(bool fit)
{
    m_fitColumns = fit;
    relayout();
}

void PlannerView::scrollToTime(QTime time)
{
    const int minutes = time.hour() * 60 + time.minute() - m_geometry.displayStartMinutes();
    // A time before the displayed hours scrolls to their start.
    const int position = m_geometry.positionOfMinutes(std::max(0, minutes));
    if (m_geometry.axis() == PlannerAxis::TimeLeft)
        verticalScrollBar()->setValue(position);
    else
        horizontalScrollBar()->setValue(position);
}

// ---------------------------------------------------------------- caption

void PlannerView::setCaption(const QString& text, bool bold)
{
    m_captionLabel->setText(text);
    QFont font = m_captionLabel->font();
    font.setBold(bold);
    m_captionLabel->setFont(font);
}

QString PlannerView::caption() const
{
    // The label itself stores the caption; PlannerPrinter reads it back through here.
    return m_captionLabel->text();
}

bool PlannerView::captionBold() const
{
    return m_captionLabel->font().bold();
}

void PlannerView::setCaptionVisible(bool visible)
{
    m_captionVisible = visible;
    updateCaptionLine();
}

void PlannerView::setNavigatorVisible(bool visible)
{
    m_previous->setVisible(visible);
    m_next->setVisible(visible);
}

// ---------------------------------------------------------------- cells

void PlannerView::selectCells(int column, int first, int last)
{
    if (column < 0 || column >= columnCount()) {
        // An unknown column, such as -1, clears the selection.
        m_cells = {};
    } else {
        const int top = m_geometry.slotCount() - 1;
        // The two slots may come in either order, as a drag can run backwards: 9 and 5 are kept as
        // 5 to 9.
        m_cells = {column, std::clamp(std::min(first, last), 0, top), std::clamp(std::max(first, last), 0, top)};
    }
    viewport()->update();
}

QDateTime PlannerView::selectionStart() const
{
    if (!m_cells.valid())
        return {};
    return cellTime(m_cells.column, m_cells.first * m_geometry.slotMinutes());
}

QDateTime PlannerView::selectionEnd() const
{
    if (!m_cells.valid())
        return {};
    // The end is the far edge of the last slot: slots 4 and 5 of 30 minutes run from minute 120 to
    // (5 + 1) * 30 = 180.
    return cellTime(m_cells.column, (m_cells.last + 1) * m_geometry.slotMinutes());
}

int PlannerView::selectionResource() const
{
    return m_cells.valid() ? resourceOfColumn(m_cells.column) : -1;
}

QPoint PlannerView::cellCentre(int column, int slot) const
{
    return m_geometry.cellRect(column, slot).center() + gridOrigin() - scrollOffset();
}

void PlannerView::createItemOnSelection()
{
    if (!m_source || !m_cells.valid() || m_readOnly)
        return;
    m_source->createItem(selectionStart(), selectionEnd(), selectionResource());
}

// ---------------------------------------------------------------- hit tests

int PlannerView::boxAt(const QPoint& viewportPoint) const
{
    const QPoint origin = gridOrigin();
    // The grid scrolls beneath the header and the time bar, so a point over them could match a box
    // that is hidden there.
    if (viewportPoint.x() < origin.x() || viewportPoint.y() < origin.y())
        return -1;
    const QPoint grid = toGrid(viewportPoint);
    // Runs backwards because later boxes are painted over earlier ones, and the topmost should be
    // hit.
    for (int i = int(m_boxes.size()) - 1; i >= 0; --i) {
        const ItemBox& box = m_boxes[size_t(i)];
        if (box.rect.contains(grid) && item(box.id)->selectable())
            return i;
    }
    return -1;
}

QRect PlannerView::headerItemRect(int column, int row) const
{
    const int size = m_geometry.columnSize();
    if (m_geometry.axis() == PlannerAxis::TimeLeft)
        return QRect(m_geometry.columnPosition(column) + 1,
                     m_geometry.headerHeight() + row * PlannerGeometry::HeaderItemHeight + 1, size - 2,
                     PlannerGeometry::HeaderItemHeight - 2);
    // With the time on top, header items start below the two lines of text, for which
    // paintHeader() takes 2 * line height + 2 from position + 2 on.
    const int top = m_geometry.columnPosition(column) + 2 * fontMetrics().height() + 4;
    return QRect(1, top + row * PlannerGeometry::HeaderItemHeight, m_geometry.headerHeight() - 2,
                 PlannerGeometry::HeaderItemHeight - 2);
}

int PlannerView::headerItemAt(const QPoint& viewportPoint) const
{
    const QPoint scroll = scrollOffset();
    const bool timeLeft = m_geometry.axis() == PlannerAxis::TimeLeft;
    // The header scrolls along the columns and not across them, so just that coordinate gets the
    // scroll offset. The result is in the coordinates of headerItemRect().
    const QPoint header = timeLeft ? QPoint(viewportPoint.x() - gridOrigin().x() + scroll.x(), viewportPoint.y())
                                   : QPoint(viewportPoint.x(), viewportPoint.y() - gridOrigin().y() + scroll.y());
    for (size_t column = 0; column < m_headerItems.size(); ++column)
        for (size_t row = 0; row < m_headerItems[column].size(); ++row)
            if (headerItemRect(int(column), int(row)).contains(header))
                return m_headerItems[column][row];
    return -1;
}

int PlannerView::itemAt(const QPoint& viewportPoint) const
{
    const int box = boxAt(viewportPoint);
    return box >= 0 ? m_boxes[size_t(box)].id : headerItemAt(viewportPoint);
}

QRect PlannerView::itemRect(int id) const
{
    // The first box stands for an item that has several. Header items have no box and give an
    // empty rectangle.
    for (const ItemBox& box : m_boxes)
        if (box.id == id)
            return box.rect.translated(gridOrigin() - scrollOffset());
    return {};
}

// ---------------------------------------------------------------- gestures

void PlannerView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_drag = {};
    const int box = boxAt(point);
    if (box >= 0) {
        const ItemBox& hit = m_boxes[size_t(box)];
        selectItem(hit.id);
        const PlannerItem* chosen = item(hit.id);
        // The item is selected by now; it just cannot be dragged.
        if (!chosen || !chosen->movable() || m_readOnly)
            return;
        const QPoint grid = toGrid(point);
        const int position = m_geometry.timeCoordinate(grid);
        const bool timeLeft = m_geometry.axis() == PlannerAxis::TimeLeft;
        const int from = timeLeft ? hit.rect.top() : hit.rect.left();
        const int to = timeLeft ? hit.rect.bottom() : hit.rect.right();
        m_drag.id = hit.id;
        m_drag.box = box;
        m_drag.pressGrid = grid;
        m_drag.column = hit.column;
        // Short items have no grips, or little would be left to take hold of for a move: the two
        // edges must lie more than 12 pixels apart before the outer 4 at either end resize.
        const bool grips = to - from > 3 * kEdgeGrip;
        if (position - from < kEdgeGrip && grips)
            m_drag.mode = DragMode::ResizeStart;
        else if (to - position < kEdgeGrip && grips)
            m_drag.mode = DragMode::ResizeEnd;
        else
            m_drag.mode = DragMode::PendingMove;
        // The meaning of m_drag.minutes depends on the mode: an absolute axis minute for a resize,
        // an offset from the press for a move, and the number of the pressed slot for a selection
        // of cells.
        m_drag.minutes = m_drag.mode == DragMode::ResizeStart ? hit.from
            : m_drag.mode == DragMode::ResizeEnd              ? hit.to
                                                              : 0;
        return;
    }
    const int header = headerItemAt(point);
    if (header >= 0) {
        selectItem(header);
        return;
    }
    const QPoint origin = gridOrigin();
    if (point.x() < origin.x() || point.y() < origin.y())
        return;
    const QPoint grid = toGrid(point);
    const int column = m_geometry.columnAtPosition(m_geometry.columnCoordinate(grid));
    if (column < 0)
        return;
    // A press on an empty cell deselects the item before a selection of cells begins.
    selectItem(-1);
    const int slot = m_geometry.slotAtPosition(m_geometry.timeCoordinate(grid));
    selectCells(column, slot, slot);
    m_drag.mode = DragMode::Cells;
    m_drag.pressGrid = grid;
    m_drag.column = column;
    m_drag.minutes = slot;
}

void PlannerView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.mode == DragMode::None)
        return;
    const QPoint grid = toGrid(event->position().toPoint());
    switch (m_drag.mode) {
    case DragMode::Cells:
        // The pressed slot stays one end and the column stays fixed, so the range grows and
        // shrinks around its start.
        selectCells(m_drag.column, m_drag.minutes, m_geometry.slotAtPosition(m_geometry.timeCoordinate(grid)));
        return;
    case DragMode::PendingMove:
        if ((grid - m_drag.pressGrid).manhattanLength() < kDragThreshold)
            return;
        // Past the threshold, the event that crossed it already moves the item.
        m_drag.mode = DragMode::Move;
        [[fallthrough]];
    case DragMode::Move: {
        // The distance is snapped and not the position, so an item keeps its offset within a slot:
        // with slots of 30 minutes, 09:10 dragged by 40 minutes moves 30, to 09:40.
        m_drag.minutes = snap(minutesAt(grid) - minutesAt(m_drag.pressGrid));
        const int column = m_geometry.columnAtPosition(m_geometry.columnCoordinate(grid));
        // With the pointer outside the columns, the last valid column is kept.
        if (column >= 0)
            m_drag.column = column;
        break;
    }
    case DragMode::ResizeStart:
    case DragMode::ResizeEnd:
        // A dragged edge cannot leave the displayed time.
        m_drag.minutes = std::clamp(snap(minutesAt(grid)), 0, m_geometry.displayedMinutes());
        break;
    case DragMode::None: break;
    }
    viewport()->update();
}

QRect PlannerView::dragPreview() const
{
    // A relayout during the drag may have left fewer boxes than the stored index needs.
    if (m_drag.box < 0 || m_drag.box >= int(m_boxes.size()))
        return {};
    const ItemBox& box = m_boxes[size_t(m_drag.box)];
    int from = box.from;
    int to = box.to;
    int column = box.column;
    switch (m_drag.mode) {
    case DragMode::Move:
        from += m_drag.minutes;
        to += m_drag.minutes;
        column = m_drag.column;
        break;
    // A dragged edge stops one slot short of the other: with 60 to 180 and slots of 30, a start
    // dragged to 180 stays at 150. finishDrag() applies the same limits, so the preview shows what
    // will be written.
    case DragMode::ResizeStart: from = std::min(m_drag.minutes, to - m_geometry.slotMinutes()); break;
    case DragMode::ResizeEnd: to = std::max(m_drag.minutes, from + m_geometry.slotMinutes()); break;
    default: return {};
    }
    return m_geometry.spanRect(column, m_geometry.positionOfMinutes(from), m_geometry.positionOfMinutes(to));
}

void PlannerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    finishDrag();
}

void PlannerView::finishDrag()
{
    // The view's own state is put back first: whatever the write-back raises
    // then leaves nothing half dragged.
    const Drag drag = m_drag;
    m_drag = {};
    viewport()->update();
    if (drag.box < 0 || drag.box >= int(m_boxes.size()))
        return;
    const PlannerItem* moved = item(drag.id);
    if (!moved || !moved->movable())
        return;
    // A copy, since the calls below can lead to relayout(), which rebuilds m_boxes.
    const ItemBox box = m_boxes[size_t(drag.box)];
    QDateTime start = moved->start;
    QDateTime end = moved->end;
    int resource = moved->resource;
    PlannerChange change = PlannerChange::Resize;
    switch (drag.mode) {
    case DragMode::Move: {
        // A move that has come back to its start writes nothing, however far the pointer travelled
        // in between.
        if (drag.minutes == 0 && drag.column == box.column)
            return;
        // The shift is applied to the item's stored times and not to the box, so a part outside
        // the display moves along.
        start = shiftTime(start, drag.minutes, box.column, drag.column);
        end = shiftTime(end, drag.minutes, box.column, drag.column);
        resource = resourceOfColumn(drag.column);
        change = PlannerChange::Move;
        break;
    }
    case DragMode::ResizeStart:
        // The dragged edge becomes a time in the box's column, while the other end keeps its
        // stored time.
        start = cellTime(box.column, std::min(drag.minutes, box.to - m_geometry.slotMinutes()));
        break;
    case DragMode::ResizeEnd:
        end = cellTime(box.column, std::max(drag.minutes, box.from + m_geometry.slotMinutes()));
        break;
    default: return;
    }
    if (start == moved->start && end == moved->end && resource == moved->resource)
        return;
    if (!acceptsChange(drag.id, start, end, resource))
        return; // refused: the item stays where it is stored
    const int sourceCount = m_source ? int(m_source->items().size()) : 0;
    // A change to a source item goes through its owner. An overlay belongs to the view and is
    // changed in place, which calls for a layout here.
    if (drag.id < sourceCount) {
        m_source->changeItem(drag.id, change, start, end, resource);
    } else {
        PlannerItem& overlay = m_overlays[size_t(drag.id - sourceCount)];
        overlay.start = start;
        overlay.end = end;
        overlay.resource = resource;
        relayout();
    }
    // Sent after a resize as well as after a move.
    emit itemMoved(drag.id);
}

void PlannerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int id = itemAt(event->position().toPoint());
    if (const PlannerItem* clicked = item(id)) {
        const PlannerItem copy = *clicked; // the owner may reload under it
        emit itemDoubleClicked(copy);
    }
}

void PlannerView::contextMenuEvent(QContextMenuEvent* event)
{
    const int id = itemAt(event->pos());
    const PlannerItem* clicked = item(id);
    if (clicked && clicked->selectable()) {
        selectItem(id);
        const PlannerItem copy = *clicked;
        emit itemPopupPrepare(copy, m_itemPopup);
        // The menu is opened after the signal, so a handler can prepare it for this item first.
        // Without a menu just the signal is sent.
        if (m_itemPopup)
            m_itemPopup->popup(event->globalPos());
        return;
    }
    const QPoint grid = toGrid(event->pos());
    const int column = m_geometry.columnAtPosition(m_geometry.columnCoordinate(grid));
    const int slot = m_geometry.slotAtPosition(m_geometry.timeCoordinate(grid));
    // A click inside the selected cells keeps the range, so that the menu can act on all of it;
    // elsewhere the clicked cell becomes the selection.
    if (column >= 0 && (column != m_cells.column || slot < m_cells.first || slot > m_cells.last))
        selectCells(column, slot, slot);
    emit cellPopupPrepare(m_cellPopup);
    if (m_cellPopup)
        m_cellPopup->popup(event->globalPos());
}

void PlannerView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (key == Qt::Key_Insert && modifiers == Qt::NoModifier && m_cells.valid() && m_source && !m_readOnly) {
        createItemOnSelection();
        emit itemInserted();
    } else if (key == Qt::Key_Delete && modifiers == Qt::NoModifier && m_source && !m_readOnly) {
        const int id = selectedItem();
        const PlannerItem* chosen = item(id);
        // removeItem() takes an id of the source, so an overlay is passed over, as are read-only
        // and fixed items.
        if (chosen && !chosen->isOverlay() && !chosen->readOnly && !chosen->fixed) {
            m_source->removeItem(id);
            emit itemDeleted();
        }
    }
    // Sent after the view has done its part, for keys it handled as well. The base class is not
    // called, so its own scrolling by arrow and page keys does not take place.
    emit plannerKeyPressed(key, modifiers);
}

void PlannerView::scrollContentsBy(int, int)
{
    // Repainted as a whole: the header and the time bar share the viewport with the grid but
    // follow the scroll along one direction each, so shifting the pixels would not do.
    viewport()->update();
}

void PlannerView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateCaptionLine();
    relayout();
}

// ---------------------------------------------------------------- painting

void PlannerView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // Item images are for the screen. A render() called from elsewhere, as by PlannerPrinter,
    // finds the flag false and draws the items directly.
    m_cacheItems = true;
    render(painter, scrollOffset(), viewport()->size());
    m_cacheItems = false;
}

// The scroll offset and the size come as arguments because a printed page is a window of its own
// onto the grid; the drawing has to go by them and not by the scroll bars or the viewport.
void PlannerView::render(QPainter& painter, const QPoint& scroll, const QSize& size)
{
    const QPoint origin = gridOrigin();
    painter.fillRect(QRect(QPoint(0, 0), size), palette().window());
    const QRect gridArea(origin,
                         QSize(std::max(0, size.width() - origin.x()), std::max(0, size.height() - origin.y())));
    painter.save();
    painter.setClipRect(gridArea);
    // From here to restore() the painter works in grid coordinates, the same as those of m_boxes.
    painter.translate(origin - scroll);
    const QRect visible = QRect(scroll, gridArea.size()) & QRect(QPoint(0, 0), m_geometry.gridSize());
    paintGrid(painter, visible);
    // Background items lie under the cell selection and the other items above it, which is why the
    // boxes are gone through twice.
    paintItems(painter, visible, true);
    if (m_cells.valid()) {
        const QRect first = m_geometry.cellRect(m_cells.column, m_cells.first);
        const QRect last = m_geometry.cellRect(m_cells.column, m_cells.last);
        painter.fillRect(first | last, selectionColour());
    }
    paintItems(painter, visible, false);
    const QRect preview = dragPreview();
    if (!preview.isEmpty()) {
        painter.setPen(QPen(palette().highlight().color(), 2, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(preview.adjusted(1, 1, -1, -1));
    }
    const int indicator = timeIndicatorMinutes();
    if (indicator >= 0 && indicator <= m_geometry.displayedMinutes()) {
        const int position = m_geometry.positionOfMinutes(indicator);
        painter.setPen(QPen(Qt::red, 2));
        // Joins the rectangles of the first and the last column, so that the line crosses the
        // whole grid.
        const QRect line = m_geometry.spanRect(0, position, position + 1)
            | m_geometry.spanRect(std::max(0, columnCount() - 1), position, position + 1);
        if (m_geometry.axis() == PlannerAxis::TimeLeft)
            painter.drawLine(line.left(), position, line.right(), position);
        else
            painter.drawLine(position, line.top(), position, line.bottom());
    }
    painter.restore();
    paintHeader(painter, scroll, size);
    // The time bar and the corner are painted after the header, so they cover what a partly
    // scrolled header item draws past its band.
    paintTimeBar(painter, scroll, size);
    const QRect corner(QPoint(0, 0), QSize(origin.x(), origin.y()));
    painter.fillRect(corner, palette().button());
    if (!m_cornerText.isEmpty()) {
        painter.setPen(palette().buttonText().color());
        painter.setFont(paintFont());
        painter.drawText(corner.adjusted(4, 0, -4, 0), Qt::AlignCenter, m_cornerText);
    }
}

void PlannerView::paintGrid(QPainter& painter, const QRect& visible) const
{
    if (visible.isEmpty() || columnCount() == 0)
        return;
    const bool timeLeft = m_geometry.axis() == PlannerAxis::TimeLeft;
    const int columnFrom = m_geometry.columnAtPosition(timeLeft ? visible.left() : visible.top());
    const int columnTo = m_geometry.columnAtPosition(timeLeft ? visible.right() : visible.bottom());
    const int slotFrom = m_geometry.slotAtPosition(timeLeft ? visible.top() : visible.left());
    const int slotTo = m_geometry.slotAtPosition(timeLeft ? visible.bottom() : visible.right());
    if (columnFrom < 0)
        return;
    // A negative columnTo is taken as a place past the last column.
    const int lastColumn = columnTo < 0 ? columnCount() - 1 : columnTo;
    painter.setPen(gridLineColour());
    for (int column = columnFrom; column <= lastColumn; ++column) {
        for (int slot = slotFrom; slot <= slotTo; ++slot) {
            const QRect cell = m_geometry.cellRect(column, slot);
            painter.fillRect(cell, m_geometry.cellColour(column, slot));
            if (timeLeft)
                painter.drawLine(cell.topLeft(), cell.topRight());
            else
                painter.drawLine(cell.topLeft(), cell.bottomLeft());
        }
        // The column's far edge is drawn after its cells, whose fills would otherwise cover it.
        const QRect span = m_geometry.spanRect(column, 0, m_geometry.timeLength());
        painter.setPen(QColor(0x90, 0x90, 0x90));
        if (timeLeft)
            painter.drawLine(span.topRight(), span.bottomRight());
        else
            painter.drawLine(span.bottomLeft(), span.bottomRight());
        painter.setPen(gridLineColour());
    }
}

void PlannerView::paintItems(QPainter& painter, const QRect& visible, bool background)
{
    const int selected = selectedItem();
    // layoutItems() empties the images; the first paint after it makes an empty place for each box
    // again.
    if (m_itemImages.size() != m_boxes.size())
        m_itemImages.assign(m_boxes.size(), QPixmap());
    for (size_t index = 0; index < m_boxes.size(); ++index) {
        const ItemBox& box = m_boxes[index];
        if (!box.rect.intersects(visible))
            continue;
        const PlannerItem& shown = *item(box.id);
        if ((shown.kind == PlannerItemKind::Background) != background)
            continue;
        const QRect rect = box.rect.adjusted(1, 1, -kItemGap, -1);
        if (!m_cacheItems) {
            paintItem(painter, shown, rect, box.id == selected);
            continue;
        }
        // On screen each item is drawn once into an image of its own, so that
        // scrolling only copies images; a printer gets the drawing itself.
        QPixmap& image = m_itemImages[index];
        if (image.isNull()) {
            // Tested before an image is added, so the total can pass the budget by the last one.
            // The images go all at once, and those in view are drawn again as they are needed.
            if (m_itemImageBytes > kItemImageBudget) {
                for (QPixmap& cached : m_itemImages)
                    cached = QPixmap();
                m_itemImageBytes = 0;
            }
            const qreal ratio = devicePixelRatioF();
            // Sized in device pixels with room for the shadow: an item of 100 by 50 at a ratio of
            // 2 takes 204 by 104 pixels, or 84864 bytes.
            image = QPixmap((rect.size() + QSize(kShadowOffset, kShadowOffset)) * ratio);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter imagePainter(&image);
            imagePainter.setFont(painter.font());
            // Drawn unselected and at the image's own origin, so that neither a new selection nor
            // scrolling makes the image out of date. The outline of a selected item goes on top
            // afterwards.
            paintItem(imagePainter, shown, QRect(QPoint(0, 0), rect.size()), false);
            m_itemImageBytes += qint64(image.width()) * image.height() * 4;
        }
        painter.drawPixmap(rect.topLeft(), image);
        if (box.id == selected)
            paintOutline(painter, shown, rect, true);
    }
}

void PlannerView::paintOutline(QPainter& painter, const PlannerItem& shown, const QRect& rect, bool selected) const
{
    painter.save();
    QPainterPath shape;
    if (shown.look.shape == PlannerItemShape::Rounded) {
        painter.setRenderHint(QPainter::Antialiasing);
        shape.addRoundedRect(rect, kRoundedRadius, kRoundedRadius);
    } else {
        shape.addRect(rect);
    }
    painter.setPen(selected ? QPen(palette().highlight().color(), 2) : QPen(QColor(0x70, 0x70, 0x70)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

QFont PlannerView::paintFont() const
{
    // Sized in pixels so that a page scaled to the printer's resolution keeps
    // the proportions of the screen.
    QFont pixels = font();
    pixels.setPixelSize(QFontInfo(font()).pixelSize());
    return pixels;
}

QPixmap PlannerView::iconPixmap(int index)
{
    // Icons are kept per index, so a picture is fetched once however many items show it.
    auto found = m_icons.constFind(index);
    if (found != m_icons.constEnd())
        return *found;
    const QPixmap pixmap = MenuImages::instance().icon(index).pixmap(kIconSize, kIconSize);
    m_icons.insert(index, pixmap);
    return pixmap;
}

void PlannerView::paintItem(QPainter& painter, const PlannerItem& shown, const QRect& rect, bool selected)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const PlannerItemLook& look = shown.look;
    const bool rounded = look.shape == PlannerItemShape::Rounded;
    QPainterPath shape;
    if (rounded)
        shape.addRoundedRect(rect, kRoundedRadius, kRoundedRadius);
    else
        shape.addRect(rect);
    painter.save();
    if (rounded)
        painter.setRenderHint(QPainter::Antialiasing);
    // Painted before the clip is set, as the shadow lies partly outside the shape.
    if (look.shadow && shown.kind != PlannerItemKind::Background)
        painter.fillPath(shape.translated(kShadowOffset, kShadowOffset), QColor(0, 0, 0, 50));
    if (look.flatFill) {
        painter.fillPath(shape, look.fillFrom);
    } else {
        const bool timeLeft = m_geometry.axis() == PlannerAxis::TimeLeft;
        // The colours run in the direction of time: downwards with the time at the left, to the
        // right with it on top.
        QLinearGradient fill(rect.topLeft(), timeLeft ? rect.bottomLeft() : rect.topRight());
        fill.setColorAt(0, look.fillFrom);
        fill.setColorAt(1, look.fillTo);
        painter.fillPath(shape, fill);
    }
    // Intersected with the clip in force, so that an item drawn directly at the edge of the grid
    // does not reach over the header.
    painter.setClipPath(shape, Qt::IntersectClip);
    QRect body = rect;
    int iconLeft = rect.left() + 2;
    if (look.captionBar) {
        const QRect bar(rect.left(), rect.top(), rect.width(), std::min(kCaptionBarHeight, rect.height()));
        QLinearGradient barFill(bar.topLeft(), bar.topRight());
        barFill.setColorAt(0, look.captionFrom);
        barFill.setColorAt(1, look.captionTo);
        painter.fillRect(bar, barFill);
        body.setTop(bar.bottom() + 1);
        QFont captionFont = paintFont();
        captionFont.setItalic(look.italicCaption);
        captionFont.setBold(true);
        painter.setFont(captionFont);
        int textLeft = iconLeft;
        for (int icon : shown.icons) {
            // An icon that does not fit whole is left out, along with those after it.
            if (textLeft + kIconSize > rect.right())
                break;
            painter.drawPixmap(textLeft, bar.top(), iconPixmap(icon));
            textLeft += kIconSize;
        }
        QString caption = shown.subject;
        // The caption reads like 09:00-10:30 and the subject, unless the look asks for the subject
        // alone or the times are not valid.
        if (!look.captionTextOnly && shown.hasValidTimes())
            caption = shown.start.toString(QStringLiteral("HH:mm")) + QLatin1Char('-')
                + shown.end.toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + shown.subject;
        painter.setPen(Qt::black);
        painter.drawText(bar.adjusted(textLeft - bar.left() + 2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(caption, Qt::ElideRight, bar.width()));
    } else if (!shown.icons.isEmpty()) {
        for (int icon : shown.icons) {
            if (iconLeft + kIconSize > rect.right())
                break;
            painter.drawPixmap(iconLeft, rect.top() + 1, iconPixmap(icon));
            iconLeft += kIconSize;
        }
        // Without a caption bar the icons stand in the body, and the text starts to their right.
        body.setLeft(iconLeft);
    }
    if (!shown.text.isEmpty() && body.height() > 4 && body.width() > 4) {
        // The reference is used at once and not kept: a later layout() may empty the cache that
        // owns the document.
        QTextDocument& document = m_texts.layout(shown.text, body.width(), paintFont());
        // drawContents() paints from the document's own origin, hence the shift to the body and
        // back.
        painter.translate(body.topLeft());
        document.drawContents(&painter, QRectF(0, 0, body.width(), body.height()));
        painter.translate(-body.topLeft());
    }
    painter.restore();
    // The outline comes after restore(), or the clip to the shape would cut off the outer half of
    // its pen.
    paintOutline(painter, shown, rect, selected);
}

void PlannerView::paintHeader(QPainter& painter, const QPoint& scroll, const QSize& size)
{
    const QPoint origin = gridOrigin();
    const bool timeLeft = m_geometry.axis() == PlannerAxis::TimeLeft;
    const QRect band = timeLeft ? QRect(origin.x(), 0, size.width() - origin.x(), origin.y())
                                : QRect(0, origin.y(), origin.x(), size.height() - origin.y());
    if (band.isEmpty())
        return;
    painter.save();
    painter.setClipRect(band);
    painter.fillRect(band, palette().button());
    // The header cells follow the scroll along the columns and stay put in the other direction.
    if (timeLeft)
        painter.translate(origin.x() - scroll.x(), 0);
    else
        painter.translate(0, origin.y() - scroll.y());
    const int scrolled = timeLeft ? scroll.x() : scroll.y();
    const int length = timeLeft ? band.width() : band.height();
    // Just the columns in view are painted: at 100 pixels each, scrolled by 250 over a length of
    // 300, they run from 250 / 100 = 2 to 549 / 100 = 5.
    const int first = std::max(0, scrolled / m_geometry.columnSize());
    const int last = std::min(columnCount() - 1, (scrolled + length - 1) / m_geometry.columnSize());
    const int selected = selectedItem();
    painter.setFont(paintFont());
    for (int column = first; column <= last; ++column) {
        const int position = m_geometry.columnPosition(column);
        const QRect cell = timeLeft ? QRect(position, 0, m_geometry.columnSize(), m_geometry.headerExtent())
                                    : QRect(0, position, m_geometry.headerExtent(), m_geometry.columnSize());
        const QRect text = timeLeft
            ? QRect(position + 2, 0, m_geometry.columnSize() - 4, m_geometry.headerTextHeight())
            : QRect(4, position + 2, m_geometry.headerTextHeight() - 8, 2 * painter.fontMetrics().height() + 2);
        painter.setPen(QColor(0x90, 0x90, 0x90));
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(palette().buttonText().color());
        painter.drawText(text, int(m_geometry.headerAlignment() | Qt::AlignVCenter) | Qt::TextWordWrap,
                         headerText(column));
        const std::vector<int>& items = m_headerItems[size_t(column)];
        for (size_t row = 0; row < items.size(); ++row)
            paintHeaderItem(painter, *item(items[row]), headerItemRect(column, int(row)), items[row] == selected);
    }
    painter.restore();
}

void PlannerView::paintHeaderItem(QPainter& painter, const PlannerItem& shown, const QRect& rect, bool selected)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, shown.look.shape == PlannerItemShape::Rounded);
    QPainterPath shape;
    if (shown.look.shape == PlannerItemShape::Rounded)
        shape.addRoundedRect(rect, kRoundedRadius, kRoundedRadius);
    else
        shape.addRect(rect);
    painter.fillPath(shape, shown.look.fillTo);
    painter.setClipPath(shape);
    if (shown.completion >= 0) {
        // A width of 150 at 40 percent gives 60 pixels, painted over the lowest four rows. Values
        // above 100 count as 100, and a negative one means no bar.
        const int done = rect.width() * std::clamp(shown.completion, 0, 100) / 100;
        painter.fillRect(QRect(rect.left(), rect.bottom() - 3, done, 4), shown.look.captionFrom.darker(130));
    }
    int left = rect.left() + 2;
    for (int icon : shown.icons) {
        if (left + kIconSize > rect.right())
            break;
        painter.drawPixmap(left, rect.top() + (rect.height() - kIconSize) / 2, iconPixmap(icon));
        left += kIconSize;
    }
    painter.setPen(Qt::black);
    const QRect text(left + 2, rect.top(), rect.right() - left - 2, rect.height() - 3);
    // drawText() knows no tags here, so the markup is resolved to plain text first; bold and
    // underline are lost on the way.
    const QString plain = QTextDocumentFragment::fromHtml(PlannerText::toHtml(shown.text)).toPlainText();
    painter.drawText(text, int((shown.headerAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                     painter.fontMetrics().elidedText(plain, Qt::ElideRight, text.width()));
    // The clip is lifted so that the outline keeps the full width of its pen.
    painter.setClipping(false);
    painter.setPen(selected ? QPen(palette().highlight().color(), 2) : QPen(QColor(0x70, 0x70, 0x70)));
    painter.drawPath(shape);
    painter.restore();
}

void PlannerView::paintTimeBar(QPainter& painter, const QPoint& scroll, const QSize& size) const
{
    const QPoint origin = gridOrigin();
    const bool timeLeft = m_geometry.axis() == PlannerAxis::TimeLeft;
    const QRect bar = timeLeft ? QRect(0, origin.y(), origin.x(), size.height() - origin.y())
                               : QRect(origin.x(), 0, size.width() - origin.x(), origin.y());
    if (bar.isEmpty())
        return;
    painter.save();
    painter.setClipRect(bar);
    painter.fillRect(bar, palette().button());
    const int scrolled = timeLeft ? scroll.y() : scroll.x();
    const int length = timeLeft ? bar.height() : bar.width();
    const int slotSize = m_geometry.slotSize();
    const int first = std::max(0, scrolled / slotSize);
    const int last = std::min(m_geometry.slotCount() - 1, (scrolled + length - 1) / slotSize);
    painter.setFont(paintFont());
    for (int slot = first; slot <= last; ++slot) {
        const QTime time = m_geometry.timeOfSlot(slot);
        // Negative for a first slot that is partly scrolled away: at 20 pixels a slot and scrolled
        // by 50, slot 2 starts at -10, and the clip hides the part before the bar.
        const int position = slot * slotSize - scrolled;
        painter.setPen(QColor(0x90, 0x90, 0x90));
        if (timeLeft) {
            // A full hour gets a line across the whole bar, the other slots half of one: with
            // slots of 30 minutes, 08:00 is long and 08:30 short. On this axis each slot has its
            // label.
            painter.drawLine(bar.left() + (time.minute() == 0 ? 0 : bar.width() / 2), bar.top() + position, bar.right(),
                             bar.top() + position);
            painter.setPen(palette().buttonText().color());
            painter.drawText(QRect(bar.left(), bar.top() + position, bar.width() - 4, slotSize),
                             Qt::AlignRight | Qt::AlignVCenter, time.toString(QStringLiteral("HH:mm")));
        } else {
            painter.drawLine(bar.left() + position, time.minute() == 0 ? bar.top() : bar.center().y(),
                             bar.left() + position, bar.bottom());
            // With the time on top, a slot can be narrower than its label, so just the full hours
            // get one, in a fixed width of 60 pixels that may reach over the slots after it.
            if (time.minute() == 0) {
                painter.setPen(palette().buttonText().color());
                painter.drawText(QRect(bar.left() + position + 2, bar.top(), 60, bar.height()),
                                 Qt::AlignLeft | Qt::AlignVCenter, time.toString(QStringLiteral("HH:mm")));
            }
        }
    }
    painter.restore();
}

} // namespace ui
