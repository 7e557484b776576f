#pragma once
// Where a service call goes for a database name: the server part of the name,
// "localhost" when it has none or names this computer, or the embedded
// engine's service manager for the database this process has open on the
// embedded engine (no server can open a file this process holds) and, at
// attachment, when no server answers on loopback.

#include <QString>

namespace db {
class Services;
}

namespace wyn {

struct ServiceTarget {
    // Empty: the embedded engine's service manager.
    QString server;
    QString path;

    static ServiceTarget forDatabase(const QString& name, const QString& localComputerName,
                                     const QString& embeddedOpenFile = {});
    // Attaches services with params; a local server that does not answer
    // gives way to the embedded engine. Raises what the server refused.
    void attach(db::Services& services, const QStringList& params) const;
};

} // namespace wyn
