#pragma once
// The application's shared menu image list (ImgMenuV3): one icon per index.
// An installation's own pictures come first: the resource folder
// ":/ImgMenuV3/" (NNN.png, three digits) or a folder on disk. Otherwise the
// index is drawn from the desktop's icon theme (the freedesktop name that
// shows the same thing); an index that neither has gets a drawn stand-in, so
// that a missing picture never leaves a button blank or breaks a window.
// Widgets and actions carry the index they use in their "imageIndex"
// property; apply() gives them their icons.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

class QObject;

namespace ui {

class MenuImages {
public:
    static MenuImages& instance();

    QIcon icon(int index);
    // Where to look after the resources (for installations that ship the pictures as files).
    void setImageFolder(const QString& folder);
    // Whether the installation ships a picture file for the index.
    bool hasPicture(int index) const;
    // The freedesktop icon name standing for the index; empty when it has none.
    static QString themeIconName(int index);
    // Every index that has a freedesktop name, in increasing order.
    static QList<int> themedIndexes();
    // Whether icon is a drawn stand-in: the index it was asked for had no
    // picture, neither a file of the installation nor one of the icon theme.
    bool isStandIn(const QIcon& icon) const;
    // The indexes asked for so far that got a stand-in, in increasing order.
    QList<int> standInIndexes() const;
    // Gives every button and action under root with an "imageIndex" property its icon.
    void apply(QObject* root);

    static QString resourcePath(int index);

    // The icon theme the installation script puts on every workstation.
    static inline const QString FallbackTheme = QStringLiteral("breeze");
    // Makes the theme icons reachable on any desktop: the desktop's own theme
    // first, then the fallback for the names it lacks (or alone when the
    // platform names no theme, as offscreen). Icons already given are redrawn
    // at the next request.
    void useFallbackTheme(const QString& themeName);

private:
    QString filePath(int index) const;
    static QIcon standIn(int index);

    QString m_folder;
    QHash<int, QIcon> m_cache;
    QHash<int, qint64> m_standIns; // index -> the stand-in's cache key
};

} // namespace ui
