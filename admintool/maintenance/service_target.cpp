/*
 * Splits a database name into the server a service call goes to and the file path on it, then
 * attaches a services object there; the server field carries the choice from forDatabase to
 * attach.
 */
#include "admintool/maintenance/service_target.h"

#include "admintool/common/database_names.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"

namespace wyn {

namespace {

constexpr qint64 kNetworkError = 335544721; // isc_network_error: nothing listens

} // namespace

ServiceTarget ServiceTarget::forDatabase(const QString& name, const QString& localComputerName,
                                         const QString& embeddedOpenFile)
{
    ServiceTarget target;
    DatabaseNames::SplitDBName(name, target.server, target.path, localComputerName);
    // SplitDBName drops a port ("host/port:path"); the service manager needs it.
    const QString hostAndPort = db::Services::hostPart(name);
    if (hostAndPort.contains(u'/'))
        target.server = hostAndPort;
    if (target.server.isEmpty() || target.server.compare(localComputerName, Qt::CaseInsensitive) == 0)
        target.server = QStringLiteral("localhost");
    // Has to follow the rewrite to "localhost" above; a remote server keeps its name even when its
    // path equals the open file.
    if (!embeddedOpenFile.isEmpty() && target.server == u"localhost" && target.path == embeddedOpenFile)
        target.server.clear();
    return target;
}

void ServiceTarget::attach(db::Services& services, const QStringList& params) const
{
    services.setParams(params);
    services.setServer(server.isEmpty() ? path : server);
    try {
        services.attach();
    } catch (const db::DatabaseError& error) {
        // A refusal by a server that did answer is rethrown, not retried on the embedded engine.
        if (server != u"localhost" || error.firebirdCode() != kNetworkError)
            throw;
        services.setServer(path);
        services.attach();
    }
}

} // namespace wyn
