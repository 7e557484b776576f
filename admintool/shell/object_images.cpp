/*
 * Builds a fixed table of small pictures once and hands them out by index. The constructor first
 * sets up the icon theme, then takes each picture from the theme by name or, failing that, draws
 * the letter and colour kImages holds at the same index. The two tables therefore have to stay in
 * step, entry by entry. pixmap and icon read the stored pictures, while actionIcon, resultMark and
 * eventImage work outside the table, by name or by event type.
 */
#include "admintool/shell/object_images.h"

#include <QHash>
#include <QPainter>
#include <QStandardPaths>

namespace wyn {

namespace {

// What drawImage needs for a picture: the letter, with a space meaning a blank image, and the
// colour of the square behind it.
struct ImageSpec {
    QChar glyph;
    // Written without an alpha part. QColor's constructor from a QRgb ignores alpha and makes the
    // colour opaque, so 0x2e6db4 paints solid.
    QRgb colour;
};

// Index 0 stays blank: the windows count their images from 1. 1 to 10 are
// the explorer's object kinds, in their order: database, domain, table, view,
// procedure, trigger, generator, exception, external function, role.
const ImageSpec kImages[ObjectImages::kCount] = {
    {u' ', 0x000000}, {u'D', 0x2e6db4}, {u'd', 0x6b8e23}, {u'T', 0x1f7a4d}, {u'V', 0x7a5c1f}, {u'P', 0x6a3d9a},
    {u'R', 0xb15928}, {u'G', 0x8b1a1a}, {u'X', 0xa33a3a}, {u'U', 0x1a7a1a}, {u'r', 0x2b5f8a}, {u'i', 0x3b6ea5},
    {u'G', 0x4d7f17}, {u'E', 0xc0392b}, {u'*', 0x5d6d7e}, {u'F', 0x7d3c98}, {u'Q', 0x1e8449}, {u'f', 0x566573},
    {u'K', 0xb7950b}, {u'H', 0x2874a6}, {u'C', 0x117a65}, {u'k', 0x935116}, {u'u', 0x6c3483}, {u'c', 0x1b4f72},
    {u'=', 0x5b2c6f}, {u'|', 0x5b2c6f}, {u'#', 0x5b2c6f}, {u'S', 0x0e6655}, {u'L', 0x7b7d7d}, {u'B', 0x4a235a},
    {u'N', 0x1a5276}, {u'?', 0x2e86c1}, {u'W', 0x873600}, {u'@', 0x1f618d}, {u'O', 0x196f3d}, {u'#', 0x154360},
    {u'M', 0x922b21}, {u'I', 0x1d8348}, {u'e', 0xaf601a}, {u'p', 0x76448a}, {u' ', 0x000000}, {u'Y', 0x7e5109},
    {u'c', 0x0b5345}, {u'v', 0x4d5656}, {u'g', 0x6e2c00}, {u'r', 0x512e5f}, {u'x', 0x78281f}, {u'l', 0x145a32},
    {u'j', 0x4a235a}, {u'y', 0x1b2631}, {u'z', 0x7d6608}, {u'~', 0x1a5276}, {u'n', 0x186a3b}, {u'b', 0x6c3483},
    {u'a', 0x1e8449}, {u'e', 0x2874a6}, {u'x', 0xa93226},
};

// The freedesktop name of each image, by index; empty: drawn.
const char* const kThemeNames[ObjectImages::kCount] = {
    "", // 0
    "server-database", // 1 database
    "code-typedef", // 2 domain
    "table", // 3 table
    "view-list-details", // 4 view
    "code-function", // 5 procedure
    "code-block", // 6 trigger
    "format-list-ordered", // 7 generator
    "dialog-warning", // 8 exception
    "code-variable", // 9 external function
    "system-users", // 10 role
    "document-properties", // 11 database properties
    "preferences-system", // 12 system tables
    "dialog-error", // 13
    "configure", // 14 preferences
    "text-field", // 15 field
    "text-x-sql", // 16 SQL editor, data
    "go-next", // 17 output parameter
    "", // 18
    "view-history", // 19 history, detail, input parameter
    "", // 20
    "view-sort-ascending", // 21 index
    "view-list-tree", // 22 constraints
    "dialog-ok-apply", // 23 held with the grant option, grant
    "window-duplicate", // 24 storage, cascade
    "folder-open", // 25 shadow, data file
    "go-up", // 26 dependant
    "go-down", // 27 dependency
    "", // 28
    "object-locked", // 29 primary key
    "insert-link", // 30 foreign key
    "flag", // 31 unique
    "checkbox", // 32 check
    "user-identity", // 33 user
    "dialog-ok", // 34 held
    "security-high", // 35 grant manager
    "tools-wizard", // 36 maintenance
    "network-server", // 37 server information
    "preferences-desktop-notification-bell", // 38 event watcher
    "utilities-system-monitor", // 39 performance monitor, code page
    "", // 40 cleared: nothing shown
    "checkmark", // 41 set
    "computer", // 42 client version
    "network-server-database", // 43 server version
    "",
    "",
    "",
    "",
    "",
    "",
    "", // 44 to 50
    "view-refresh", // 51 refresh
    "", // 52
    "code-class", // 53 codebase
    "list-add", // 54 add
    "document-edit", // 55 edit
    "edit-delete", // 56 delete
};

// Returns a null pixmap when there is no name or the theme lacks it; the callers take null as the
// sign to use their own fallback.
QPixmap themed(const char* name, QSize size)
{
    if (!*name || !QIcon::hasThemeIcon(QString::fromLatin1(name)))
        return {};
    return QIcon::fromTheme(QString::fromLatin1(name)).pixmap(size);
}

// Draws a rounded square in the spec's colour with a white bold letter in the middle. The table's
// fallbacks and the event images both come from here.
QPixmap drawImage(const ImageSpec& spec, QSize size)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined content, so it is cleared first; the corners outside the rounded
    // square stay transparent.
    pixmap.fill(Qt::transparent);
    // A blank image is a transparent pixmap of full size, not a null one, so an icon made from it
    // still takes up its space.
    if (spec.glyph == u' ')
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(spec.colour));
    painter.setPen(QColor(spec.colour).darker(140));
    // The half-pixel offset puts the one-pixel outline on pixel centres, which keeps it sharp
    // under antialiasing. At 16 x 16 the outline runs from 0.5 to 15.5.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 3, 3);
    QFont font = painter.font();
    // Leaves room for the border: a 16-pixel square gets an 11-pixel letter.
    font.setPixelSize(size.height() - 5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(spec.glyph));
    return pixmap;
}

} // namespace

