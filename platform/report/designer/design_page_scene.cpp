/*
 * Mirrors one page of the document as band and object items, and turns mouse gestures on them into
 * document commands. A refresh reads the template, keeps the band items while their count is
 * unchanged and the object items by name, then restores the selection. The other way round, a
 * gesture changes only the items until a commit compares them with the document and sends the
 * differences in one call. m_syncingSelection stops a selection shown on the canvas from being
 * written back. Scene coordinates start at the paper's corner, while objects are measured from
 * their band or from the printable corner.
 */
#include "platform/report/designer/design_page_scene.h"

#include "platform/report/designer/design_band_item.h"
#include "platform/report/designer/design_document.h"
#include "platform/report/designer/design_object_item.h"
#include "platform/report/prepared_page.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

#include <cmath>

namespace report {

namespace {

constexpr double kSceneMargin = 40;
constexpr double kCm = DesignDocument::unitsPerCentimetre;

} // namespace

DesignPageScene::DesignPageScene(DesignDocument& document, int page, QObject* parent)
    : QGraphicsScene(parent),
      m_document(document),
      m_page(page)
{
    // Without pen or size it draws nothing. It is a coordinate frame for objects placed on the
    // page itself, and takes no mouse buttons so that presses are not caught by it.
    m_pageArea = new QGraphicsRectItem();
    m_pageArea->setPen(Qt::NoPen);
    m_pageArea->setAcceptedMouseButtons(Qt::NoButton);
    addItem(m_pageArea);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignPageScene::selectionToDocument);
    refresh();
}

// Items going with the scene leave the document's selection alone.
DesignPageScene::~DesignPageScene()
{
    m_syncingSelection = true;
    // The base destructor destroys the remaining items after this class's members are gone, so a
    // late selectionChanged must no longer reach selectionToDocument.
    disconnect(this, &QGraphicsScene::selectionChanged, this, &DesignPageScene::selectionToDocument);
}

QSizeF DesignPageScene::paperSize() const
{
    const ReportPage& page = m_document.reportTemplate().pages.at(size_t(m_page));
    QSizeF size(page.paperWidth * PreparedPage::unitsPerMillimetre,
                page.paperHeight * PreparedPage::unitsPerMillimetre);
    // Band tops count from the printable corner, so the top margin is added to get the lowest
    // band's end on the paper.
    double bottom = 0;
    for (const ReportBand& band : page.bands)
        bottom = qMax(bottom, printableOrigin().y() + band.top + band.height);
    // A taller page when asked for, or when the bands reach below the paper.
    if (page.largeDesignHeight)
        size.setHeight(size.height() * 5);
    // For example, paper 1000 units high with bands ending at 1100 and a bottom margin of 40 is
    // shown 1140 high.
    size.setHeight(qMax(size.height(), bottom + page.bottomMargin * PreparedPage::unitsPerMillimetre));
    return size;
}

QPointF DesignPageScene::printableOrigin() const
{
    const ReportPage& page = m_document.reportTemplate().pages.at(size_t(m_page));
    return {page.leftMargin * PreparedPage::unitsPerMillimetre, page.topMargin * PreparedPage::unitsPerMillimetre};
}

DesignBandItem* DesignPageScene::bandItem(int index) const
{
    return index >= 0 && index < int(m_bands.size()) ? m_bands[size_t(index)] : nullptr;
}

void DesignPageScene::refresh()
{
    // The page may have left the document since the scene was made; the items then stay as they
    // are.
    if (m_page >= int(m_document.reportTemplate().pages.size()))
        return;
    const QSizeF paper = paperSize();
    // The paper's corner stays at (0, 0) and the margin lies around it: paper of 800 by 1100 gives
    // a scene rectangle from (-40, -40), 880 by 1180.
    setSceneRect(
        QRectF(-kSceneMargin, -kSceneMargin, paper.width() + 2 * kSceneMargin, paper.height() + 2 * kSceneMargin));
    m_pageArea->setPos(printableOrigin());
    // Items made again are selected again below; the document's selection stays.
    m_syncingSelection = true;
    refreshBands();
    refreshObjects();
    m_syncingSelection = false;
    // This comes after the guarded part because showSelection clears m_syncingSelection itself
    // when it ends.
    showSelection(m_document.selection());
    update();
}

