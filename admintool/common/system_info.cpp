/*
 * Gathers facts about files, disks, the operating system and the environment from Qt, stat and the
 * kernel's /sys tree, and turns database values into plain numbers. The methods keep no state
 * between calls. Whether the program runs from removable media is answered in a chain: the
 * program's path is looked up, its file system examined, and the block device's flag read only if
 * the file system's name doesn't decide. Lookups that fail give an empty text, zero or false, and
 * the two record-filling methods reset the caller's record before anything else.
 */
#include "admintool/common/system_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace wyn {

namespace {

#ifndef WYN_VERSION_MAJOR
// Only the major number is tested above, so a build that defines it must define the minor and
// patch numbers too.
#define WYN_VERSION_MAJOR 0
#define WYN_VERSION_MINOR 0
#define WYN_VERSION_PATCH 0
#endif

// A file that can't be opened gives an empty text. Trimming drops the line's newline, so callers
// can compare the result directly with a value such as "1".
QString readFirstLine(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// Network file systems and the media types the kernel tells by its file system name.
TMediaType mediaTypeOfFileSystem(const QString& fileSystem)
{
    static const QStringList remote = {QStringLiteral("nfs"),        QStringLiteral("nfs4"),  QStringLiteral("cifs"),
                                       QStringLiteral("smb3"),       QStringLiteral("smbfs"), QStringLiteral("sshfs"),
                                       QStringLiteral("fuse.sshfs"), QStringLiteral("9p")};
    if (remote.contains(fileSystem))
        return TMediaType::dtRemote;
    if (fileSystem == QStringLiteral("iso9660") || fileSystem == QStringLiteral("udf"))
        return TMediaType::dtCDROM;
    if (fileSystem == QStringLiteral("tmpfs") || fileSystem == QStringLiteral("ramfs"))
        return TMediaType::dtRAMDisk;
    // Unknown here means that the name alone doesn't decide; GetDiskInfo then asks the block
    // device.
    return TMediaType::dtUnknown;
}

// The block device (sdb) that holds a device number, through /sys/dev/block.
QString blockDeviceOf(dev_t device)
{
    // For example, device 8:17 resolves to a folder ending in block/sdb/sdb1; that folder has the
    // partition file, so one step up gives sdb.
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
    const QFileInfo info(link);
    // Network and memory file systems have device numbers without an entry here, which gives an
    // empty name.
    if (!info.exists())
        return {};
    QDir resolved(info.canonicalFilePath());
    // A partition's folder holds a "partition" file and sits inside its disk's folder.
    if (QFileInfo::exists(resolved.filePath(QStringLiteral("partition"))))
        resolved.cdUp();
    return resolved.dirName();
}

} // namespace

TVersionInfo SystemInfo::programVersion()
{
    TVersionInfo info;
    info.FileName = programPath();
    info.Major = info.ProductMajor = WYN_VERSION_MAJOR;
    info.Minor = info.ProductMinor = WYN_VERSION_MINOR;
    info.Release = info.ProductRelease = WYN_VERSION_PATCH;
    info.ProductName = QStringLiteral("Wynhaus");
    info.CompanyName = QStringLiteral("Quenz");
    info.Description = QStringLiteral("InterBase/Firebird administration tool");
    info.InternalName = QStringLiteral("WYN");
    info.OriginalFilename = QStringLiteral("WYN");
    // Build and PreRelease keep the values of a fresh record. The text is composed only after the
    // numbers above are set, and the two other version texts copy it.
    info.Version = TVersionInfo::versionText(info.Major, info.Minor, info.Release, info.Build, info.PreRelease);
    info.FileVersion = info.Version;
    info.ProductVersion = info.Version;
    return info;
}

QString SystemInfo::programPath()
{
    // Qt can tell the file path only while an application object exists. Callers take the empty
    // text to mean that the program is unknown.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

bool SystemInfo::GetFileVerInfo(const QString& fileName, TVersionInfo& info)
{
    // The reset comes first, so a false result leaves nothing in the record but the file name.
    info = TVersionInfo();
    info.FileName = fileName;
    const QString program = programPath();
    // Canonical paths are compared, so a link to the program is recognised as the program itself.
    if (!program.isEmpty() && QFileInfo(fileName).canonicalFilePath() == QFileInfo(program).canonicalFilePath()) {
        info = programVersion();
        // programVersion fills in its own path; the caller's spelling of the name is put back.
        info.FileName = fileName;
        return true;
    }
    const QFileInfo file(fileName);
    // Links are resolved first because the numbers usually stand only in the real name:
    // libfbclient.so may point to libfbclient.so.3.0.11. A missing file has no canonical path, so
    // its empty name fails the match below.
    const QString realName = QFileInfo(file.canonicalFilePath()).fileName();
    static const QRegularExpression versioned(
        QStringLiteral("^(.+)\\.so\\.(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(?:\\.(\\d+))?$"));
    const auto match = versioned.match(realName);
    if (!match.hasMatch())
        return false;
    // The first number is required by the pattern. Optional numbers that are absent are captured
    // as empty texts, which toInt turns into 0.
    info.Major = info.ProductMajor = match.captured(2).toInt();
    info.Minor = info.ProductMinor = match.captured(3).toInt();
    info.Release = info.ProductRelease = match.captured(4).toInt();
    info.Build = info.ProductBuild = match.captured(5).toInt();
    info.Description = match.captured(1);
    info.InternalName = match.captured(1);
    info.OriginalFilename = realName;
    // Skips the whole match and the library's stem, then drops empty captures, so this text has
    // just the numbers in the name: 3.0.11 stays 3.0.11, while Version below also carries the
    // build number and becomes 3.0.11.0.
    info.FileVersion =
        QStringList(match.capturedTexts().mid(2)).filter(QRegularExpression(QStringLiteral("."))).join(u'.');
    info.ProductVersion = info.FileVersion;
    info.Version = TVersionInfo::versionText(info.Major, info.Minor, info.Release, info.Build, false);
    return true;
}

QString SystemInfo::applicationDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString SystemInfo::GetTempDir()
{
    QString folder = QDir::tempPath();
    // The root folder already ends in a slash, so one is added only where it is lacking.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString SystemInfo::servicesFilePath()
{
    return QStringLiteral("/etc/services");
}

bool SystemInfo::IsKnownToShell(const QString& path)
{
    // Folders count as well as files, and a link whose target is gone gives false.
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool SystemInfo::isBlockDeviceRemovable(const QString& blockDevice, const QString& sysRoot)
{
    if (blockDevice.isEmpty())
        return false;
    // The name must be that of a whole disk, since partitions have no folder directly under block.
    // A missing flag file reads as empty text and so counts as not removable.
    return readFirstLine(QStringLiteral("%1/block/%2/removable").arg(sysRoot, blockDevice)) == QStringLiteral("1");
}

bool SystemInfo::GetDiskInfo(const QString& path, TDiskInfo& info)
{
    info = TDiskInfo();
    info.Sign = path;
    struct stat status {};
    // stat both tests that the path exists and supplies the device number for blockDeviceOf.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        info.MediaType = TMediaType::dtNotExists;
        return false;
    }
    const QStorageInfo storage(path);
    info.FileSystem = QString::fromLatin1(storage.fileSystemType());
    info.Device = QString::fromLocal8Bit(storage.device());
    info.VolumeLabel = storage.name();
    info.BlockDevice = blockDeviceOf(status.st_dev);
    if (storage.isValid() && storage.isReady()) {
        // Qt reports unknown sizes as -1. Raising them to 0 before the cast keeps them from
        // wrapping to huge unsigned values.
        info.BytesPerSector = std::uint64_t(qMax(storage.blockSize(), 0));
        info.Capacity = std::uint64_t(qMax<qint64>(storage.bytesTotal(), 0));
        info.FreeSpace = std::uint64_t(qMax<qint64>(storage.bytesFree(), 0));
        // Guards the divisions. With blocks of 4096 bytes, a capacity of 40960 gives 10 clusters.
        if (info.BytesPerSector > 0) {
            info.TotalClusters = info.Capacity / info.BytesPerSector;
            info.FreeClusters = info.FreeSpace / info.BytesPerSector;
        }
    }
    info.MediaType = mediaTypeOfFileSystem(info.FileSystem);
    // The file system's verdict goes first, so a disc with iso9660 stays dtCDROM even if its drive
    // is flagged removable. With no block device either, the type stays unknown and the result is
    // still true, as the path exists.
    if (info.MediaType == TMediaType::dtUnknown && !info.BlockDevice.isEmpty())
        info.MediaType = isBlockDeviceRemovable(info.BlockDevice) ? TMediaType::dtRemovable : TMediaType::dtFixed;
    return true;
}

bool SystemInfo::IsMediaRemovable()
{
    const QString program = programPath();
    TDiskInfo info;
    // The order matters: GetDiskInfo has to fill the record before its media type is read.
    return !program.isEmpty() && GetDiskInfo(program, info) && info.MediaType == TMediaType::dtRemovable;
}

QString SystemInfo::localComputerName()
{
    return QSysInfo::machineHostName().toUpper();
}

QString SystemInfo::GetOSName()
{
    return QSysInfo::prettyProductName();
}

QString SystemInfo::GetOSEdition()
{
    return QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion() + u' ' + QSysInfo::currentCpuArchitecture();
}

QString SystemInfo::GetLocalUserName()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString user = environment.value(QStringLiteral("USER"));
    // LOGNAME serves when USER is unset or empty; with neither, the result is empty.
    return user.isEmpty() ? environment.value(QStringLiteral("LOGNAME")) : user;
}

QStringList SystemInfo::GetEnvironmentList()
{
    QStringList lines = QProcessEnvironment::systemEnvironment().toStringList();
    lines.removeIf([](const QString& line) { return line.startsWith(u'='); });
    return lines;
}

QString SystemInfo::ShortenOSName(const QString& name)
{
    QString text = name;
    // The blank after "Pack" is part of the match, so "Service Pack 1" becomes "SP1". Matching is
    // case-sensitive.
    text.replace(QStringLiteral("Service Pack "), QStringLiteral("SP"));
    text.replace(QStringLiteral("Standard"), QStringLiteral("Std"));
    text.replace(QStringLiteral("Professional"), QStringLiteral("Pro"));
    text.replace(QStringLiteral("Enterprise"), QStringLiteral("Ent"));
    text.replace(QStringLiteral("Seven"), QStringLiteral("7"));
    // Replaced by a blank rather than removed, so that words on either side don't run together;
    // simplified() later collapses the surplus blanks.
    text.replace(QStringLiteral("(TM)"), QStringLiteral(" "));
    for (const QString& word : {QStringLiteral("Edition"), QStringLiteral("(R)"), QStringLiteral("NULL"),
                                QStringLiteral("\u00AE"), QStringLiteral("Microsoft")})
        text.remove(word);
    return text.simplified();
}

QString SystemInfo::ExpandEnvVars(const QString& text)
{
    static const QRegularExpression variable(QStringLiteral("%([A-Za-z_][A-Za-z0-9_]*)%|\\$([A-Za-z_][A-Za-z0-9_]*)"));
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString result;
    qsizetype last = 0;
    for (auto iterator = variable.globalMatch(text); iterator.hasNext();) {
        const auto match = iterator.next();
        // Just one of the two groups is filled: the first for %NAME%, the second for $NAME.
        const QString name = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        result += text.mid(last, match.capturedStart() - last);
        // An unknown variable stays as written, while one that is set but empty vanishes. Inserted
        // values aren't scanned again, so a value containing $NAME can't cause endless expansion.
        result += environment.contains(name) ? environment.value(name) : match.captured(0);
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

double SystemInfo::VarToFloatSafe(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    // Text is read with a decimal point whatever the user's locale, so "2.5" gives 2.5 and "2,5"
    // gives 0.
    const double number = value.toDouble(&ok);
    return ok ? number : 0;
}

qint64 SystemInfo::VarToIntSafe(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    // The integer conversion is tried first, because a detour through double would round large
    // 64-bit values.
    const qint64 number = value.toLongLong(&ok);
    if (ok)
        return number;
    // Catches text with a fraction: "2.5" fails above and is cut to 2 here. The limit lies just
    // below the largest qint64, so the cast can't overflow, and a NaN fails the comparison and
    // gives 0.
    const double floating = value.toDouble(&ok);
    return ok && std::abs(floating) < 9.2e18 ? qint64(floating) : 0;
}

} // namespace wyn
