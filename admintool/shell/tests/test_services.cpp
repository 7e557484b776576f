// The service components borrow the active connection's account for one
// operation only, and a local connection's services are the embedded engine's.

#include "admintool/shell/service_components.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using namespace wyn;

namespace {

// Checks how ServiceComponents::use puts a connection's account into a db::Services member, runs a
// callback on it and clears the account afterwards. Every test builds on localConnection, which
// carries a server name although its protocol is Local. What the callback sees is copied out to
// locals, because the parameters are gone once use returns.
TIBConnection localConnection()
{
    TIBConnection connection;
    connection.Alias = "local";
    connection.Server = "DBHOST";
    connection.Protocol = TIBConnection::Local;
    connection.Username = "SYSDBA";
    connection.Password = "not-kept";
    return connection;
}

} // namespace

TEST(ServiceComponents, OnlyRemoteConnectionsNameTheirServer)
{
    TIBConnection connection = localConnection();
    // DBHOST is set but must not come back while the protocol is Local; below, changing the
    // protocol alone makes it appear.
    EXPECT_EQ(ServiceComponents::serverOf(connection), QString());
    connection.Protocol = TIBConnection::TcpIp;
    EXPECT_EQ(ServiceComponents::serverOf(connection), "DBHOST");
}

TEST(ServiceComponents, TheAccountIsLentForOneOperationOnTheEmbeddedEngine)
{
    ServiceComponents services;
    EXPECT_TRUE(services.IBProps.params().isEmpty());
    QStringList during;
    QString version;
    ServiceComponents::use(services.IBProps, localConnection(), [&](db::Services& service) {
        during = service.params();
        version = service.serverVersion();
    });
    EXPECT_TRUE(during.contains("password=not-kept"));
    EXPECT_FALSE(version.isEmpty());
    EXPECT_TRUE(services.IBProps.params().isEmpty());
    EXPECT_FALSE(services.IBProps.attached());
}

TEST(ServiceComponents, AFailingOperationStillTakesTheAccountBack)
{
    ServiceComponents services;
    // The exception must reach the caller of use, and the cleanup must also run on that path, or
    // the parameters would outlive the failed operation.
    EXPECT_THROW(ServiceComponents::use(
                     services.IBStat, localConnection(),
                     [](db::Services& service) { service.databaseStatistics("/nonexistent/folder/none.fdb"); }),
                 db::DatabaseError);
    EXPECT_TRUE(services.IBStat.params().isEmpty());
    EXPECT_FALSE(services.IBStat.attached());
}
