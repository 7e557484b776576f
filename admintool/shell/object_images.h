#pragma once
// The object image list of the tool: the images the actions, the window bar,
// the status bar and the explorer show, by the indices every window uses
// (1 to 56), and the images of the event log's line types. The pictures come
// from the desktop's icon theme by their freedesktop names, with the breeze
// theme behind it as in the main application; a name the themes lack is drawn
// as a lettered square.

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
    // The SQL editor's marks of a statement that ran or failed (the list's
    // images 10 and 11 stand for a role and the database properties too).
    QPixmap resultMark(bool failed) const;
    // The picture of one of the main window's actions by its name (several
    // actions share an image number with an object kind: Exit and views,
    // Connect and functions); null when the theme has none.
    static QIcon actionIcon(const QString& actionName);

    // Makes the icon theme reachable on any platform (offscreen included):
    // the desktop's theme first, breeze for the names it lacks.
    static void useIconTheme();
    static inline const QString FallbackTheme = QStringLiteral("breeze");

private:
    QList<QPixmap> m_pixmaps;
};

} // namespace wyn
