/*
 * Lays out buttons left to right in equal cells and maps between cell, index and pixel through
 * columns(), buttonRect() and buttonAt(), which painting, tooltips and mouse handling share.
 * Press, move and release form one gesture kept in the m_pressed, m_drag and m_insertMark fields:
 * it ends either as a click passed to buttonChosen() or, with DragReorder on, as a moveItem().
 * Adding or removing items, a new button size and, with auto-size on, a new width go through
 * updateHeight(), which fixes the widget's height to its rows.
 */
#include "admintool/shell/button_group_ex.h"

#include "admintool/shell/glass_drawing.h"
#include "admintool/shell/object_images.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace wyn {

namespace {

constexpr int kMaxCaptionLines = 3;

} // namespace

TButtonGroupEx::TButtonGroupEx(QWidget* parent) : QWidget(parent)
{
    RegularButtonColor = palette().color(QPalette::Button).lighter(115);
    SelectedButtonColor = palette().color(QPalette::ToolTipBase);
    // Without tracking, move events arrive only while a button is held, and hovering would not
    // change the colours.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateHeight();
}

// Rounds up to whole rows: 10 buttons of width 100 in a width of 350 give 3 columns and (10 + 2) /
// 3 = 4 rows. At least one column is assumed, so a narrow bar or a zero button width cannot divide
// by zero.
int TButtonGroupEx::rowsFor(int buttonCount, int clientWidth, int buttonWidth)
{
    const int columns = std::max(1, buttonWidth > 0 ? clientWidth / buttonWidth : 1);
    return (buttonCount + columns - 1) / columns;
}

// An empty bar still gets one row. With a frame of 2 and a button height of 22, four rows need 2 +
// 4 * 22 = 90 pixels.
int TButtonGroupEx::heightFor(int buttonCount, int clientWidth, int buttonWidth, int buttonHeight, int frame)
{
    return frame + std::max(1, rowsFor(buttonCount, clientWidth, buttonWidth)) * buttonHeight;
}

void TButtonGroupEx::setAutoSize(bool on)
{
    m_autoSize = on;
    updateHeight();
}

void TButtonGroupEx::setButtonSize(QSize size)
{
    m_buttonSize = size;
    updateHeight();
}

int TButtonGroupEx::columns() const
{
    return std::max(1, m_buttonSize.width() > 0 ? width() / m_buttonSize.width() : 1);
}

// Safe to call again from resizeEvent: the rows depend on the width alone, so setting the height
// settles after one pass. Without auto-size the bar stays one row high, whatever the item count.
void TButtonGroupEx::updateHeight()
{
    const int rows = m_autoSize ? rowsFor(count(), width(), m_buttonSize.width()) : 1;
    setFixedHeight(frameHeight() + std::max(1, rows) * m_buttonSize.height());
    update();
}

QSize TButtonGroupEx::sizeHint() const
{
    return {m_buttonSize.width() * 4, height()};
}

int TButtonGroupEx::addItem(const Item& item)
{
    m_items.append(item);
    updateHeight();
    return count() - 1;
}

// The selection stays with its item: with index 3 selected, removing 1 makes it 2, and removing 3
// itself clears it to -1.
void TButtonGroupEx::removeItem(int index)
{
    if (index < 0 || index >= count())
        return;
    m_items.removeAt(index);
    if (m_itemIndex == index)
        m_itemIndex = -1;
    else if (m_itemIndex > index)
        --m_itemIndex;
    if (m_hotIndex >= count())
        m_hotIndex = -1;
    updateHeight();
}

void TButtonGroupEx::moveItem(int from, int to)
{
    // QList::move needs both indexes in range, so anything else is dropped here, as is a move onto
    // itself.
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return;
    const bool selected = m_itemIndex == from;
    m_items.move(from, to);
    if (selected)
        m_itemIndex = to;
    update();
}

// An index out of range clears the selection. OnButtonClicked is not called, so code can select a
// button without setting off its action.
void TButtonGroupEx::setItemIndex(int index)
{
    m_itemIndex = index >= 0 && index < count() ? index : -1;
    update();
}

// The offset of 1 is half of the frame height of 2. With 3 columns of 100 x 22 buttons, index 5 is
// row 1, column 2, and its cell starts at (201, 23).
QRect TButtonGroupEx::buttonRect(int index) const
{
    const int perRow = columns();
    const int row = index / perRow;
    const int column = index % perRow;
    return QRect(1 + column * m_buttonSize.width(), 1 + row * m_buttonSize.height(), m_buttonSize.width(),
                 m_buttonSize.height());
}

int TButtonGroupEx::buttonAt(const QPoint& point) const
{
    for (int i = 0; i < count(); ++i)
        if (buttonRect(i).contains(point))
            return i;
    return -1;
}

// The selection is set before the callback, so a handler that asks for ItemIndex() already gets
// the new button.
void TButtonGroupEx::buttonChosen(int index)
{
    setItemIndex(index);
    if (OnButtonClicked)
        OnButtonClicked(index);
}

void TButtonGroupEx::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_autoSize)
        updateHeight();
}

// Records where the gesture starts; a press beside the buttons stores -1, which rules out both a
// click and a drag. m_hotIndex takes the same value but outlives the release.
void TButtonGroupEx::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = event->position().toPoint();
    m_pressedIndex = buttonAt(m_pressPoint);
    m_hotIndex = m_pressedIndex;
    m_dragging = false;
    update();
    QWidget::mousePressEvent(event);
}

