/*
 * Turns a folder tree into nested menus and later reads an entry's place in that tree back from
 * the menus. LoadTreeReport recurses, placing the subfolders of a level before its files, and
 * stores tag, image and path on each QAction. entryPath then climbs the parent menus, using
 * captions and tags instead of the disk. Both directions rely on base tags being even, so that an
 * odd tag marks a name beginning with "-". Filling appends to the menu, so one being refilled must
 * go through clearEntries first.
 */
#include "core/framework/UReportMenu.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalData.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace {

// Entries are named "MN_<n>" with one counter for the whole run, as the
// report designer's menus find them by name.
int g_entryCounter = 0;

const char* const kTagProperty = "tag";
const char* const kImageProperty = "imageIndex";

QString dashboardsFolder(const QString& resourcesFolder)
{
    // The name is joined on directly, so the resources folder must end with a separator; cleaning
    // makes the result comparable with the cleaned path in folderShown.
    return QDir::cleanPath(resourcesFolder + QStringLiteral("Tableaux de bord"));
}

bool isReportFile(const QString& suffix)
{
    // Each suffix has three letters, which addFileEntry counts on when it chops the extension off
    // the caption.
    static const QStringList kinds = {QStringLiteral("fr3"), QStringLiteral("fr4"), QStringLiteral("pdf"),
                                      QStringLiteral("blc")};
    return kinds.contains(suffix, Qt::CaseInsensitive);
}

int fileImage(const QString& suffix, int mImgReport)
{
    if (suffix.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return TReportMenu::kPdfImage;
    if (suffix.compare(QLatin1String("blc"), Qt::CaseInsensitive) == 0)
        return TReportMenu::kBlockImage;
    return mImgReport;
}

// Qt reads "&" in a caption as a mnemonic marker; names keep theirs doubled.
QString captionFor(const QString& name)
{
    QString caption = name;
    return caption.replace(u'&', QStringLiteral("&&"));
}

// The menu an entry hangs in, or null. Without the first test a folder entry would yield its own
// submenu, and entryPath would count that folder as its own parent.
QMenu* containerOf(const QAction* entry)
{
    if (!entry)
        return nullptr;
    // A folder entry is its submenu's own action, owned by that submenu.
    if (auto* submenu = qobject_cast<QMenu*>(entry->parent()); submenu && submenu->menuAction() == entry)
        return qobject_cast<QMenu*>(submenu->parent());
    return qobject_cast<QMenu*>(entry->parent());
}

} // namespace

TReportMenu::AccessCheck TReportMenu::currentUserAccess()
{
    // The services are looked up at each call, not when the check is made, so the answer follows
    // the current state; with neither source available, access is refused.
    return [](const QString& mFunction, int mNiveau) {
        if (TFormServices* services = TFormEnvironment::current().services)
            return services->AllowAccess(mFunction, mNiveau);
        if (GlobalData)
            return GlobalData->AllowAccess(mFunction, mNiveau);
        return false;
    };
}

TReportMenu::TReportMenu() : TReportMenu(Session::current().resourcesFolder, currentUserAccess()) {}

TReportMenu::TReportMenu(const QString& resourcesFolder, AccessCheck allowAccess)
    : m_resourcesFolder(resourcesFolder),
      m_allowAccess(std::move(allowAccess))
{}

QStringList TReportMenu::Searchfile(const QString& mFolder, bool directoriesOnly, const QString& mask)
{
    QDir folder(mFolder);
    // Hidden and system entries are listed too, and folders come along even when directoriesOnly
    // is false, so callers wanting files must filter.
    const QDir::Filters filters =
        (directoriesOnly ? QDir::Dirs : QDir::Dirs | QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QStringList names = folder.entryList(QStringList{mask}, filters, QDir::NoSort);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList paths;
    for (const QString& name : names)
        paths << folder.filePath(name);
    return paths;
}

QAction* TReportMenu::CreateSeparator(QMenu* menu)
{
    return menu->addSeparator();
}

void TReportMenu::clearEntries(QMenu* menu)
{
    if (!menu)
        return;
    // This deletes the separators and file entries the menu owns, but not its submenus; the next
    // step deletes every direct child menu, and their nested menus go with them.
    menu->clear();
    // Folder entries are the actions of submenus the menu owns.
    qDeleteAll(menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly));
}

bool TReportMenu::folderShown(const QString& folderPath, const QString& subfolderName) const
{
    if (subfolderName.startsWith(u'_'))
        return false;
    // Rights apply just to direct subfolders of the dashboards folder; deeper ones are covered
    // because a hidden folder is never descended into.
    if (QDir::cleanPath(folderPath) != dashboardsFolder(m_resourcesFolder))
        return true;
    const auto named = [&](const char* name) {
        return subfolderName.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0;
    };
    const auto allowed = [&](const char* function) {
        // An empty access check counts as a refusal.
        return m_allowAccess && m_allowAccess(QString::fromLatin1(function), 1);
    };
    if (named("Facturation"))
        return allowed("FIC_FACTURE");
    if (named("Temps de travaux") || named("Frais de déplacements"))
        return allowed("ADMIN_TPS");
    return true;
}

