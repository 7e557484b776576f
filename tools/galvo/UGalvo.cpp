#include "tools/galvo/UGalvo.h"

#include "platform/db/database_error.h"
#include "platform/db/services.h"

#include <QFileInfo>
#include <QTimer>

TGalvoProbe::TGalvoProbe(Location location, QString serverAddress, QStringList adminParams)
    : mLocation(std::move(location)), mServerAddress(std::move(serverAddress)), mAdminParams(std::move(adminParams))
{
}

TGalvoProbe::Location TGalvoProbe::SystemLocation()
{
    return {qEnvironmentVariable("FIREBIRD"), QStringLiteral("/usr/sbin/firebird")};
}

bool TGalvoProbe::IsServerInstalled() const
{
    const QString program = mLocation.firebirdRoot.isEmpty()
        ? mLocation.defaultServerProgram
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
    } catch (const db::DatabaseError &) {
        return false;
    }
}

int TGalvoProbe::Run() const
{
    if (!IsServerInstalled())
        return 0;
    return CanAttachServiceManager() ? 1 : 2;
}

TFGalvo::TFGalvo(const TGalvoProbe &probe, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), mProbe(probe)
{
    setObjectName(QStringLiteral("FGalvo"));
    setWindowTitle(QStringLiteral("FireBird installation Tester"));
    setFixedSize(160, 35);
}

void TFGalvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The work starts once the window is up; its answer is the exit code.
    QTimer::singleShot(0, this, [this] { done(mProbe.Run()); });
}