// Built on the first call. QPixmap needs the application object, so that call must come after it
// has been created.
const ObjectImages& ObjectImages::instance()
{
    static const ObjectImages images;
    return images;
}

ObjectImages::ObjectImages()
{
    // Has to come before the loop: the lookups use the search paths and theme names set here, and
    // a picture drawn because of a failed lookup stays in the list, as nothing loads it again.
    useIconTheme();
    // Appends exactly one picture per index, so the position in m_pixmaps is the image number and
    // count() ends up as kCount.
    for (int index = 0; index < kCount; ++index) {
        const QPixmap picture = themed(kThemeNames[index], size());
        m_pixmaps.append(picture.isNull() ? drawImage(kImages[index], size()) : picture);
    }
}

void ObjectImages::useIconTheme()
{
    // Platforms without a desktop (offscreen) look for themes in the
    // resources only; the installed ones are in the system's data folders.
    QStringList searchPaths = QIcon::themeSearchPaths();
    // Folders already in the list are skipped, so calling this again does not make it grow. New
    // ones go to the end and leave the existing paths their precedence.
    for (const QString& folder : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                           QStandardPaths::LocateDirectory))
        if (!searchPaths.contains(folder))
            searchPaths << folder;
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setFallbackThemeName(FallbackTheme);
    // "hicolor" is what Qt reports when the platform names no theme.
    const QString current = QIcon::themeName();
    // A theme the desktop really names is left alone; the fallback then only fills in the names it
    // lacks.
    if (current.isEmpty() || current == QStringLiteral("hicolor"))
        QIcon::setThemeName(FallbackTheme);
}

