#pragma once
// The application's shared menu image list (ImgMenuV3): one icon per index.
// Icons come from the resource folder ":/ImgMenuV3/" (NNN.png, three digits)
// that the application links in, or from a folder on disk; an index that has
// no picture gets a drawn stand-in, so that a missing file never leaves a
// button blank or breaks a window. Widgets and actions carry the index they
// use in their "imageIndex" property; apply() gives them their icons.

#include <QHash>
#include <QIcon>
#include <QString>

class QObject;

namespace ui {

class MenuImages {
public:
    static MenuImages& instance();

    QIcon icon(int index);
    // Where to look after the resources (for installations that ship the pictures as files).
    void setImageFolder(const QString& folder);
    bool hasPicture(int index) const;
    // Gives every button and action under root with an "imageIndex" property its icon.
    void apply(QObject* root);

    static QString resourcePath(int index);

private:
    QString filePath(int index) const;
    static QIcon standIn(int index);

    QString m_folder;
    QHash<int, QIcon> m_cache;
};

} // namespace ui
