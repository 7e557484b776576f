/*
 * Builds the folder's path as plain text, creates whatever part of it is missing, and narrows
 * permissions to the user. resolve does not touch the disk, so create has to follow before files
 * are written there.
 */
#include "admintool/shell/data_folder.h"

#include "admintool/common/wyn_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace wyn {

namespace {

// The execute bits are what let the user enter the folder; the file set below has none.
constexpr QFileDevice::Permissions kUserOnlyFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
constexpr QFileDevice::Permissions kUserOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;

QString withDelimiter(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString DataFolder::resolve(bool removable, const QString& programFolder, const QString& applicationDataFolder,
                            const QString& companyName, const QString& productName)
{
    if (removable)
        return withDelimiter(programFolder);
    // "/home/u/share" with "Co" and "Prod" gives "/home/u/share/Co/Prod/"; a delimiter already
    // there is not doubled.
    return withDelimiter(withDelimiter(withDelimiter(applicationDataFolder) + companyName) + productName);
}

void DataFolder::create(const QString& path, bool restrictExisting)
{
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    QStringList missing;
    // Walks up to the first existing folder. With only /a present, /a/b/c yields /a/b, then
    // /a/b/c, parents first as mkdir needs them.
    for (QString folder = target; !folder.isEmpty() && !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        // A root is its own parent; without this stop a missing root would loop forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folder : missing) {
        // A failed mkdir is accepted when the folder exists by now, as when another process has
        // just made it.
        if (!QDir().mkdir(folder, kUserOnlyFolder) && !QFileInfo(folder).isDir())
            throw WynError(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    }
    // Catches a plain file at the target path, which leaves the missing list empty.
    if (!QFileInfo(target).isDir())
        throw WynError(QStringLiteral("Cannot create folder \"%1\".").arg(target));
    if (restrictExisting)
        QFile::setPermissions(target, kUserOnlyFolder);
}

void DataFolder::restrictFile(const QString& fileName)
{
    if (QFileInfo::exists(fileName))
        QFile::setPermissions(fileName, kUserOnlyFile);
}

} // namespace wyn