// Looks the mark up by its own theme name first, because the list's pictures 10 and 11 are chosen
// for other uses. Without a themed mark it returns whatever the constructor stored at 11 for a
// failure or 10 for a success.
QPixmap ObjectImages::resultMark(bool failed) const
{
    const QPixmap picture = themed(failed ? "dialog-error" : "dialog-ok-apply", size());
    return picture.isNull() ? pixmap(failed ? 11 : 10) : picture;
}

// Being static, this does not set up the theme itself: useIconTheme, or the constructor that calls
// it, has to run first for the added folders and the fallback theme to count. The hash is built
// once, on the first call.
QIcon ObjectImages::actionIcon(const QString& actionName)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("acConnect"), QStringLiteral("network-connect")},
        {QStringLiteral("acCMConnect"), QStringLiteral("network-connect")},
        {QStringLiteral("acDisconnect"), QStringLiteral("network-disconnect")},
        {QStringLiteral("acExit"), QStringLiteral("application-exit")},
        {QStringLiteral("acDBProps"), QStringLiteral("document-properties")},
        {QStringLiteral("acPrefs"), QStringLiteral("configure")},
        {QStringLiteral("acSQLE"), QStringLiteral("text-x-sql")},
        {QStringLiteral("acHistory"), QStringLiteral("view-history")},
        {QStringLiteral("acEW"), QStringLiteral("preferences-desktop-notification-bell")},
        {QStringLiteral("acPM"), QStringLiteral("utilities-system-monitor")},
        {QStringLiteral("acUM"), QStringLiteral("system-users")},
        {QStringLiteral("acGM"), QStringLiteral("security-high")},
        {QStringLiteral("acCB"), QStringLiteral("code-class")},
        {QStringLiteral("acDM"), QStringLiteral("tools-wizard")},
        {QStringLiteral("acSI"), QStringLiteral("network-server")},
        {QStringLiteral("acRefresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("acWindowCascade"), QStringLiteral("window-duplicate")},
        {QStringLiteral("acWindowTileHorizontal"), QStringLiteral("view-split-top-bottom")},
        {QStringLiteral("acWindowTileVertical"), QStringLiteral("view-split-left-right")},
        {QStringLiteral("acAbout"), QStringLiteral("help-about")},
        {QStringLiteral("acCMNew"), QStringLiteral("list-add")},
        {QStringLiteral("acCMEdit"), QStringLiteral("document-edit")},
        {QStringLiteral("acCMDel"), QStringLiteral("edit-delete")},
    };
    const QString name = names.value(actionName);
    // An action missing from the hash and a name missing from the theme end alike, in a null icon;
    // no letter is drawn here.
    if (name.isEmpty() || !QIcon::hasThemeIcon(name))
        return {};
    return QIcon::fromTheme(name);
}

QPixmap ObjectImages::pixmap(int index) const
{
    // The range check covers both ends, so an index of -1 or 57 gives a null pixmap instead of
    // reading outside the list.
    return index >= 0 && index < count() ? m_pixmaps[index] : QPixmap();
}

QIcon ObjectImages::icon(int index) const
{
    const QPixmap image = pixmap(index);
    return image.isNull() ? QIcon() : QIcon(image);
}

// Drawn anew at each call and never taken from the theme. The enum's numeric value is the index
// into the table below, so the two must keep the same order.
QIcon ObjectImages::eventImage(TEventLogType type) const
{
    static const ImageSpec kEventImages[] = {
        {u' ', 0},        {u'i', 0x2e86c1}, {u'!', 0xd68910}, {u'x', 0xc0392b}, {u'd', 0x1e8449},
        {u'>', 0x6c3483}, {u'1', 0x566573}, {u'2', 0x566573}, {u'3', 0x566573}, {u'4', 0x566573},
    };
    const int index = int(type);
    // The table has ten entries, so types 1 to 9 get an image. Type 0 and values past the table
    // give a null icon.
    if (index <= 0 || index >= int(std::size(kEventImages)))
        return {};
    return QIcon(drawImage(kEventImages[index], size()));
}

} // namespace wyn
