/*
 * Draws one band and lets the user drag its lower edge. In the item's coordinates the band's area
 * starts at y = 0 and its caption lies above, at negative y. setBand() copies what is shown, and a
 * drag changes the item's own height alone; the release hands the final height to the page scene,
 * so a whole drag ends in one commit.
 */
#include "platform/report/designer/design_band_item.h"

#include "platform/report/designer/design_page_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

namespace report {

DesignBandItem::DesignBandItem(int index, double width, QGraphicsItem* parent)
    : QGraphicsItem(parent),
      m_index(index),
      m_width(width)
{
    // Without this Qt sends no hover events and the cursor would not change over the edge.
    setAcceptHoverEvents(true);
    // Siblings left at the default level 0 are drawn over the band and receive clicks before it.
    setZValue(-1);
}

// A dataset name takes precedence over a condition; a band with neither shows its bare name.
QString DesignBandItem::captionOf(const ReportBand& band)
{
    if (!band.dataSetName.isEmpty())
        return QStringLiteral("%1: %2").arg(band.name, band.dataSetName);
    if (!band.condition.isEmpty())
        return QStringLiteral("%1: %2").arg(band.name, band.condition);
    return band.name;
}

void DesignBandItem::setBand(const ReportBand& band, double width)
{
    // Qt must be told before the width and height change, because boundingRect() is computed from
    // them; otherwise the scene keeps a stale index and leaves traces.
    prepareGeometryChange();
    m_width = width;
    m_height = band.height;
    m_caption = captionOf(band);
    update();
}

QRectF DesignBandItem::boundingRect() const
{
    // A band 100 high spans from -16 to 103: the three units below the edge let it be grabbed from
    // just beneath.
    return QRectF(0, -captionHeight, m_width, m_height + captionHeight + 3);
}

void DesignBandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF caption(0, -captionHeight, m_width, captionHeight);
    painter->fillRect(caption, QColor(220, 228, 240));
    painter->setPen(QColor(40, 40, 90));
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    // A pen of width 0 stays one pixel wide at any zoom.
    painter->setPen(QPen(QColor(150, 160, 190), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(0, 0, m_width, m_height));
}

bool DesignBandItem::isOnLowerEdge(QPointF position) const
{
    // The tolerance is three pixels on screen, turned into scene units by the first view's zoom:
    // at zoom 2 it is 1.5 units. Without a view the scale is 1, and the lower bound prevents a
    // division by zero.
    const double scale = scene() && !scene()->views().isEmpty() ? scene()->views().front()->transform().m11() : 1;
    return qAbs(position.y() - m_height) <= 3 / qMax(0.01, scale) && position.x() >= 0 && position.x() <= m_width;
}

void DesignBandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(isOnLowerEdge(event->pos()) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

// Away from its lower edge a press is left to the canvas (a rubber band).
void DesignBandItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isOnLowerEdge(event->pos())) {
        event->ignore();
        return;
    }
    // Accepting the press makes this item receive the moves and the release that follow.
    m_resizing = true;
    event->accept();
}

void DesignBandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_resizing)
        return;
    prepareGeometryChange();
    // Dragged above its top, the band stops at height 0; the height is then snapped to the grid
    // when the scene is a designer page.
    m_height = qMax(0.0, event->pos().y());
    if (auto* page = dynamic_cast<DesignPageScene*>(scene()))
        m_height = qMax(0.0, page->snapRules().snapToGridValue(m_height));
    update();
}

void DesignBandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_resizing)
        return;
    // The height sent is the one left by the last move, already snapped.
    m_resizing = false;
    if (auto* page = dynamic_cast<DesignPageScene*>(scene()))
        page->commitBandHeight(m_index, m_height);
}

} // namespace report
