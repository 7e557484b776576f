#pragma once
// Draws a tree node's text followed, in blue, by the count of its children
// as "(%d)", for the dependency and trigger trees.

#include <QStyledItemDelegate>

namespace wyn {

class TCountDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The count a node shows; nodes without it show their text alone.
    static constexpr int CountRole = Qt::UserRole + 40;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QString countText(int count);
};

} // namespace wyn
