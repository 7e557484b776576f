/*
 * Lays out, paints and handles the mouse for a bar of panels. Changes to the panels, the bar's
 * size, its look or its images lead to layoutParts, which measures the panels, has StatusBarLayout
 * work out the widths and stores the right edges in m_edges. partRect turns these edges into
 * rectangles, and painting, hit testing and the placing of hosted controls rely on it, so they
 * agree on where a part lies. In simple mode the panels stay as they are, but one text is painted
 * instead and the hosted controls are hidden.
 */
#include "admintool/shell/status_bar_pro.h"

#include "admintool/shell/object_images.h"
#include "admintool/shell/status_bar_layout.h"
#include "admintool/shell/status_panel_pro.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QToolTip>

namespace wyn {

namespace {

constexpr int kDefaultHeight = 19;
// Half the gap between parts and half the vertical border, as the hosted control keeps clear of them.
constexpr int kControlMarginX = 1;
constexpr int kControlMarginY = 1;

} // namespace

// The panel list gets a handler that leads to panelChanged, so a change made on a panel reaches
// the bar without the caller having to refresh it.
TStatusBarPro::TStatusBarPro(QWidget* parent)
    : QWidget(parent),
      m_panels([this](TStatusPanelPro* panel, bool movesEdges) { panelChanged(panel, movesEdges); })
{
    setObjectName(QStringLiteral("sb"));
    // Created before the look is set: a font or palette change can run changeEvent and with it
    // layoutParts at once, and that uses the grip.
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(StatusBarLayout::kSizeGripWidth, kDefaultHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setFont(QToolTip::font());
    // Makes move events arrive without a pressed button.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kDefaultHeight);
    layoutParts();
}

TStatusBarPro::~TStatusBarPro()
{
    // The panel list is a member and is destroyed after this body. Without its handler it can no
    // longer call back into a bar that is already being taken down.
    m_panels.setChangeHandler({});
}

QSize TStatusBarPro::sizeHint() const
{
    return {200, kDefaultHeight};
}

void TStatusBarPro::setSimplePanel(bool on)
{
    if (on == m_simplePanel)
        return;
    m_simplePanel = on;
    // The edges do not depend on the mode, so no new layout is needed; only the hosted controls
    // have to be hidden or shown again.
    placeControls();
    update();
}

void TStatusBarPro::setSimpleText(const QString& text)
{
    m_simpleText = text;
    update();
}

void TStatusBarPro::setSizeGrip(bool on)
{
    m_sizeGrip = on;
    layoutParts();
}

void TStatusBarPro::setAutoHintPanelIndex(int index)
{
    // An index outside the list is ignored and the old one kept. Panels have to be added before
    // one of them can be chosen.
    if (index >= 0 && index < m_panels.Count())
        m_autoHintPanelIndex = index;
}

void TStatusBarPro::setImages(const ObjectImages* images)
{
    // Only the pointer is kept, and both layout and painting read through it, so the images must
    // outlive their use here. Null means that no panel shows an image.
    m_images = images;
    layoutParts();
}

bool TStatusBarPro::sizeGripShown() const
{
    const QWidget* form = window();
    // A bar that is its own window has no form to resize.
    if (!m_sizeGrip || form == this)
        return false;
    // Equal minimum and maximum sizes mean a window of fixed size, for which a grip would be of no
    // use.
    return form->minimumSize() != form->maximumSize();
}

bool TStatusBarPro::showsImage(const TStatusPanelPro* panel) const
{
    // An index outside the list counts as no image, so it takes no room in the layout and
    // drawPanel skips it.
    return m_images && panel->ImageIndex() >= 0 && panel->ImageIndex() < m_images->count();
}

int TStatusBarPro::imageWidth(const TStatusPanelPro* panel) const
{
    return showsImage(panel) ? m_images->size().width() : 0;
}

void TStatusBarPro::layoutParts()
{
    // A call that comes back here while the layout is running, for instance through panelChanged,
    // returns at once instead of recursing.
    if (m_layingOut)
        return;
    m_layingOut = true;
    QList<StatusPanelMetrics> metrics;
    // Nothing is skipped, so a position in metrics, widths and m_edges is also the panel's index.
    // Panels past kMaxParts get no part.
    for (int i = 0; i < m_panels.Count() && i < StatusBarLayout::kMaxParts; ++i) {
        const TStatusPanelPro* panel = m_panels.Items(i);
        StatusPanelMetrics m;
        m.autoWidth = panel->AutoWidth();
        m.autoSize = panel->AutoSize();
        m.width = panel->Width();
        m.minWidth = panel->MinWidth();
        m.maxWidth = panel->MaxWidth();
        // Measured in the panel's own font, the one drawPanel writes the text with.
        m.textWidth = QFontMetrics(panel->Font()).horizontalAdvance(panel->Text());
        m.indent = panel->Indent();
        m.imageWidth = imageWidth(panel);
        metrics.append(m);
    }
    const QList<int> widths = StatusBarLayout::widths(metrics, width(), sizeGripShown());
    for (int i = 0; i < widths.size(); ++i) {
        TStatusPanelPro* panel = m_panels.Items(i);
        // Only computed widths are written back; a plain panel's width is its own setting and an
        // input to the layout.
        if (panel->AutoWidth() || panel->AutoSize())
            panel->setLaidOutWidth(widths[i]);
    }
    // Has to be set before placeControls runs, which reads the new edges through partRect.
    m_edges = StatusBarLayout::rightEdges(widths, width());
    // Panels may have been removed since the index was chosen; hints then go to the first one.
    if (m_autoHintPanelIndex >= m_panels.Count())
        m_autoHintPanelIndex = 0;
    m_grip->setVisible(sizeGripShown());
    m_grip->move(width() - m_grip->width(), height() - m_grip->height());
    placeControls();
    update();
    m_layingOut = false;
}

// Gives an empty rectangle for an index without a part, which placeControls takes as the sign to
// hide the control.
QRect TStatusBarPro::partRect(int index) const
{
    if (index < 0 || index >= m_edges.size())
        return {};
    const int left = index == 0 ? 0 : m_edges[index - 1];
    const QRect rect(left, 0, m_edges[index] - left, height());
    // Mirrors the part within the bar. QRect::right() is the last pixel inside, hence the -1: in a
    // bar 300 wide, a part covering 0 to 49 moves to 300 - 49 - 1 = 250.
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(width() - rect.right() - 1, rect.top(), rect.width(), rect.height());
    return rect;
}

TStatusPanelPro* TStatusBarPro::panelAt(const QPoint& point) const
{
    if (m_simplePanel)
        return nullptr;
    for (int i = 0; i < m_edges.size(); ++i)
        if (partRect(i).contains(point))
            return m_panels.Items(i);
    return nullptr;
}

void TStatusBarPro::placeControls()
{
    // Goes over the panels, not the parts, so that controls of panels past the layout's limit are
    // hidden too.
    for (int i = 0; i < m_panels.Count(); ++i) {
        QWidget* control = m_panels.Items(i)->Control();
        if (!control)
            continue;
        // setParent hides a widget, so the show() further down is needed even for a control that
        // was visible before.
        if (control->parentWidget() != this)
            control->setParent(this);
        const QRect part = m_simplePanel ? QRect() : partRect(i);
        if (part.isEmpty()) {
            control->hide();
            continue;
        }
        // Keeps clear of the bevel and the gap: a part of 50 x 19 leaves the control 47 x 17,
        // starting 2 pixels in from the left.
        control->setGeometry(part.adjusted(kControlMarginX + 1, kControlMarginY, -kControlMarginX, -kControlMarginY));
        control->show();
    }
}

// panel may be null, in which case only the layout or the repaint is done.
void TStatusBarPro::panelChanged(TStatusPanelPro* panel, bool movesEdges)
{
    // Comes before the layout, which measures with the panel's font.
    if (panel)
        panel->followParent(palette().color(QPalette::Button), font(), layoutDirection());
    if (movesEdges)
        layoutParts();
    else
        update();
}

// Hands the bar's colour, font and direction on to the panels, then lays out again, since another
// font changes the text widths.
void TStatusBarPro::followParentLook()
{
    for (int i = 0; i < m_panels.Count(); ++i)
        m_panels.Items(i)->followParent(palette().color(QPalette::Button), font(), layoutDirection());
    layoutParts();
}

void TStatusBarPro::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::LayoutDirectionChange)
        followParentLook();
    QWidget::changeEvent(event);
}

