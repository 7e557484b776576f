#pragma once
// System facts the tool uses: version data of files, the per-user folders,
// whether the program runs from removable media (its files then stay next to
// it), the computer's name, and safe conversions of database values.

#include "admintool/common/disk_info.h"
#include "admintool/common/version_info.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace wyn {

class SystemInfo {
public:
    // The tool's own file gets the built-in version data; a shared library its
    // versioned name's numbers (libfbclient.so.3.0.11 gives 3.0.11). False and
    // an emptied record when there is none.
    static bool GetFileVerInfo(const QString& fileName, TVersionInfo& info);
    static TVersionInfo programVersion();
    static QString programPath();

    // The per-user folder of application data (where earlier versions kept
    // their connection file): the user's configuration folder.
    static QString applicationDataFolder();
    // With its trailing separator.
    static QString GetTempDir();
    // The services file that names the server's port ("gds_db").
    static QString servicesFilePath();
    static bool IsKnownToShell(const QString& path);

    static bool IsMediaRemovable();
    static bool GetDiskInfo(const QString& path, TDiskInfo& info);
    // Removable as the kernel reports it for a block device (sdb, mmcblk0).
    static bool isBlockDeviceRemovable(const QString& blockDevice, const QString& sysRoot = QStringLiteral("/sys"));

    // Upper case, as the default server of local database paths.
    static QString localComputerName();
    static QString GetOSName();
    static QString GetOSEdition();
    static QString GetLocalUserName();
    static QStringList GetEnvironmentList();
    static QString ShortenOSName(const QString& name);
    // %NAME% and $NAME are replaced by the variable's value.
    static QString ExpandEnvVars(const QString& text);

    static double VarToFloatSafe(const QVariant& value);
    static qint64 VarToIntSafe(const QVariant& value);
};

} // namespace wyn
