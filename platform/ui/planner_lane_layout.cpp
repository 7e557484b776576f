/*
 * Sweeps the spans by start, puts each into the first free lane, and gives a whole group its lane
 * count once a span starts at or after the end of all the group's earlier ones.
 */
#include "platform/ui/planner_lane_layout.h"

#include <algorithm>
#include <numeric>

namespace ui {

std::vector<PlannerLaneLayout::Lane> PlannerLaneLayout::arrange(const std::vector<Span>& spans)
{
    std::vector<Lane> lanes(spans.size());
    std::vector<size_t> order(spans.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return spans[a].from < spans[b].from || (spans[a].from == spans[b].from && spans[a].to > spans[b].to);
    });
    std::vector<int> laneEnds; // end of the last span in each lane of the current group
    std::vector<size_t> group;
    int groupEnd = 0;
    auto closeGroup = [&]() {
        for (size_t index : group)
            lanes[index].lanes = int(laneEnds.size());
        group.clear();
        laneEnds.clear();
    };
    // Spans 0-4, 2-6 and 4-8 form one group: the third reuses lane 0, free from 4, but starts
    // before groupEnd 6, so all three get lanes = 2.
    for (size_t index : order) {
        const Span& span = spans[index];
        // An empty or reversed span counts as one unit long and so still takes up a lane.
        const int to = std::max(span.to, span.from + 1);
        if (!group.empty() && span.from >= groupEnd)
            closeGroup();
        auto free = std::find_if(laneEnds.begin(), laneEnds.end(), [&](int end) { return end <= span.from; });
        if (free == laneEnds.end()) {
            lanes[index].lane = int(laneEnds.size());
            laneEnds.push_back(to);
        } else {
            lanes[index].lane = int(free - laneEnds.begin());
            *free = to;
        }
        groupEnd = group.empty() ? to : std::max(groupEnd, to);
        group.push_back(index);
    }
    // No later span closes the last group.
    closeGroup();
    return lanes;
}

} // namespace ui
