/*
 * Draws one report object on the designer's canvas and turns the mouse into moves and resizes of
 * it. A known object is first turned into a prepared item, which paint hands to the page painter;
 * an element of unknown kind is drawn as a hatched box with its name. A press decides what
 * follows: on a handle of a selected item it starts a resize, elsewhere a move that the base class
 * carries out and itemChange snaps. A resize alters only the item's own rectangle until the
 * release, when the scene is told to commit it.
 */
#include "platform/report/designer/design_object_item.h"

#include "platform/report/designer/design_page_scene.h"
#include "platform/report/page_painter.h"
#include "platform/report/report_pictures.h"
#include "platform/richtext/conversions.h"

#include <QCursor>
#include <QFile>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPaintDevice>
#include <QPainter>

namespace report {

namespace {

constexpr double kHandleSize = 6; // screen pixels

} // namespace

DesignObjectItem::DesignObjectItem(const QString& name, QGraphicsItem* parent) : QGraphicsItem(parent), m_name(name)
{
    // Without ItemSendsGeometryChanges, itemChange would not hear of position changes and moves
    // would not snap.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    // A drag moves the drawn object instead of laying its text out again.
    setCacheMode(DeviceCoordinateCache);
}

static QString placeholderText(const ReportObject& object)
{
    switch (object.kind) {
    case ObjectKind::CrossTab:
        // Both lists go in through one arg call, so a "%2" inside a row field's name is not taken
        // for a place marker.
        return QStringLiteral("Tableau croisé\n%1 × %2")
            .arg(object.crossTab.rowFields.join(QStringLiteral(", ")),
                 object.crossTab.columnFields.join(QStringLiteral(", ")));
    case ObjectKind::Chart: return QStringLiteral("Graphique\n%1").arg(object.chart.title);
    case ObjectKind::CubeGrid: return QStringLiteral("Grille du cube\n%1").arg(ReportPictures::sourceOf(object));
    case ObjectKind::CubeChart: return QStringLiteral("Graphique du cube\n%1").arg(ReportPictures::sourceOf(object));
    default:
        // The first six characters of the type are left out, so a type of ten characters shows its
        // last four. The expression wins over the fixed text when both are set.
        return QStringLiteral("Code-barres %1\n%2")
            .arg(object.barcode.barType.mid(6),
                 object.barcode.expression.isEmpty() ? object.text : object.barcode.expression);
    }
}

// The rectangle starts at (0, 0) because the item's position already carries the object's left and
// top.
PreparedItem DesignObjectItem::preparedItem(const ReportObject& object)
{
    PreparedItem item = PreparedItem::styledLike(object, QRectF(0, 0, object.width, object.height));
    item.checked = object.checked;
    switch (object.kind) {
    case ObjectKind::Memo:
    case ObjectKind::SystemMemo:
        item.kind = PreparedItem::Kind::Text;
        item.text = object.text; // expressions as written
        break;
    case ObjectKind::RichText:
        item.kind = PreparedItem::Kind::RichText;
        item.text = richtext::toHtml(object.text);
        break;
    case ObjectKind::Picture:
        item.kind = PreparedItem::Kind::Picture;
        item.picture = object.pictureData;
        // Embedded data wins over the file name. A file that cannot be opened leaves the picture
        // empty, with no error raised.
        if (item.picture.isEmpty() && !object.fileName.isEmpty()) {
            QFile file(object.fileName);
            if (file.open(QIODevice::ReadOnly))
                item.picture = file.readAll();
        }
        break;
    case ObjectKind::Line: item.kind = PreparedItem::Kind::Line; break;
    case ObjectKind::Shape: item.kind = PreparedItem::Kind::Shape; break;
    case ObjectKind::CheckBox: item.kind = PreparedItem::Kind::CheckBox; break;
    case ObjectKind::CrossTab:
    case ObjectKind::Chart:
    case ObjectKind::CubeGrid:
    case ObjectKind::CubeChart:
    case ObjectKind::Barcode:
        // Their content depends on the data: the canvas shows what they are and what they read.
        item.kind = PreparedItem::Kind::Text;
        item.text = placeholderText(object);
        item.horizontalAlign = HorizontalAlign::Center;
        item.verticalAlign = VerticalAlign::Center;
        item.frame.sides = ReportFrame::All;
        item.frame.width = 1;
        item.fill = object.fill.isValid() ? object.fill : QColor(245, 245, 235);
        break;
    }
    return item;
}

void DesignObjectItem::setObject(const ReportObject& object)
{
    // Must come before m_size changes: boundingRect is computed from it, and the scene has to drop
    // the old bounds first.
    prepareGeometryChange();
    // An empty kind is what sends paint back to the prepared item, if this item showed an unknown
    // element before.
    m_opaqueKind.clear();
    m_prepared = preparedItem(object);
    m_size = QSizeF(object.width, object.height);
    setPos(object.left, object.top);
    update();
}

void DesignObjectItem::setOpaque(const OpaqueElement& element)
{
    prepareGeometryChange();
    m_opaqueKind = element.element;
    m_size = QSizeF(element.width, element.height);
    setPos(element.left, element.top);
    update();
}

void DesignObjectItem::setBandRect(const QRectF& rect)
{
    prepareGeometryChange();
    m_size = rect.size();
    // The prepared item holds a rectangle of its own, which has to follow m_size or the content
    // would keep its former size during a resize.
    m_prepared.rect = QRectF(QPointF(0, 0), rect.size());
    setPos(rect.topLeft());
}

// Scale of the scene's first view, or 1 when there is none. The floor of 0.01 keeps the callers'
// divisions by it finite.
double DesignObjectItem::viewScale() const
{
    if (!scene() || scene()->views().isEmpty())
        return 1;
    return qMax(0.01, scene()->views().front()->transform().m11());
}

DesignPageScene* DesignObjectItem::pageScene() const
{
    return dynamic_cast<DesignPageScene*>(scene());
}

QRectF DesignObjectItem::boundingRect() const
{
    // Handles are centred on the edges and so stick out by half their side. At scale 2 the margin
    // is 3 units and a handle sticks out 1.5.
    const double margin = kHandleSize / viewScale();
    return QRectF(QPointF(0, 0), m_size).normalized().adjusted(-margin, -margin, margin, margin);
}

QRectF DesignObjectItem::handleRect(int handle, double scale) const
{
    const double side = kHandleSize / scale;
    const double w = m_size.width();
    const double h = m_size.height();
    // Clockwise from the top left corner, in the order of the handle values; the cursor shapes in
    // hoverMoveEvent rely on the same order. NoHandle must not be passed here.
    const QPointF centres[] = {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
    return QRectF(centres[handle] - QPointF(side / 2, side / 2), QSizeF(side, side));
}

int DesignObjectItem::handleAt(QPointF position) const
{
    if (!isSelected())
        return NoHandle;
    const double scale = viewScale();
    // On a very small object the handles overlap and the first match wins, starting with the top
    // left one. One unit more on each side makes them easier to hit.
    for (int handle = TopLeft; handle <= Left; ++handle)
        if (handleRect(handle, scale).adjusted(-1, -1, 1, 1).contains(position))
            return handle;
    return NoHandle;
}

void DesignObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF rect(QPointF(0, 0), m_size);
    if (!m_opaqueKind.isEmpty()) {
        // A pen of width 0 is cosmetic: it stays one pixel wide at any zoom.
        painter->setPen(QPen(QColor(90, 90, 90), 0));
        painter->setBrush(QBrush(QColor(150, 150, 150), Qt::BDiagPattern));
        painter->drawRect(rect);
        painter->setPen(QColor(60, 60, 60));
        painter->drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, m_opaqueKind);
    } else {
        const double dpi = painter->device() ? painter->device()->logicalDpiY() : 96;
        PagePainter::paintItem(*painter, m_prepared, dpi);
        // Where nothing prints, a faint outline still shows the object.
        QPen outline(QColor(160, 160, 160), 0, Qt::DotLine);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
    }
    if (!isSelected())
        return;
    const double scale = viewScale();
    painter->setPen(QPen(QColor(0, 0, 128), 0));
    painter->setBrush(QColor(0, 0, 128));
    for (int handle = TopLeft; handle <= Left; ++handle)
        painter->drawRect(handleRect(handle, scale));
}

