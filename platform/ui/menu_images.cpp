#include "platform/ui/menu_images.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace ui {

namespace {

struct ThemedImage {
    int index;
    const char* iconName;
};

// What each index of the menu image list shows, as a freedesktop icon name.
// Sorted by index.
const ThemedImage kThemedImages[] = {
    {0, "server-database"}, // database
    {1, "view-list-tree"}, // tree of a company and its members
    {2, "help-contents"}, // documentation
    {3, "list-add-user"}, // new person
    {4, "edit-find"}, // search
    {5, "view-form"}, // form frame
    {6, "view-choose"}, // attribute views
    {7, "resource-group-new"}, // new company
    {8, "view-catalog"}, // reference tables
    {9, "application-pdf"}, // PDF file
    {10, "format-list-unordered"}, // report variables, bullets
    {11, "system-run"}, // operation
    {12, "view-filter"}, // filter the list
    {13, "configure"}, // tools, settings
    {15, "view-list-details"}, // data grid, journal, list window
    {16, "x-office-spreadsheet"}, // number column
    {17, "document-print"}, // print, documents
    {18, "preferences-desktop-font"}, // font
    {19, "document-print-preview"}, // print preview
    {20, "edit-find-replace"}, // advanced search
    {21, "code-function"}, // function
    {22, "object-locked"}, // constraint
    {23, "security-high"}, // grant
    {24, "document-edit"}, // report editor
    {25, "user-away"}, // away from the planning
    {26, "go-previous"}, // previous
    {27, "mail-message"}, // mail
    {28, "code-variable"}, // field
    {29, "document-save-as"}, // save as
    {30, "go-next"}, // next
    {31, "view-refresh"}, // parameters refresh
    {32, "code-block"}, // block
    {33, "mail-send"}, // mailing
    {34, "edit-delete"}, // delete
    {35, "view-refresh"}, // refresh
    {36, "document-multiple"}, // record reports
    {37, "archive-extract"}, // archives
    {38, "utilities-system-monitor"}, // performance monitor
    {39, "document-open"}, // open
    {40, "dialog-ok-apply"}, // flag set
    {41, "emblem-favorite"}, // follow-up menu
    {42, "object-locked"}, // record locks
    {43, "user-identity"}, // user
    {45, "view-list-text"}, // list reports
    {48, "run-build"}, // compile
    {49, "mail-send"}, // outgoing
    {50, "mail-receive"}, // incoming
    {51, "document-save"}, // save
    {52, "media-playback-start"}, // execute
    {53, "code-context"}, // SQL mode
    {54, "view-statistics"}, // query engine
    {55, "edit-undo"}, // undo
    {56, "edit-redo"}, // redo
    {57, "view-calendar-upcoming-events"}, // deadlines
    {60, "view-task"}, // tasks
    {63, "folder"}, // dossiers
    {65, "document-new"}, // create
    {66, "document-edit"}, // edit
    {67, "insert-table"}, // table
    {68, "document-print"}, // reports
    {69, "document-new-from-template"}, // report block
    {70, "go-home"}, // towns
    {72, "insert-table"}, // tables
    {73, "server-database"}, // database tables
    {74, "view-list-text"}, // columns
    {75, "document-export"}, // export
    {76, "help-about"}, // about
    {77, "dashboard-show"}, // dashboards
    {78, "dialog-warning"}, // alerts
    {80, "view-calendar"}, // planning
    {81, "system-users"}, // resources
    {83, "internet-web-browser"}, // internet
    {86, "edit-copy"}, // copy script
    {89, "edit-clear"}, // cancel the filter
    {90, "view-refresh"}, // reload the page
    {91, "go-next"}, // forward, next page
    {92, "go-previous"}, // back
    {93, "applications-internet"}, // extranet
    {94, "emblem-favorite"}, // favourite
    {95, "view-pim-contacts"}, // contact records
    {96, "view-list-details"}, // details
    {97, "office-chart-bar"}, // chart
    {100, "flag"}, // end of follow-up reason
    {101, "chronometer"}, // working times
    {102, "server-database"}, // database console
    {104, "text-x-script"}, // scripts
    {108, "document-import"}, // generic import
    {109, "user-offline"}, // offline
    {110, "user-online"}, // online
    {111, "preferences-system"}, // options
    {115, "document-import"}, // import and export
    {117, "network-workgroup"}, // the organisation's portal
    {118, "chronometer"}, // simple working times
    {119, "bookmarks"}, // favourites
    {120, "dialog-ok"}, // OK
    {121, "window-close"}, // cancel, close
    {122, "object-locked"}, // locked record
    {123, "system-run"}, // execute SQL
    {124, "application-exit"}, // quit the application
    {126, "media-playback-start"}, // run
    {128, "folder-documents"}, // follow-up definitions
    {130, "plugins"}, // add-ons
    {131, "wallet-open"}, // expense notes
    {132, "document-edit"}, // analysis domains, report designer
    {136, "go-home"}, // the browser's home page
    {137, "bookmark-new"}, // add to the favourites
    {139, "im-user"}, // my contacts
    {140, "help-browser"}, // knowledge base, help
    {141, "process-stop"}, // stop loading
    {143, "list-add"}, // add
    {145, "system-users"}, // people, groups
    {146, "view-financial-list"}, // invoices and orders
    {147, "view-financial-account-investment"}, // inventory
    {148, "view-list-tree"}, // collapse all
    {149, "meeting-attending"}, // partners
    {150, "package"}, // articles and services
    {155, "user"}, // name
    {156, "dialog-information"}, // no alert
    {157, "view-calendar-day"}, // tied to a planning element (an invitation's copy, an element's booking)
    {158, "office-chart-pie"}, // analysis, cube
    {159, "plugins"}, // modules, add-ons
    {161, "tools-wizard"}, // report wizard
    {164, "x-office-spreadsheet"}, // Excel export
    {165, "go-home"}, // home page
    {166, "list-remove"}, // remove
    {167, "list-add"}, // add a member
    {168, "view-form"}, // data
    {173, "system-software-update"}, // update available
    {174, "flag-red"}, // priority
    {175, "user"}, // adviser
    {176, "overflow-menu"}, // more
    {177, "insert-text-frame"}, // report block
    {179, "im-user"}, // clients
    {180, "office-chart-line"}, // forecast analysis
    {182, "view-calendar-timeline"}, // forecast
    {185, "flag-green"}, // forecast kind
    {188, "configure"}, // invoicing settings
    {189, "document-save-all"}, // backup
};

} // namespace

