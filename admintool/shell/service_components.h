#pragma once
// The data module's service components: security, server properties,
// configuration, statistics and validation. They keep no credentials of
// their own: each use gives one of them the active connection's user and
// password, and takes them back when the operation ends, however it ends.
// A local connection's services are the embedded engine's service manager;
// a remote one's are its server's.

#include "admintool/common/ib_connection.h"
#include "platform/db/services.h"

#include <functional>

namespace wyn {

class ServiceComponents {
public:
    db::Services IBSS;
    db::Services IBProps;
    db::Services IBCS;
    db::Services IBStat;
    db::Services IBVS;

    // The statistics show system relations and record versions.
    static constexpr int kStatisticsOptions = db::Services::SystemRelations | db::Services::RecordVersions;
    static constexpr int kValidationOptions = db::Services::ValidateDatabase | db::Services::CheckRecordFragments;

    // "" (the embedded engine) for a local connection, else the connection's server.
    static QString serverOf(const TIBConnection& connection);

    // Attaches the service with the connection's account, runs the work,
    // then detaches and forgets the account. The work's exceptions go on.
    static void use(db::Services& service, const TIBConnection& connection,
                    const std::function<void(db::Services&)>& work);
};

} // namespace wyn
