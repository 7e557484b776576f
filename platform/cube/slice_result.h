#pragma once
// What a view of a slice reads: the header lines of both axes, in display
// order with the totals where they are shown, and the cells.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace cube {

struct HeaderLine {
    enum class Kind { Member, Subtotal, Total };
    Kind kind = Kind::Member;
    // Codes of the members from the first field of the axis down; a subtotal
    // has those of its member, the total none.
    std::vector<int> codes;
    QStringList texts;
    bool hasChildren = false;
    bool collapsed = false;
    int level() const { return int(codes.size()) - 1; }
};

struct SliceCell {
    QVariant value; // null for an empty cell
    QString text;
};

struct SliceResult {
    std::vector<HeaderLine> rows;
    std::vector<HeaderLine> columns;
    QStringList measureCaptions;
    // Only the cells some source row reaches are kept: a key field on each
    // axis would otherwise make millions of empty ones. cellKeys holds, in
    // ascending order, row line * column count + column line of each kept
    // cell; cells their measures side by side, in the same order.
    std::vector<quint64> cellKeys;
    std::vector<SliceCell> cells;

    int measureCount() const { return int(measureCaptions.size()); }
    // An empty cell (null value, no text) where no row falls.
    const SliceCell& cell(int row, int column, int measure) const;
    // Leaf lines under the line's member at the level, the line itself included
    // (what a header cell spans).
    static int span(const std::vector<HeaderLine>& lines, int line, int level);
};

} // namespace cube
