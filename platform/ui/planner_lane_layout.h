#pragma once
// Places the items of one column side by side where their times overlap: each
// item gets a lane and the number of lanes of the group of items it overlaps
// with, so that a group shares the column's width and the rest keep all of it.

#include <vector>

namespace ui {

class PlannerLaneLayout {
public:
    struct Span {
        int from;
        int to;
    };
    struct Lane {
        int lane = 0;
        int lanes = 1;
    };
    // One lane for each span, in the order given.
    static std::vector<Lane> arrange(const std::vector<Span>& spans);
};

} // namespace ui
