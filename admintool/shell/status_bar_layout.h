#pragma once
// The widths of a status bar's parts: auto-width panels follow their text,
// auto-size panels share what the others leave, plain panels keep theirs.
// Kept apart from the widget so that the rule can be checked on numbers.

#include <QList>

namespace wyn {

struct StatusPanelMetrics {
    bool autoWidth = false;
    bool autoSize = false;
    int width = 50;
    int minWidth = 0;
    int maxWidth = 10000;
    int textWidth = 0;
    int indent = 0;
    // 0 when the panel shows no image.
    int imageWidth = 0;
};

class StatusBarLayout {
public:
    static constexpr int kMaxParts = 128;
    static constexpr int kSizeGripWidth = 16;

    // text + 2 x indent + 7, and image + 2 when an image shows, within the limits.
    static int autoWidth(const StatusPanelMetrics& panel);
    // One width per laid-out panel (at most kMaxParts of them).
    static QList<int> widths(const QList<StatusPanelMetrics>& panels, int clientWidth, bool sizeGrip);
    // The right edge of every part; the last reaches the bar's right edge.
    static QList<int> rightEdges(const QList<int>& widths, int clientWidth);
};

} // namespace wyn