void TButtonGroupEx::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int under = buttonAt(point);
    // Repaints only when the pointer crosses into another button, not for each pixel moved.
    if (under != m_mouseIndex) {
        m_mouseIndex = under;
        update();
    }
    // The pointer must travel the platform's drag distance first, so a slightly shaky click stays
    // a click. Once set, m_dragging holds until the release, even if the pointer returns to its
    // start.
    if (DragReorder && m_pressedIndex >= 0 && (event->buttons() & Qt::LeftButton)
        && (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        m_dragTarget = under;
        m_insertMark = InsertMark::None;
        // The mark shows the side on which the item will land. Moving 1 to 3 pushes the old item 3
        // to the left, so the mark is on its right edge; moving 3 to 1 lands before the old item
        // 1.
        if (under >= 0 && under != m_pressedIndex)
            m_insertMark = under < m_pressedIndex ? InsertMark::Left : InsertMark::Right;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TButtonGroupEx::mouseReleaseEvent(QMouseEvent* event)
{
    const int under = buttonAt(event->position().toPoint());
    // A finished drag never counts as a click, even when released over the button it began on.
    if (m_dragging) {
        if (m_dragTarget >= 0 && m_dragTarget != m_pressedIndex)
            moveItem(m_pressedIndex, m_dragTarget);
    } else if (event->button() == Qt::LeftButton && under >= 0 && under == m_pressedIndex) {
        // Reached only when the left button is released over the button that was pressed, so
        // sliding off before letting go cancels the click.
        buttonChosen(under);
    }
    m_dragging = false;
    m_pressedIndex = -1;
    m_dragTarget = -1;
    m_insertMark = InsertMark::None;
    update();
    QWidget::mouseReleaseEvent(event);
}

void TButtonGroupEx::leaveEvent(QEvent* event)
{
    m_mouseIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

bool TButtonGroupEx::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = buttonAt(help->pos());
        if (index >= 0 && !m_items[index].Hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_items[index].Hint, this, buttonRect(index));
        else
            QToolTip::hideText();
        // Reporting the event as handled keeps QWidget from showing the widget's own tooltip over
        // the bar.
        return true;
    }
    return QWidget::event(event);
}

void TButtonGroupEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < count(); ++i)
        drawButton(painter, i);
}

void TButtonGroupEx::drawButton(QPainter& painter, int index)
{
    const Item& button = m_items[index];
    // One pixel less on each side leaves a gap between neighbouring buttons.
    QRect rect = buttonRect(index).adjusted(1, 1, -1, -1);
    painter.save();
    painter.setFont(font());
    const bool hot = index == m_mouseIndex;
    const bool selected = index == m_itemIndex;
    const bool pressed = index == m_pressedIndex && !m_dragging;
    // Hover wins over selection, so the selected button also takes the hot colour while the
    // pointer is on it.
    const QColor fill = hot ? HotButtonColor : selected ? SelectedButtonColor : RegularButtonColor;
    const QColor edge = EdgeButtonColor.isValid() ? EdgeButtonColor : fill.darker(150);
    if (fill.isValid()) {
        if (GlassButtonStyle) {
            QImage image(rect.size(), QImage::Format_RGB888);
            GlassDrawing::DrawGlassGradient(image, image.rect(), GlassButtonColor, rect.height() / 2, fill);
            painter.drawImage(rect.topLeft(), image);
        } else {
            painter.fillRect(rect, fill);
        }
        painter.setPen(edge);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the
        // reduction that keeps the edge inside the fill.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    const QStringList lines = button.Caption.split(u'\t').mid(0, kMaxCaptionLines);
    const QFontMetrics metrics(painter.font());
    const int lineHeight = metrics.boundingRect(QStringLiteral("Wg")).height();
    const int block = lines.size() == 1 ? lineHeight : lines.size() * lineHeight + (lines.size() > 1 ? 3 : 0);
    // Centres the text block but never lets it start above the button. In a height of 20, two
    // lines of 14 plus the gap of 3 make 31, so the negative offset is cut to the top edge.
    const int firstTop = std::max(rect.top(), rect.top() + (rect.height() - block) / 2);
    const int shift = pressed ? 1 : 0;
    int textLeft = rect.left() + 4 + shift;
    if (m_images && button.ImageIndex >= 0 && button.ImageIndex < m_images->count()) {
        const QPixmap image = m_images->pixmap(button.ImageIndex);
        const int top = std::max(rect.top(), rect.top() + (rect.height() - image.height()) / 2);
        painter.drawPixmap(rect.left() + 3 + shift, top + shift, image);
        textLeft += image.width() + 1;
    }
    if (m_insertMark != InsertMark::None && index == m_dragTarget) {
        const int x = m_insertMark == InsertMark::Left ? rect.left() : rect.right() - 1;
        painter.fillRect(QRect(x, rect.top(), 2, rect.height()), edge.darker(150));
    }
    if (ShowCaptions) {
        textLeft += TextIndent;
        const int textWidth = rect.right() - 2 - textLeft;
        int top = firstTop + shift;
        for (int i = 0; i < lines.size(); ++i) {
            QFont lineFont = font();
            // The second line is drawn in normal weight even when the widget's font is bold.
            if (i == 1)
                lineFont.setBold(false);
            painter.setFont(lineFont);
            const QString text = QFontMetrics(lineFont).elidedText(lines[i], Qt::ElideRight, textWidth);
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(QRect(textLeft, top, textWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
            // The gap follows the first line only, matching the 3 pixels counted into the block
            // height.
            top += lineHeight + (i == 0 ? 3 : 0);
        }
    }
    painter.restore();
}

} // namespace wyn
