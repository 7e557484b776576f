// Connecting to a database server that cannot be reached: the attempt gives
// up with the server's reason instead of keeping the start-up frozen.

#include "framework_test_support.h"

#include "platform/db/database.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A port on the loopback: listening but never answering (the kernel accepts
// the connection, nobody speaks), or closed (nothing listens there).
class LoopbackPort {
public:
    explicit LoopbackPort(bool listening)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (listening) {
            ::listen(m_socket, 4);
        } else {
            ::close(m_socket);
            m_socket = -1;
        }
    }
    ~LoopbackPort()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

class UnreachableServerTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        frameworktest::useTestInstallation();
        savedLimit = Session::current().installation.serverCallTimeLimit;
        Session::current().installation.serverCallTimeLimit = 2;
    }
    void TearDown() override { Session::current().installation.serverCallTimeLimit = savedLimit; }

    int savedLimit = 0;
};

TEST_P(UnreachableServerTest, ConnectingGivesUpWithTheServersReason)
{
    const LoopbackPort server(GetParam());
    TGlobalFunction functions;
    functions.DBBrelac->setDatabaseName(QStringLiteral("127.0.0.1/%1:/nowhere/TAMRO.FDB").arg(server.port()));
    // A server that never answers kept this waiting for the engine's three
    // minutes, the splash frozen all along.
    EXPECT_FALSE(functions.ConnectDataBase(QStringLiteral("USERPUBLIC"), QStringLiteral("secret")));
    EXPECT_FALSE(functions.DBBrelac->connected());
    EXPECT_FALSE(functions.LastConnectError().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SilentOrClosed, UnreachableServerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("SilentServer") : std::string("ClosedPort");
                         });

} // namespace
