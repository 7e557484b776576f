#pragma once
// The colours an event-log view draws with: the import wizard takes the
// list's own palette, the event watcher its dark scheme.

#include <QColor>

namespace wyn {

struct EventLogColours {
    QColor background = Qt::white;
    QColor text = Qt::black;
    QColor time = Qt::gray;
    QColor rule = Qt::gray;
    // The selected line's time and rule.
    QColor selectedMarks = Qt::white;
    // The time column's own background, none when invalid; and when the line is selected.
    QColor timeBackground;
    QColor selectedTimeBackground;
};

} // namespace wyn
