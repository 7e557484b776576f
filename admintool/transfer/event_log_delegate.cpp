/*
 * Paints the lines of an event-log list from the log itself rather than from the item's own data.
 * The row number of the index picks the log record, so the list must hold its items in the order
 * of the log. Colours and icons come from the view at each paint, and the highlight colours from
 * the style option. The horizontal positions build on the view's offset constants, which the time
 * column's width follows too.
 */
#include "admintool/transfer/event_log_delegate.h"

#include "admintool/transfer/event_log_view.h"

#include "admintool/common/locale_format.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace wyn {

namespace {

constexpr int kIconSize = 16;
constexpr int kTimeLeft = 3;

} // namespace

// The view is also the Qt parent, so it deletes the delegate; only the reference is stored, as the
// view may still be under construction.
EventLogDelegate::EventLogDelegate(EventLogView& view) : QStyledItemDelegate(&view), m_view(view) {}

QSize EventLogDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {EventLogView::kScrollWidth, EventLogView::kEntryHeight};
}

// One and a half points smaller, but at least 6: a 9-point list font gives 7.5, a 7-point one
// gives 6.
QFont EventLogDelegate::timeFont(const QFont& listFont)
{
    QFont font = listFont;
    font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1.5));
    return font;
}

// The left margin and 2 pixels before the rule are taken off: 150 - 3 - 2 = 145.
int EventLogDelegate::timeWidth()
{
    return EventLogView::kRuleOffset - kTimeLeft - 2;
}

void EventLogDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TEventLogRecord record = m_view.log().GetEventLogRecord(index.row());
    const EventLogColours& colours = m_view.colours();
    const bool selected = option.state & QStyle::State_Selected;
    const QRect line = option.rect;
    painter->save();
    painter->fillRect(line, selected ? option.palette.highlight().color() : colours.background);
    const QColor timeBackground = selected ? colours.selectedTimeBackground : colours.timeBackground;
    // Filled after the line's background and before the time text, as each step paints over the
    // one before.
    if (timeBackground.isValid())
        painter->fillRect(QRect(line.left(), line.top(), EventLogView::kRuleOffset, line.height()), timeBackground);
    painter->setPen(selected ? colours.selectedMarks : colours.time);
    // The time column is narrow: a smaller font, and an elided end rather than a cut one.
    const QFont timeFont = EventLogDelegate::timeFont(option.font);
    painter->setFont(timeFont);
    const QRect timeRect(line.left() + kTimeLeft, line.top(), timeWidth(), line.height());
    const QString time = LocaleFormat::system().formatDateTime(record.Timestamp);
    painter->drawText(timeRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(timeFont).elidedText(time, Qt::ElideRight, timeRect.width()));
    painter->setPen(selected ? colours.selectedMarks : colours.rule);
    painter->drawLine(line.left() + EventLogView::kRuleOffset, line.top(), line.left() + EventLogView::kRuleOffset,
                      line.bottom());
    // One level indents by a line height. At level 2 in a line starting at 0, the indent is 36,
    // the icon covers 191 to 206 and the text starts at 212.
    const int indent = int(record.Level) * EventLogView::kEntryHeight;
    const QIcon icon = m_view.iconOf(record.EventType);
    const int iconLeft = line.left() + indent + EventLogView::kIconOffset;
    if (!icon.isNull())
        icon.paint(painter, QRect(iconLeft, line.top() + (line.height() - kIconSize) / 2, kIconSize, kIconSize));
    QFont font = option.font;
    font.setBold(record.EventType == TEventLogType::eltAction && record.Level == 0);
    painter->setFont(font);
    painter->setPen(selected ? option.palette.highlightedText().color() : colours.text);
    const int textLeft = line.left() + indent + kIconSize + EventLogView::kTextOffset;
    // Line breaks become spaces so that a message of several lines stays in its one row; the
    // replacement works on a copy of the text.
    const QString text = QString(record.Text).replace(u'\r', u' ').replace(u'\n', u' ');
    painter->drawText(QRect(textLeft, line.top(), EventLogView::kScrollWidth - textLeft, line.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

} // namespace wyn