void DesignPageScene::refreshBands()
{
    // Bands are matched by index alone. While the count stays the same, the items are kept and
    // take the data of whichever band now has their index.
    const ReportPage& page = m_document.reportTemplate().pages[size_t(m_page)];
    const double width =
        paperSize().width() - printableOrigin().x() - page.rightMargin * PreparedPage::unitsPerMillimetre;
    if (m_bands.size() != page.bands.size()) {
        // Their objects go with them and are made again below.
        for (DesignBandItem* band : m_bands) {
            // Deleting a band deletes its children too, so their names leave m_objects first;
            // otherwise the hash would keep dangling pointers. Objects on m_pageArea are not
            // touched.
            for (QGraphicsItem* child : band->childItems())
                if (child->type() == DesignObjectItem::Type)
                    m_objects.remove(static_cast<DesignObjectItem*>(child)->name());
            delete band;
        }
        m_bands.clear();
        for (size_t index = 0; index < page.bands.size(); ++index) {
            m_bands.push_back(new DesignBandItem(int(index), width));
            addItem(m_bands.back());
        }
    }
    for (size_t index = 0; index < page.bands.size(); ++index) {
        m_bands[index]->setBand(page.bands[index], width);
        m_bands[index]->setPos(printableOrigin() + QPointF(0, page.bands[index].top));
    }
}

// Walks the page's own objects and then each band's, reusing items by name, and finally deletes
// items whose name did not come up. Bands must be refreshed first, since m_bands is indexed by the
// template's band numbers.
void DesignPageScene::refreshObjects()
{
    const ReportPage& page = m_document.reportTemplate().pages[size_t(m_page)];
    QSet<QString> present;
    qreal z = 0;
    const auto place = [&](QGraphicsItem* parent, const QString& name) {
        present.insert(name);
        DesignObjectItem* item = m_objects.value(name);
        if (!item) {
            item = new DesignObjectItem(name, parent);
            m_objects.insert(name, item);
        } else if (item->parentItem() != parent) {
            // An object that changed band keeps its item, and with it any pointer held to that
            // item.
            item->setParentItem(parent);
        }
        // The counter rises in document order, so among the children of one parent a later object
        // lies above an earlier one, and elements kept as XML lie above the known objects.
        item->setZValue(++z);
        return item;
    };
    // Index -1 stands for the page itself, whose objects hang on m_pageArea.
    for (int b = -1; b < int(page.bands.size()); ++b) {
        QGraphicsItem* parent = b < 0 ? static_cast<QGraphicsItem*>(m_pageArea) : m_bands[size_t(b)];
        const auto& objects = b < 0 ? page.objects : page.bands[size_t(b)].objects;
        const auto& opaque = b < 0 ? page.opaque : page.bands[size_t(b)].opaque;
        for (const ReportObject& object : objects)
            place(parent, object.name)->setObject(object);
        for (const OpaqueElement& element : opaque.elements)
            if (!element.name.isEmpty() && b >= 0) // the page's own unknown children are not objects
                place(parent, element.name)->setOpaque(element);
    }
    // erase gives the next valid iterator, so the loop steps forward by hand only when the entry
    // stays.
    for (auto it = m_objects.begin(); it != m_objects.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_objects.erase(it);
    }
}

void DesignPageScene::showSelection(const QStringList& names)
{
    // setSelected emits selectionChanged at once, for each item that changes. Without the flag,
    // half-applied selections would go back to the document.
    m_syncingSelection = true;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
        it.value()->setSelected(names.contains(it.key()));
    m_syncingSelection = false;
}

void DesignPageScene::selectionToDocument()
{
    if (m_syncingSelection)
        return;
    QStringList names;
    // Other kinds of item may be selected as well; only objects have a name the document can
    // select.
    for (QGraphicsItem* item : selectedItems())
        if (item->type() == DesignObjectItem::Type)
            names << static_cast<DesignObjectItem*>(item)->name();
    m_document.setSelection(names);
}

void DesignPageScene::setGrid(double size, bool snap)
{
    m_snap.gridSize = size;
    m_snap.snapToGrid = snap;
    // The grid is painted from m_snap in drawBackground, so a change shows only after a repaint.
    update();
}

void DesignPageScene::addGuide(Qt::Orientation orientation, double position)
{
    (orientation == Qt::Vertical ? m_snap.verticalGuides : m_snap.horizontalGuides).append(position);
    update();
}

void DesignPageScene::clearGuides()
{
    m_snap.verticalGuides.clear();
    m_snap.horizontalGuides.clear();
    update();
}

void DesignPageScene::setGuidesVisible(bool visible)
{
    // Hides the lines only; the guide positions stay in m_snap.
    m_guidesVisible = visible;
    update();
}

