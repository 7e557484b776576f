/*
 * Paints a fixed-size progress ring; each setter stores a bounded value and schedules a repaint.
 */
#include "modules/web/UCircularProgress.h"

#include <QPainter>

TCircularProgress::TCircularProgress(QWidget* parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void TCircularProgress::setMaximum(int maximum)
{
    // At least 1, because paintEvent() divides by it.
    m_maximum = qMax(1, maximum);
    update();
}

void TCircularProgress::setValue(int value)
{
    m_value = qBound(0, value, m_maximum);
    update();
}

void TCircularProgress::reset()
{
    m_value = 0;
    update();
}

void TCircularProgress::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 3-pixel pen, which straddles the outline and would otherwise
    // be clipped.
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    painter.setPen(QPen(palette().color(QPalette::Mid), 3));
    painter.drawEllipse(ring);
    if (!isEnabled() || m_value == 0)
        return;
    // A negative span runs clockwise: 25 of 100 gives -1440 sixteenths, a quarter turn.
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    // Qt counts angles in sixteenths of a degree, from three o'clock; the arc starts at noon.
    painter.drawArc(ring, 90 * 16, -int(360.0 * 16 * m_value / m_maximum));
}
