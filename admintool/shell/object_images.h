#pragma once
// The object image list of the tool: the images the actions, the window bar,
// the status bar and the explorer show, by the indices every window uses
// (1 to 56), and the images of the event log's line types.

#include "admintool/common/event_log.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>

namespace wyn {

class ObjectImages {
public:
    static constexpr int kCount = 57;

    // The one list of the run.
    static const ObjectImages& instance();

    ObjectImages();

    int count() const { return int(m_pixmaps.size()); }
    QSize size() const { return {16, 16}; }
    // An empty pixmap or icon outside the list.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;
    QIcon eventImage(TEventLogType type) const;

private:
    QList<QPixmap> m_pixmaps;
};

} // namespace wyn