QString MenuImages::themeIconName(int index)
{
    for (const ThemedImage& image : kThemedImages)
        if (image.index == index)
            return QString::fromLatin1(image.iconName);
    return {};
}

QList<int> MenuImages::themedIndexes()
{
    QList<int> indexes;
    for (const ThemedImage& image : kThemedImages)
        indexes << image.index;
    return indexes;
}

MenuImages& MenuImages::instance()
{
    static MenuImages images;
    return images;
}

QString MenuImages::resourcePath(int index)
{
    return QStringLiteral(":/ImgMenuV3/%1.png").arg(index, 3, 10, QLatin1Char('0'));
}

void MenuImages::setImageFolder(const QString& folder)
{
    m_folder = folder;
    m_cache.clear();
}

void MenuImages::useFallbackTheme(const QString& themeName)
{
    // Platforms without a desktop (offscreen) look for themes in the resources
    // only; the installed themes are in the system's data folders.
    QStringList searchPaths = QIcon::themeSearchPaths();
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                           QStandardPaths::LocateDirectory))
        if (!searchPaths.contains(folder))
            searchPaths << folder;
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(themeName);
    // "hicolor" is what Qt reports when the platform knows no theme; it holds
    // application icons only.
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QStringLiteral("hicolor"))
        QIcon::setThemeName(themeName);
    m_cache.clear();
}

QString MenuImages::filePath(int index) const
{
    if (QFile::exists(resourcePath(index)))
        return resourcePath(index);
    if (!m_folder.isEmpty()) {
        const QString onDisk = QDir(m_folder).filePath(QStringLiteral("%1.png").arg(index, 3, 10, QLatin1Char('0')));
        if (QFile::exists(onDisk))
            return onDisk;
    }
    return {};
}

bool MenuImages::hasPicture(int index) const
{
    return !filePath(index).isEmpty();
}

QIcon MenuImages::standIn(int index)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A colour per index, so that neighbouring buttons stay apart.
    painter.setBrush(QColor::fromHsv((index * 47) % 360, 90, 200));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    painter.end();
    return QIcon(picture);
}

QIcon MenuImages::icon(int index)
{
    if (index < 0)
        return {};
    const auto cached = m_cache.constFind(index);
    if (cached != m_cache.constEnd())
        return cached.value();
    const QString path = filePath(index);
    QIcon made = path.isEmpty() ? QIcon() : QIcon(path);
    if (made.isNull() && QIcon::hasThemeIcon(themeIconName(index)))
        made = QIcon::fromTheme(themeIconName(index));
    if (made.isNull()) {
        made = standIn(index);
        m_standIns.insert(index, made.cacheKey());
    } else {
        m_standIns.remove(index);
    }
    m_cache.insert(index, made);
    return made;
}

bool MenuImages::isStandIn(const QIcon& icon) const
{
    if (icon.isNull())
        return false;
    for (const qint64 key : m_standIns)
        if (key == icon.cacheKey())
            return true;
    return false;
}

QList<int> MenuImages::standInIndexes() const
{
    QList<int> indexes = m_standIns.keys();
    std::sort(indexes.begin(), indexes.end());
    return indexes;
}

void MenuImages::apply(QObject* root)
{
    if (!root)
        return;
    const auto give = [this](QObject* object) {
        const QVariant index = object->property("imageIndex");
        if (!index.isValid())
            return;
        if (auto* button = qobject_cast<QAbstractButton*>(object))
            button->setIcon(icon(index.toInt()));
        else if (auto* action = qobject_cast<QAction*>(object))
            action->setIcon(icon(index.toInt()));
    };
    give(root);
    for (QObject* child : root->findChildren<QObject*>())
        give(child);
}

} // namespace ui
