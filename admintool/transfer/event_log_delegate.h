#pragma once
// Draws one line of an EventLogView from its event-log record.

#include <QStyledItemDelegate>

namespace wyn {

class EventLogView;

class EventLogDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit EventLogDelegate(EventLogView& view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The smaller font of the time column, from the list's font.
    static QFont timeFont(const QFont& listFont);
    // The room of the time text in the time column.
    static int timeWidth();

private:
    EventLogView& m_view;
};

} // namespace wyn
