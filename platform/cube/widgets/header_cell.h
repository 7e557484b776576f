#pragma once
// One cell of a pivot grid's header: a member over the data lines it spans,
// a subtotal or the total, or a measure's caption.

#include <QString>

#include <vector>

namespace cube {

struct HeaderCell {
    enum class Kind { Member, Subtotal, Total, Measure };
    Kind kind = Kind::Member;
    int first = 0; // first data line (row or column of cells) it covers
    int span = 1;
    int level = 0; // header level, from the outer one
    int levelSpan = 1;
    QString text;
    // A member with children has a button: it folds the member ("-") or unfolds it ("+").
    bool hasButton = false;
    bool collapsed = false;
    int line = 0; // the slice's line the cell starts on
    std::vector<int> codes; // the member's path, from the first field of the axis
};

} // namespace cube