// Returns true only if the text was put into the bar here. With automatic hints off, or with an
// OnHint handler, which takes the hint over, the result is false.
bool TStatusBarPro::ShowHint(const QString& hint)
{
    if (!m_autoHint)
        return false;
    if (OnHint) {
        OnHint(this, hint);
        return false;
    }
    QString oneLine = hint;
    oneLine.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Without panels the hint goes to the simple text, which is painted only in simple mode.
    if (m_simplePanel || m_panels.Count() == 0)
        setSimpleText(oneLine);
    else if (TStatusPanelPro* panel = m_panels.Items(m_autoHintPanelIndex))
        panel->setText(oneLine);
    return true;
}

void TStatusBarPro::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void TStatusBarPro::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_simplePanel) {
        painter.setFont(font());
        const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(rect().adjusted(3, 0, -3, 0), side | Qt::AlignVCenter, m_simpleText);
        return;
    }
    // Counts parts, not panels: m_edges has one entry per laid-out panel, and the last part is
    // flagged because it may share its room with the grip.
    for (int i = 0; i < m_edges.size(); ++i)
        drawPanel(painter, m_panels.Items(i), partRect(i), i == m_edges.size() - 1);
}

void TStatusBarPro::drawBevel(QPainter& painter, const QRect& rect, int bevel) const
{
    if (bevel == int(TStatusPanelPro::TBevel::pbNone))
        return;
    const bool raised = bevel == int(TStatusPanelPro::TBevel::pbRaised);
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // Leaves two pixels free on the right, which makes the gap between neighbouring parts, and one
    // above and below.
    const QRect r = rect.adjusted(0, 1, -2, -1);
    // A raised bevel is light at the top and left and dark at the bottom and right. Any other
    // style that gets this far has the two swapped and looks sunken.
    painter.setPen(raised ? light : dark);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(raised ? dark : light);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// rect is taken by value because the last part is shortened for the grip. The painter's state is
// saved and restored around the panel, so its font, pen and clipping do not reach the next one.
void TStatusBarPro::drawPanel(QPainter& painter, TStatusPanelPro* panel, QRect rect, bool last)
{
    painter.save();
    painter.setFont(font());
    if (last && sizeGripShown())
        rect.setRight(rect.right() - StatusBarLayout::kSizeGripWidth);
    // An owner-drawn panel without a handler falls through to the normal drawing.
    if (panel->Style() == TStatusPanelPro::TStyle::OwnerDraw && OnDrawPanel) {
        OnDrawPanel(this, panel, rect, painter);
        painter.restore();
        return;
    }
    using A = TStatusPanelPro::TAlignment;
    A alignment = panel->Alignment();
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left bar left and right change places, while centred stays centred.
    if (rightToLeft && alignment != A::Center)
        alignment = alignment == A::Left ? A::Right : A::Left;
    const bool readsRightToLeft = panel->BiDiMode() == Qt::RightToLeft;
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, panel->Color());
    drawBevel(painter, rect, int(panel->Bevel()));

    const int image = imageWidth(panel);
    const QFontMetrics metrics(panel->Font());
    const int textWidth = metrics.horizontalAdvance(panel->Text());
    int x = 0;
    switch (alignment) {
    case A::Left: x = inner.left() + panel->Indent() + 1; break;
    // x is the image's left edge here, and the text is then put to the left of it. With an inner
    // right edge of 98, a 16-pixel image and no indent, the image starts at 81 and a text 30 wide
    // at 81 - 2 - 30 = 49.
    case A::Right: x = inner.right() - image - panel->Indent() - 1; break;
    case A::Center: x = inner.left() + (inner.width() - image - (image ? 2 : 0) - textWidth) / 2; break;
    }
    const bool leftwards = alignment == A::Right || (alignment == A::Center && readsRightToLeft);
    if (image > 0) {
        const QPixmap pixmap = m_images->pixmap(panel->ImageIndex());
        painter.drawPixmap(x, inner.top() + (inner.height() - pixmap.height()) / 2, pixmap);
        x = leftwards ? x - 2 : x + image + 2;
    }
    if (!panel->Text().isEmpty()) {
        painter.setFont(panel->Font());
        if (leftwards)
            x -= textWidth;
        // Centres the height of a capital H, not the whole line, so that the text looks centred.
        // With an inner top of 1, a height of 17 and an H of 9, the baseline is 1 + 13 - 1 = 13.
        const int baseline = inner.top() + (inner.height() + metrics.boundingRect(u'H').height()) / 2 - 1;
        painter.setLayoutDirection(panel->BiDiMode());
        painter.setPen(palette().color(QPalette::WindowText));
        // Cuts off text that is wider than its part, so it does not run into the neighbour.
        painter.setClipRect(inner);
        painter.drawText(x, baseline, panel->Text());
    }
    painter.restore();
}

