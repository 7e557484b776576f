/*
 * Lets the base class draw and measure a tree item, then adds the count taken from CountRole.
 * Painting and measuring build the same text through countText, so the two must change together
 * for the count to fit. An item without a count keeps its normal look and size.
 */
#include "admintool/table/count_delegate.h"

#include <QApplication>
#include <QPainter>

namespace wyn {

QString TCountDelegate::countText(int count)
{
    return QStringLiteral("(%1)").arg(count);
}

void TCountDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant count = index.data(CountRole);
    if (!count.isValid() || index.column() != 0)
        return;
    QStyleOptionViewItem item = option;
    // The option as passed in does not yet hold the item's text; this fills in the text and font
    // that the measuring below needs.
    initStyleOption(&item, index);
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // The count starts one blank after the text: "Triggers" with a count of 3 reads "Triggers
    // (3)".
    const int width = QFontMetrics(item.font).horizontalAdvance(item.text + u' ');
    // The view goes on using this painter for other items, so the blue pen must not stay set.
    painter->save();
    painter->setPen(Qt::blue);
    painter->setFont(option.font);
    painter->drawText(text.adjusted(width, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, countText(count.toInt()));
    painter->restore();
}

QSize TCountDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QVariant count = index.data(CountRole);
    if (count.isValid())
        size.rwidth() += QFontMetrics(option.font).horizontalAdvance(u' ' + countText(count.toInt()));
    return size;
}

} // namespace wyn
