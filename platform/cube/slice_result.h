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
    std::vector<SliceCell> cells; // row by row, then column, then measure

    int measureCount() const { return int(measureCaptions.size()); }
    const SliceCell& cell(int row, int column, int measure) const
    {
        return cells[(size_t(row) * columns.size() + size_t(column)) * size_t(measureCount()) + size_t(measure)];
    }
    // Leaf lines under the line's member at the level, the line itself included
    // (what a header cell spans).
    static int span(const std::vector<HeaderLine>& lines, int line, int level);
};

} // namespace cube
