/*
 * Registers file types and icons in a user's data folder and asks which program opens a type. A
 * caller writes the type package and the icons first and refreshes the caches last, since the
 * desktop tools build their caches from those files. Failures to write raise an OsError, while
 * missing or failing desktop tools are passed over. The folder is a parameter of the writing
 * methods, so they work on any folder, not only the user's own.
 */
#include "platform/os/desktop_integration.h"

#include "platform/os/os_error.h"
#include "platform/os/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace os {

namespace {

constexpr int ToolTimeoutMilliseconds = 30000;

QString hicolorFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/icons/hicolor");
}

// Best effort: a tool that is not installed, cannot be run or returns an error code does not
// disturb the caller.
void runWhenInstalled(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return;
    try {
        Processes::run(path, arguments, ToolTimeoutMilliseconds);
    } catch (const OsError&) {}
}

} // namespace

QString DesktopIntegration::userDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty result is passed on as it is, because cleanPath is meant for real paths only.
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString DesktopIntegration::defaultHandler(const QString& mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    try {
        const Processes::Result result = Processes::run(
            xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType}, ToolTimeoutMilliseconds);
        // Output is used only after a normal end in time. An empty answer thus covers no handler,
        // no tool and a failed query alike.
        if (result.exitCode != 0 || result.timedOut)
            return {};
        return QString::fromUtf8(result.output).trimmed();
    } catch (const OsError&) {
        return {};
    }
}

QString DesktopIntegration::mimePackagePath(const QString& dataFolder, const QString& packageName)
{
    // Folder "/d" and package "tamro" give "/d/mime/packages/tamro.xml".
    return dataFolder + QStringLiteral("/mime/packages/") + packageName + QStringLiteral(".xml");
}

void DesktopIntegration::writeMimePackage(const QString& dataFolder, const QString& packageName,
                                          const QList<MimeType>& types)
{
    const QString path = mimePackagePath(dataFolder, packageName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw OsError(QStringLiteral("Impossible de créer le dossier de « %1 »").arg(path));
    // Writes to a temporary file that replaces the old package only on commit. Leaving early by an
    // exception keeps the previous package whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OsError(QStringLiteral("Impossible d'écrire « %1 »").arg(path));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const MimeType& type : types) {
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), type.type);
        xml.writeTextElement(QStringLiteral("comment"), type.comment);
        // An attribute goes to the element written just before it, so each of these pairs must
        // stay together and in this order.
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), type.glob);
        if (!type.icon.isEmpty()) {
            xml.writeEmptyElement(QStringLiteral("icon"));
            xml.writeAttribute(QStringLiteral("name"), type.icon);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Writing errors are checked first: with one present, commit is not called and the incomplete
    // text is thrown away.
    if (xml.hasError() || !file.commit())
        throw OsError(QStringLiteral("Impossible d'écrire « %1 »").arg(path));
}

QString DesktopIntegration::iconFolder(const QString& dataFolder)
{
    // The size is fixed: the icon is filed under 48x48 whatever the source image measures, as
    // nothing here scales it.
    return hicolorFolder(dataFolder) + QStringLiteral("/48x48/mimetypes");
}

void DesktopIntegration::installIcon(const QString& dataFolder, const QString& sourceFile, const QString& iconName)
{
    const QString folder = iconFolder(dataFolder);
    if (!QDir().mkpath(folder))
        throw OsError(QStringLiteral("Impossible de créer le dossier « %1 »").arg(folder));
    // The icon takes the given name but keeps the source's last extension: "logo.v2.png" installed
    // as "releve" becomes "releve.png".
    const QString target = folder + QLatin1Char('/') + iconName + QLatin1Char('.') + QFileInfo(sourceFile).suffix();
    // QFile::copy does not overwrite, so an icon from an earlier installation has to go first. A
    // missing file is no error here.
    QFile::remove(target);
    if (!QFile::copy(sourceFile, target))
        throw OsError(QStringLiteral("Impossible de copier « %1 »").arg(sourceFile));
}

void DesktopIntegration::refreshCaches(const QString& dataFolder)
{
    runWhenInstalled(QStringLiteral("update-mime-database"), {dataFolder + QStringLiteral("/mime")});
    // The icon cache is left alone when no icon folder exists. The -f option rebuilds a cache that
    // looks current, and -t accepts a folder without a theme index.
    if (QFileInfo::exists(hicolorFolder(dataFolder)))
        runWhenInstalled(QStringLiteral("gtk-update-icon-cache"),
                         {QStringLiteral("-f"), QStringLiteral("-t"), hicolorFolder(dataFolder)});
}

} // namespace os
