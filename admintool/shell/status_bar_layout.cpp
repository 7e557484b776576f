/*
 * Computes panel widths and their running right edges from plain numbers.
 */
#include "admintool/shell/status_bar_layout.h"

#include <algorithm>

namespace wyn {

int StatusBarLayout::autoWidth(const StatusPanelMetrics& panel)
{
    // A text of 40 with indent 2 gives 51; a 16-pixel image makes it 69.
    int width = panel.textWidth + 2 * panel.indent + 7;
    if (panel.imageWidth > 0)
        width += panel.imageWidth + 2;
    // std::clamp needs its lower bound not above the upper, so a minimum above the maximum wins.
    return std::clamp(width, panel.minWidth, std::max(panel.minWidth, panel.maxWidth));
}

QList<int> StatusBarLayout::widths(const QList<StatusPanelMetrics>& panels, int clientWidth, bool sizeGrip)
{
    const int count = std::min<int>(int(panels.size()), kMaxParts);
    QList<int> result(count, 0);
    int free = clientWidth - (sizeGrip ? kSizeGripWidth : 0);
    int autoSizeCount = 0;
    for (int i = 0; i < count; ++i) {
        const StatusPanelMetrics& panel = panels[i];
        // autoSize is tested first and so beats autoWidth.
        if (panel.autoSize) {
            ++autoSizeCount;
            continue;
        }
        result[i] = panel.autoWidth ? autoWidth(panel) : panel.width;
        free -= result[i];
    }
    if (autoSizeCount > 0) {
        // With 284 free and plain panels of 50 and 80, two auto-size panels get 77 each. An
        // overfull bar gives them 0.
        const int share = std::max(0, free / autoSizeCount);
        for (int i = 0; i < count; ++i)
            if (panels[i].autoSize)
                result[i] = share;
    }
    return result;
}

QList<int> StatusBarLayout::rightEdges(const QList<int>& widths, int clientWidth)
{
    QList<int> edges;
    int edge = 0;
    for (int width : widths) {
        edge += width;
        edges.append(edge);
    }
    // Takes up the rounding rest of the shares.
    if (!edges.isEmpty())
        edges.last() = clientWidth;
    return edges;
}

} // namespace wyn
