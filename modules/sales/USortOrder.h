#pragma once
// The sort of a grid by its title clicks, as the list base sorts: without
// Ctrl a click reverses the first sort column or makes the clicked column
// the only one, ascending; with Ctrl it reverses a column already sorted or
// adds one after the others. At most ten columns: an eleventh click is
// refused with the list base's warning and changes nothing. The order is
// " order by " and the quoted field names, each with " desc" when
// descending.

#include <QList>
#include <QString>

class TSortOrder {
public:
    static constexpr int Slots = 10;
    struct Column {
        QString field;
        bool descending = false;
    };
    // False (and nothing changed) when ten columns are sorted already.
    bool click(const QString& field, bool ctrl);
    const QList<Column>& columns() const { return m_columns; }
    // Empty without a sort column.
    QString orderBy() const;
    // sql with its own ORDER BY part replaced by this order.
    QString apply(const QString& sql) const;
    // 0 unsorted, 1 ascending, 2 descending.
    int state(const QString& field) const;

private:
    QList<Column> m_columns;
};