QVariant DesignObjectItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Only a drag snaps; positions set from the template pass through unchanged. The value is
    // relative to the parent, so the parent's scene position goes along as the origin, and the
    // returned point replaces the proposed one.
    if (change == ItemPositionChange && pageScene() && pageScene()->isDragging()) {
        const QPointF origin = parentItem() ? parentItem()->scenePos() : QPointF();
        return pageScene()->snapRules().snap(value.toPointF(), m_size, origin);
    }
    return QGraphicsItem::itemChange(change, value);
}

void DesignObjectItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    const int handle = handleAt(event->pos());
    static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                             Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                             Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    setCursor(handle == NoHandle ? Qt::SizeAllCursor : shapes[handle]);
    QGraphicsItem::hoverMoveEvent(event);
}

void DesignObjectItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Returns before the base class, which would start a move and apply its own selection rules.
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
        setSelected(!isSelected());
        event->accept();
        return;
    }
    m_resizing = event->button() == Qt::LeftButton ? handleAt(event->pos()) : NoHandle;
    if (m_resizing != NoHandle) {
        // Every move event computes from this starting rectangle, so snapping does not add up from
        // one event to the next.
        m_resizeStart = bandRect();
        event->accept();
        return;
    }
    if (pageScene())
        pageScene()->setDragging(true);
    QGraphicsItem::mousePressEvent(event);
}

void DesignObjectItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_resizing == NoHandle) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    // Parent coordinates, because the item itself shifts under the mouse when its left or top edge
    // is dragged.
    const QPointF at = mapToParent(event->pos());
    const SnapRules rules = pageScene() ? pageScene()->snapRules() : SnapRules{};
    const double x = rules.snapToGridValue(at.x());
    const double y = rules.snapToGridValue(at.y());
    QRectF rect = m_resizeStart;
    // A corner passes two of these four tests and moves two edges. An edge stops at the opposite
    // one: with left 10 and right 50, dragging the left to 70 gives left 50 and width 0, never a
    // negative width.
    if (m_resizing == TopLeft || m_resizing == Left || m_resizing == BottomLeft)
        rect.setLeft(qMin(x, rect.right()));
    if (m_resizing == TopRight || m_resizing == Right || m_resizing == BottomRight)
        rect.setRight(qMax(x, rect.left()));
    if (m_resizing == TopLeft || m_resizing == Top || m_resizing == TopRight)
        rect.setTop(qMin(y, rect.bottom()));
    if (m_resizing == BottomLeft || m_resizing == Bottom || m_resizing == BottomRight)
        rect.setBottom(qMax(y, rect.top()));
    setBandRect(rect);
}

void DesignObjectItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // Tested before Shift, so a resize that ends with Shift held is still committed.
    if (m_resizing != NoHandle) {
        m_resizing = NoHandle;
        if (pageScene())
            pageScene()->commitResize(m_name);
        return;
    }
    // The release of a Shift+click would otherwise select this item alone.
    if (event->modifiers() & Qt::ShiftModifier)
        return;
    QGraphicsItem::mouseReleaseEvent(event);
}

} // namespace report
