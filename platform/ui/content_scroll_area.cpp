#include "platform/ui/content_scroll_area.h"

#include <QScrollBar>

namespace ui {

ContentScrollArea::ContentScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The content's own controls take the focus; the area is no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
}

QSize ContentScrollArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
}

void ContentScrollArea::showWidget(QWidget* child)
{
    // ensureWidgetVisible shows only an edit's cursor; here the whole control is wanted.
    if (!widget() || !widget()->isAncestorOf(child))
        return;
    const QRect area(child->mapTo(widget(), QPoint(0, 0)), child->size());
    auto fit = [](QScrollBar* bar, int start, int length, int shown) {
        int value = bar->value();
        if (start + length > value + shown)
            value = start + length - shown;
        if (start < value)
            value = start;
        bar->setValue(value);
    };
    fit(horizontalScrollBar(), area.x(), area.width(), viewport()->width());
    fit(verticalScrollBar(), area.y(), area.height(), viewport()->height());
}

} // namespace ui
