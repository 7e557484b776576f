#pragma once
// Database names as connections store them (a local path, server:path, the
// Firebird forms host/port:path and inet://host:port/path, or a UNC path):
// their server and file parts, and the file path that file-level tools can open.

#include <QString>

namespace wyn {

class DatabaseNames {
public:
    // The server is the local computer name (upper case) for a name without one.
    static void SplitDBName(const QString& name, QString& server, QString& path,
                            const QString& localComputerName = defaultComputerName());
    // The name without "localhost:" when that is an existing file; otherwise the
    // server's administrative share for a drive-letter path (\\srv\C\data\x.fdb),
    // the path itself for a POSIX path of this computer, and empty when no file
    // path can reach the database.
    static QString DBNameToUNC(const QString& name, const QString& localComputerName = defaultComputerName());

    // host/port:path and inet://host[:port]/path as host:path; other names unchanged.
    static QString withoutPortAndScheme(const QString& name);
    static QString defaultComputerName();
};

} // namespace wyn
