/*
 * Draws one prepared page as white paper on a grey desk and sizes the widget to it. The page
 * pointer is borrowed; setPage and setZoom resize and repaint, and scale() turns template units
 * into pixels for both the size and the painting.
 */
#include "platform/report/preview_page_view.h"

#include "platform/report/page_painter.h"

#include <QPainter>

namespace report {

PreviewPageView::PreviewPageView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(true);
    QPalette desktop = palette();
    desktop.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(desktop);
}

void PreviewPageView::setPage(const PreparedPage* page)
{
    m_page = page;
    // The outline belongs to the page before, so a highlight has to be set after this call.
    m_highlight = {};
    resize(sizeHint());
    update();
}

void PreviewPageView::setZoom(double zoom)
{
    m_zoom = qBound(0.1, zoom, 8.0);
    resize(sizeHint());
    update();
}

double PreviewPageView::scale() const
{
    return m_zoom * logicalDpiX() / 96.0;
}

QSize PreviewPageView::sizeHint() const
{
    if (!m_page)
        return QSize(2 * desk, 2 * desk);
    // 800 units at zoom 1.5 and 96 dpi give 1200 + 2 * 12 = 1224 pixels.
    return QSize(qRound(m_page->widthUnits() * scale()) + 2 * desk, qRound(m_page->heightUnits() * scale()) + 2 * desk);
}

void PreviewPageView::paintEvent(QPaintEvent*)
{
    if (!m_page)
        return;
    QPainter painter(this);
    const QRectF paper(desk, desk, m_page->widthUnits() * scale(), m_page->heightUnits() * scale());
    // Drawn before the paper, which leaves 3 pixels of shadow at the right and bottom.
    painter.fillRect(paper.translated(3, 3), QColor(70, 70, 70));
    painter.fillRect(paper, Qt::white);
    painter.translate(paper.topLeft());
    PagePainter::paint(painter, *m_page, scale());
    if (!m_highlight.isNull())
        PagePainter::highlight(painter, m_highlight, scale());
}

} // namespace report
