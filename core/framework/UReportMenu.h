#pragma once
// Report menus built from a folder tree at the moment they pop up, so that
// dropping a template into a folder publishes it: one entry per subfolder
// (those named "_..." stay hidden, the dashboards' subfolders follow the
// user's rights) and per ".fr3", ".fr4", ".pdf" or ".blc" file; a name
// beginning with "-" comes after a separator. Each entry carries its tag,
// image and, for files, the full path, and the click handlers rebuild the
// entry's path relative to the menu's folder from the captions.

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

class TReportMenu {
public:
    using ClickHandler = std::function<void(QAction* entry)>;
    // Levels 1 see, 2 modify, 3 delete; for the current user.
    using AccessCheck = std::function<bool(const QString& mFunction, int mNiveau)>;

    // Under the session's resources folder, with the rights of the current user.
    TReportMenu();
    TReportMenu(const QString& resourcesFolder, AccessCheck allowAccess);

    // Fills mMenuItem from mFolderPath and its subfolders; mPile is the depth
    // (callers pass 0, -1 marks the top level), mImgReport the image of
    // templates, mReportListe the all-rows mode of list windows.
    void LoadTreeReport(QMenu* mMenuItem, const QString& mFolderPath, bool mReportListe, int mPile, int mImgReport,
                        const ClickHandler& mClickEvent) const;

    // The entries of mFolder matching mask, as mFolder + "/" + name, sorted
    // without regard to case; directoriesOnly keeps the folders only.
    static QStringList Searchfile(const QString& mFolder, bool directoriesOnly, const QString& mask);
    static QAction* CreateSeparator(QMenu* menu);
    // Empties a menu the builder filled, its folder submenus included.
    static void clearEntries(QMenu* menu);
    // The rights of the current user: the forms' services, else the data module.
    static AccessCheck currentUserAccess();

    // What an entry stands for, rebuilt from the captions: the file or folder
    // name (with its "-" back when the tag is odd) and the captions of the
    // enclosing folder entries, each followed by "/", outermost first.
    struct EntryPath {
        QString folderPart;
        QString name;
    };
    static EntryPath entryPath(const QAction* entry);
    static int tagOf(const QAction* entry);
    static int imageOf(const QAction* entry);
    // The full path of a file entry.
    static QString hintOf(const QAction* entry);
    // The outermost menu the entry hangs in (the one the builder was given).
    static QMenu* rootMenuOf(const QAction* entry);

    // A caption as the user sees it: mnemonic markers removed, "&&" read as "&".
    static QString plainCaption(const QString& caption);

    // Tags of the entries: top level, nested, files of an all-rows menu;
    // one more when the name begins with "-".
    static constexpr int kTopLevelTag = 10;
    static constexpr int kEntryTag = 20;
    static constexpr int kListFileTag = 22;
    static constexpr int kFolderImage = 41;
    static constexpr int kPdfImage = 9;
    static constexpr int kBlockImage = 177;

private:
    bool folderShown(const QString& folderPath, const QString& subfolderName) const;
    QAction* addFolderEntry(QMenu* parent, const QString& name, int tag) const;
    QAction* addFileEntry(QMenu* parent, const QString& path, int tag, int mImgReport,
                          const ClickHandler& mClickEvent) const;

    QString m_resourcesFolder;
    AccessCheck m_allowAccess;
};