void TStatusBarPro::mousePressEvent(QMouseEvent* event)
{
    m_pressedPanel = panelAt(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void TStatusBarPro::mouseReleaseEvent(QMouseEvent* event)
{
    TStatusPanelPro* panel = panelAt(event->position().toPoint());
    // A click counts only if press and release hit the same panel. Both are null in simple mode or
    // outside the parts, and the bar's own OnClick is called then, as it is for a panel without a
    // handler.
    if (event->button() == Qt::LeftButton && panel == m_pressedPanel) {
        if (panel && panel->OnClick)
            panel->OnClick(panel);
        else if (OnClick)
            OnClick(this);
    }
    m_pressedPanel = nullptr;
    QWidget::mouseReleaseEvent(event);
}

void TStatusBarPro::mouseDoubleClickEvent(QMouseEvent* event)
{
    TStatusPanelPro* panel = panelAt(event->position().toPoint());
    if (panel && panel->OnDblClick)
        panel->OnDblClick(panel);
    else if (OnDblClick)
        OnDblClick(this);
    QWidget::mouseDoubleClickEvent(event);
}

void TStatusBarPro::contextMenuEvent(QContextMenuEvent* event)
{
    TStatusPanelPro* panel = panelAt(event->pos());
    // A handler that returns true has dealt with the request, and no menu is shown.
    if (panel && panel->OnContextPopup && panel->OnContextPopup(panel, event->pos()))
        return;
    // The panel's own menu goes before the bar's; with neither, the event is left to QWidget.
    QMenu* menu = panel && panel->PopupMenu() ? panel->PopupMenu() : PopupMenu;
    if (!menu)
        return QWidget::contextMenuEvent(event);
    if (panel && panel->PopupMenu())
        menu->setLayoutDirection(panel->BiDiMode());
    menu->popup(event->globalPos());
}

bool TStatusBarPro::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const TStatusPanelPro* panel = panelAt(help->pos());
        // A panel without a hint falls back to the bar's tool tip.
        const QString hint = panel && !panel->Hint().isEmpty() ? panel->Hint() : toolTip();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, panel ? partRect(panel->Index()) : QRect());
        return true;
    }
    return QWidget::event(event);
}

} // namespace wyn
