/*
 * Finds cells in the sparse result by binary search and counts the header lines a member spans.
 */
#include "platform/cube/slice_result.h"

#include <algorithm>

namespace cube {

const SliceCell& SliceResult::cell(int row, int column, int measure) const
{
    static const SliceCell empty;
    const quint64 key = quint64(row) * quint64(columns.size()) + quint64(column);
    const auto found = std::lower_bound(cellKeys.begin(), cellKeys.end(), key);
    if (found == cellKeys.end() || *found != key)
        return empty;
    // Measures lie side by side: the third kept cell with two measures has its second at 2 * 2 + 1
    // = 5.
    return cells[size_t(found - cellKeys.begin()) * size_t(measureCount()) + size_t(measure)];
}

int SliceResult::span(const std::vector<HeaderLine>& lines, int line, int level)
{
    const HeaderLine& first = lines[size_t(line)];
    // Also protects the prefix below from reading past the codes.
    if (first.kind == HeaderLine::Kind::Total || level > first.level())
        return 1;
    int count = 1;
    const auto prefix = [level](const HeaderLine& l) {
        return std::vector<int>(l.codes.begin(), l.codes.begin() + level + 1);
    };
    while (size_t(line + count) < lines.size()) {
        const HeaderLine& next = lines[size_t(line + count)];
        // A subtotal ends the run, so it isn't counted in its member's span.
        if (next.kind != HeaderLine::Kind::Member || next.level() < level || prefix(next) != prefix(first))
            break;
        ++count;
    }
    return count;
}

} // namespace cube
