/*
 * Paints a gradient strip with a window's icon and caption, and keeps its visibility in step with
 * the maximised state of the frame around that window. The constructor puts an event filter on the
 * window, and watchFrame puts one on the frame; a reparenting, resize, show or state change then
 * reaches eventFilter, which calls followWindowState. What gets painted is the copy takeFromWindow
 * made, so until that has run there is only the gradient to see.
 */
#include "admintool/shell/mdi_header_band.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>

namespace wyn {

namespace {

constexpr int kBandHeight = 26;
constexpr int kIconSize = 16;
constexpr int kMargin = 5;

} // namespace

MdiHeaderBand::MdiHeaderBand(QWidget* window) : QWidget(window), m_window(window)
{
    setObjectName(QStringLiteral("MdiHeaderBand"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_window->installEventFilter(this);
    watchFrame();
    hide();
}

void MdiHeaderBand::takeFromWindow()
{
    // The icon doubles as the mark that the copy was made: while no icon was found, a later call
    // tries again and refreshes the caption too.
    if (!m_icon.isNull())
        return;
    const QWidget* source = frame() ? frame() : m_window;
    m_icon = source->windowIcon();
    if (m_icon.isNull())
        m_icon = m_window->windowIcon();
    m_caption = source->windowTitle().isEmpty() ? m_window->windowTitle() : source->windowTitle();
    update();
}

bool MdiHeaderBand::isWindowMaximised() const
{
    const QWidget* owner = frame();
    return owner && owner->isMaximized();
}

void MdiHeaderBand::followWindowState()
{
    setVisible(isWindowMaximised());
}

QSize MdiHeaderBand::sizeHint() const
{
    // Three margins: before the icon, between icon and text, and after the text. A caption 100
    // pixels wide asks for 100 + 16 + 15 = 131.
    return {fontMetrics().horizontalAdvance(m_caption) + kIconSize + 3 * kMargin, kBandHeight};
}

QWidget* MdiHeaderBand::frame() const
{
    for (QWidget* widget = m_window; widget; widget = widget->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(widget))
            return widget;
    return m_window->window();
}

void MdiHeaderBand::watchFrame()
{
    QWidget* current = frame();
    if (current == m_watchedFrame)
        return;
    // The window keeps its filter from the constructor even when it is its own frame; removing it
    // here would lose its later ParentChange events.
    if (m_watchedFrame && m_watchedFrame != m_window)
        m_watchedFrame->removeEventFilter(this);
    m_watchedFrame = current;
    if (m_watchedFrame && m_watchedFrame != m_window)
        m_watchedFrame->installEventFilter(this);
}

bool MdiHeaderBand::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // A new parent can mean a new frame, whose state changes would go unnoticed until the
        // filter moves to it.
        if (watched == m_window)
            watchFrame();
        followWindowState();
        break;
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WindowStateChange: followWindowState(); break;
    case QEvent::Destroy:
        if (watched == m_watchedFrame)
            m_watchedFrame = nullptr;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void MdiHeaderBand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().topRight());
    gradient.setColorAt(0, palette().color(QPalette::Highlight));
    gradient.setColorAt(1, palette().color(QPalette::Window));
    painter.fillRect(rect(), gradient);
    const int iconTop = (height() - kIconSize) / 2;
    if (!m_icon.isNull())
        m_icon.paint(&painter, QRect(kMargin, iconTop, kIconSize, kIconSize));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::HighlightedText));
    const QRect textArea = rect().adjusted(2 * kMargin + kIconSize, 0, -kMargin, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, m_caption);
}

void MdiHeaderBand::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget* owner = frame();
    if (!owner || event->button() != Qt::LeftButton)
        return;
    if (owner->isMaximized())
        owner->showNormal();
    else
        owner->showMaximized();
    // Hides the band right after a restore, without waiting for the filter to see the state
    // change.
    followWindowState();
}

} // namespace wyn
