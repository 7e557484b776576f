#pragma once
// One thing the pivot grid paints in its viewport: a cell or a header cell,
// with its text and style. The grid paints exactly the list it computes for
// the visible area, so a test can read what is shown without pixels.

#include <QRect>
#include <QString>

namespace cube {

struct HeaderCell;

struct PaintedItem {
    enum class Role { Corner, ColumnHeader, RowHeader, Cell };
    Role role = Role::Cell;
    QRect rect;
    QString text;
    bool total = false; // bold, on a light background
    bool number = false; // right-aligned
    bool current = false;
    QRect button; // empty when the member has no expand or collapse button
    bool collapsed = false;
    int row = -1; // data row and column of a cell
    int column = -1;
    const HeaderCell* header = nullptr;
};

} // namespace cube