// Sizes are in template units. A line has height 0, which finishInsert lets through, and a kind
// without a case gets 2 by 1 cm.
QSizeF DesignPageScene::defaultSize(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::Memo:
    case ObjectKind::SystemMemo: return {2.5 * kCm, 0.5 * kCm};
    case ObjectKind::Picture:
    case ObjectKind::Shape: return {2 * kCm, 2 * kCm};
    case ObjectKind::Line: return {2.5 * kCm, 0};
    case ObjectKind::CheckBox: return {0.5 * kCm, 0.5 * kCm};
    case ObjectKind::RichText: return {5 * kCm, 2 * kCm};
    case ObjectKind::CrossTab: return {8 * kCm, 3 * kCm};
    case ObjectKind::Chart:
    case ObjectKind::CubeGrid:
    case ObjectKind::CubeChart: return {8 * kCm, 5 * kCm};
    case ObjectKind::Barcode: return {4 * kCm, 1.5 * kCm};
    }
    return {2 * kCm, kCm};
}

// An object whose top-left corner lands on another band goes to that band.
void DesignPageScene::commitGeometry(const QString& text)
{
    m_dragging = false;
    std::vector<DesignDocument::Placement> changes;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it) {
        const auto location = m_document.find(it.key());
        if (!location || m_document.rectOf(*location) == it.value()->bandRect())
            continue;
        DesignDocument::Placement placement{it.key(), location->container, it.value()->bandRect()};
        const int band = location->container.band < 0 ? -1 : bandAt(it.value()->scenePos());
        if (band >= 0 && band != location->container.band) {
            placement.container.band = band;
            // Only the corner is converted; the size stays. With band 0 at top 0 and band 1 at top
            // 25, an object dragged to y = 30 on band 0 lands at y = 5 on band 1.
            placement.rect.moveTopLeft(m_bands[size_t(band)]->mapFromScene(it.value()->scenePos()));
        }
        changes.push_back(placement);
    }
    if (!changes.empty())
        m_document.placeObjects(changes, text);
}

void DesignPageScene::commitResize(const QString& name)
{
    const auto location = m_document.find(name);
    DesignObjectItem* resized = m_objects.value(name);
    if (!location || !resized) {
        commitGeometry(tr("Redimensionner"));
        return;
    }
    // The document still holds the rectangle from before the resize, while the item holds the new
    // one; their ratio scales the group.
    const QRectF from = m_document.rectOf(*location);
    const QRectF to = resized->bandRect();
    // A line can have no width or no height, so an empty side keeps scale 1 instead of dividing by
    // zero.
    const double scaleX = from.width() > 0 ? to.width() / from.width() : 1;
    const double scaleY = from.height() > 0 ? to.height() / from.height() : 1;
    for (const QString& member : m_document.withGroups({name})) {
        const auto place = m_document.find(member);
        DesignObjectItem* item = m_objects.value(member);
        // Positions are relative to the container, so a member on another band cannot be scaled
        // from the same origin and stays as it is.
        if (member == name || !item || !place || !(place->container == location->container))
            continue;
        const QRectF old = m_document.rectOf(*place);
        // Distances from the resized object's corner scale with the sizes. If it stays at left 10
        // and grows from 20 to 40 wide, a member at left 40, width 10, goes to 10 + 30 * 2 = 70,
        // width 20.
        item->setBandRect(QRectF(to.left() + (old.left() - from.left()) * scaleX,
                                 to.top() + (old.top() - from.top()) * scaleY, old.width() * scaleX,
                                 old.height() * scaleY));
    }
    // The members were changed on the canvas only; this one call finds them all and commits them
    // together.
    commitGeometry(tr("Redimensionner"));
}

void DesignPageScene::commitBandHeight(int band, double height)
{
    m_document.setBandHeight(m_page, band, height);
}

int DesignPageScene::bandAt(QPointF scenePosition) const
{
    // Both ends of a band count as inside, so a point on the edge shared by two bands goes to the
    // one with the higher index, as the search runs backwards. There is no limit on the right;
    // left of the bands gives -1.
    for (int index = int(m_bands.size()) - 1; index >= 0; --index) {
        const QPointF at = m_bands[size_t(index)]->mapFromScene(scenePosition);
        if (at.y() >= 0 && at.y() <= m_bands[size_t(index)]->height() && at.x() >= 0)
            return index;
    }
    return -1;
}

void DesignPageScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A press outside the bands falls through to normal handling and leaves the tool armed.
    if (m_tool && event->button() == Qt::LeftButton) {
        m_insertBand = bandAt(event->scenePos());
        if (m_insertBand >= 0) {
            m_insertStart = m_bands[size_t(m_insertBand)]->mapFromScene(event->scenePos());
            m_insertFrame = addRect(QRectF(event->scenePos(), QSizeF()), QPen(Qt::DashLine));
            event->accept();
            return;
        }
    }
    QGraphicsScene::mousePressEvent(event);
}

void DesignPageScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_insertFrame) {
        m_insertFrame->setRect(QRectF(m_insertFrame->rect().topLeft(), event->scenePos()).normalized());
        return;
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void DesignPageScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_insertFrame) {
        finishInsert(event->scenePos());
        return;
    }
    // The items get the release first. If one commits there, commitGeometry has already cleared
    // m_dragging, and the move below is not committed a second time.
    QGraphicsScene::mouseReleaseEvent(event);
    if (m_dragging)
        commitGeometry(tr("Déplacer"));
}

void DesignPageScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // items() lists the topmost first, so the uppermost object under the pointer wins, and bands
    // are passed over.
    for (QGraphicsItem* item : items(event->scenePos()))
        if (item->type() == DesignObjectItem::Type) {
            emit objectDoubleClicked(static_cast<DesignObjectItem*>(item)->name());
            return;
        }
    QGraphicsScene::mouseDoubleClickEvent(event);
}

// A click gives the kind's default size; a drawn rectangle its own.
void DesignPageScene::finishInsert(QPointF scenePosition)
{
    // A null frame also tells the move and release handlers that drawing is over.
    delete m_insertFrame;
    m_insertFrame = nullptr;
    const ObjectKind kind = *m_tool;
    const QPointF end = m_bands[size_t(m_insertBand)]->mapFromScene(scenePosition);
    QRectF rect = QRectF(m_insertStart, end).normalized();
    const QPointF topLeft(m_snap.snapToGridValue(rect.left()), m_snap.snapToGridValue(rect.top()));
    // Both sides must be under 3 units to count as a click. From (12, 10) to (14, 11) gives the
    // default size, while a flat 50 by 2 rectangle is kept as drawn.
    if (rect.width() < 3 && rect.height() < 3)
        rect = QRectF(topLeft, defaultSize(kind));
    else
        rect = QRectF(topLeft, QPointF(m_snap.snapToGridValue(rect.right()), m_snap.snapToGridValue(rect.bottom())));
    ReportObject object;
    object.kind = kind;
    object.left = rect.left();
    object.top = rect.top();
    object.width = rect.width();
    // Only a line may be flat; other kinds are at least one unit high.
    object.height = kind == ObjectKind::Line ? rect.height() : qMax(1.0, rect.height());
    if (kind == ObjectKind::Line)
        object.frame.sides = ReportFrame::All;
    m_tool.reset();
    const QString name = m_document.insertObject(DesignContainer{m_page, m_insertBand}, object);
    m_document.setSelection({name});
    emit insertFinished();
}

void DesignPageScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(128, 128, 128));
    const QSizeF paper = paperSize();
    const QRectF paperRect(QPointF(0, 0), paper);
    painter->fillRect(paperRect, Qt::white);
    const ReportPage& page = m_document.reportTemplate().pages[size_t(m_page)];
    const QRectF printable(printableOrigin(),
                           QPointF(paper.width() - page.rightMargin * PreparedPage::unitsPerMillimetre,
                                   paper.height() - page.bottomMargin * PreparedPage::unitsPerMillimetre));
    painter->setPen(QPen(QColor(200, 200, 200), 0, Qt::DashLine));
    painter->drawRect(printable);
    // The grid, when its points stay apart on screen.
    const double scale = views().isEmpty() ? 1 : views().front()->transform().m11();
    // At grid 10 and zoom 0.4 the points would be 4 pixels apart, so none are drawn. This also
    // turns away a grid size of 0, which would divide by zero and never end the loops below.
    if (m_snap.gridSize * scale < 5)
        return;
    QList<QPointF> points;
    const QRectF visible = printable.intersected(rect);
    const double step = m_snap.gridSize;
    // Starts at the first grid point inside the exposed area, counted from the printable corner:
    // with that corner at 40, the area from 57 and step 10, x begins at 40 + 2 * 10 = 60.
    for (double x = printable.left() + std::ceil((visible.left() - printable.left()) / step) * step;
         x <= visible.right(); x += step)
        for (double y = printable.top() + std::ceil((visible.top() - printable.top()) / step) * step;
             y <= visible.bottom(); y += step)
            points.append(QPointF(x, y));
    painter->setPen(QPen(QColor(170, 170, 170), 0));
    painter->drawPoints(points.constData(), int(points.size()));
}

void DesignPageScene::drawForeground(QPainter* painter, const QRectF& rect)
{
    if (!m_guidesVisible)
        return;
    // Pen width 0 is cosmetic: one pixel at any zoom.
    painter->setPen(QPen(QColor(0, 160, 255), 0));
    for (double x : m_snap.verticalGuides)
        painter->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    for (double y : m_snap.horizontalGuides)
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
}

} // namespace report
