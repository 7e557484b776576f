/*
 * Answers in two steps: a file test on the server program, then a login to the service manager,
 * which Run tries only when the file test has passed.
 */
#include "tools/galvo/UGalvo.h"

#include "platform/db/database_error.h"
#include "platform/db/services.h"

#include <QFileInfo>

TGalvoProbe::TGalvoProbe(Location location, QString serverAddress, QStringList adminParams)
    : mLocation(std::move(location)),
      mServerAddress(std::move(serverAddress)),
      mAdminParams(std::move(adminParams))
{}

TGalvoProbe::Location TGalvoProbe::SystemLocation()
{
    return {qEnvironmentVariable("FIREBIRD"), QStringLiteral("/usr/sbin/firebird")};
}

bool TGalvoProbe::IsServerInstalled() const
{
    // A root that is set decides alone: with FIREBIRD=/opt/fb only /opt/fb/bin/firebird is tested,
    // and the default path is no second chance.
    const QString program = mLocation.firebirdRoot.isEmpty() ? mLocation.defaultServerProgram
                                                             : mLocation.firebirdRoot + QStringLiteral("/bin/firebird");
    const QFileInfo info(program);
    return info.isFile() && info.isExecutable();
}

bool TGalvoProbe::CanAttachServiceManager() const
{
    try {
        db::Services services;
        services.setServer(mServerAddress);
        services.setParams(mAdminParams);
        services.attach();
        services.serverVersion();
        services.detach();
        return true;
    } catch (const db::DatabaseError&) {
        // A server that does not answer ends here just as a wrong password does, so Run gives 2
        // for both.
        return false;
    }
}

int TGalvoProbe::Run() const
{
    if (!IsServerInstalled())
        return 0;
    return CanAttachServiceManager() ? 1 : 2;
}