QAction* TReportMenu::addFolderEntry(QMenu* parent, const QString& name, int tag) const
{
    auto* submenu = new QMenu(captionFor(name), parent);
    QAction* entry = submenu->menuAction();
    entry->setObjectName(QStringLiteral("MN_%1").arg(++g_entryCounter));
    entry->setProperty(kTagProperty, tag);
    entry->setProperty(kImageProperty, kFolderImage);
    parent->addMenu(submenu);
    return entry;
}

QAction* TReportMenu::addFileEntry(QMenu* parent, const QString& path, int tag, int mImgReport,
                                   const ClickHandler& mClickEvent) const
{
    const QFileInfo file(path);
    QString name = file.fileName();
    // Drops the dot and the three-letter suffix, then the "-" for odd tags: "-Bilan.fr3" with tag
    // 23 shows as "Bilan". entryPath puts the "-" back; the full path survives in the status tip.
    name.chop(4);
    if (tag % 2 == 1)
        name.remove(0, 1);
    auto* entry = new QAction(captionFor(name), parent);
    entry->setObjectName(QStringLiteral("MN_%1").arg(++g_entryCounter));
    entry->setProperty(kTagProperty, tag);
    entry->setProperty(kImageProperty, fileImage(file.suffix(), mImgReport));
    entry->setStatusTip(path);
    entry->setToolTip(path);
    // The entry is also the connection's context, so the handler copy goes away with it.
    if (mClickEvent)
        QObject::connect(entry, &QAction::triggered, entry, [mClickEvent, entry] { mClickEvent(entry); });
    parent->addAction(entry);
    return entry;
}

void TReportMenu::LoadTreeReport(QMenu* mMenuItem, const QString& mFolderPath, bool mReportListe, int mPile,
                                 int mImgReport, const ClickHandler& mClickEvent) const
{
    if (!mMenuItem || mFolderPath.isEmpty())
        return;
    // A depth of -1 gives this level tag 10 and its subfolders, reached with depth 0, tag 20.
    const int baseTag = mPile == -1 ? kTopLevelTag : kEntryTag;
    for (const QString& path : Searchfile(mFolderPath, true, QStringLiteral("*"))) {
        const QString name = QFileInfo(path).fileName();
        if (!folderShown(mFolderPath, name))
            continue;
        const bool afterSeparator = name.startsWith(u'-');
        if (afterSeparator)
            CreateSeparator(mMenuItem);
        QAction* entry = addFolderEntry(mMenuItem, name, baseTag + (afterSeparator ? 1 : 0));
        // A folder entry's parent is its own submenu, which is the menu the next level must fill.
        LoadTreeReport(qobject_cast<QMenu*>(entry->parent()), path, mReportListe, mPile + 1, mImgReport, mClickEvent);
    }
    // All-rows mode changes the tag of files below the top level, never that of folders: at depth
    // 0 a file gets 22, or 23 with a leading "-".
    const int fileTag = mPile == -1 ? kTopLevelTag : (mReportListe ? kListFileTag : kEntryTag);
    for (const QString& path : Searchfile(mFolderPath, false, QStringLiteral("*"))) {
        const QFileInfo file(path);
        if (!file.isFile() || !isReportFile(file.suffix()))
            continue;
        const bool afterSeparator = file.fileName().startsWith(u'-');
        if (afterSeparator)
            CreateSeparator(mMenuItem);
        addFileEntry(mMenuItem, path, fileTag + (afterSeparator ? 1 : 0), mImgReport, mClickEvent);
    }
}

// Undoes captionFor: "R&&D" gives "R&D", while a single "&", even at the end, is dropped.
QString TReportMenu::plainCaption(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&') {
            plain += caption.at(i);
        } else if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
            plain += u'&';
            ++i;
        }
    }
    return plain;
}

int TReportMenu::tagOf(const QAction* entry)
{
    // An action the builder did not tag reads as 0, which entryPath takes as the end of the tree.
    return entry ? entry->property(kTagProperty).toInt() : 0;
}

int TReportMenu::imageOf(const QAction* entry)
{
    return entry ? entry->property(kImageProperty).toInt() : 0;
}

QString TReportMenu::hintOf(const QAction* entry)
{
    return entry ? entry->statusTip() : QString();
}

QMenu* TReportMenu::rootMenuOf(const QAction* entry)
{
    // Climbs until a menu's parent is no longer a menu, without looking at tags as entryPath does.
    QMenu* menu = containerOf(entry);
    while (menu) {
        auto* outer = qobject_cast<QMenu*>(menu->parent());
        if (!outer)
            break;
        menu = outer;
    }
    return menu;
}

TReportMenu::EntryPath TReportMenu::entryPath(const QAction* entry)
{
    EntryPath path;
    if (!entry)
        return path;
    path.name = plainCaption(entry->text());
    if (tagOf(entry) % 2 == 1)
        path.name.prepend(u'-');
    for (QMenu* menu = containerOf(entry); menu; menu = qobject_cast<QMenu*>(menu->parent())) {
        const int tag = tagOf(menu->menuAction());
        // Stops at an untagged menu or a top-level folder, whose name stays out of the path: for
        // Ventes/Nord/Liste.fr3 filled from depth -1, Nord has tag 20 and is kept, Ventes has 10
        // and ends the climb, leaving "Nord/" and "Liste".
        if (tag == 0 || tag == kTopLevelTag || tag == kTopLevelTag + 1)
            break;
        path.folderPart.prepend(plainCaption(menu->menuAction()->text()) + u'/');
    }
    return path;
}
