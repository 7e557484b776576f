#pragma once
// A loopback Firebird server of a test's own, started with the project's
// server script on a free port and stopped when the object goes. The test may
// freeze it (SIGSTOP) to play a server that no longer answers; it is thawed
// (SIGCONT) in every path: by thaw(), by the destructor, and by a guard that
// thaws it after a bound should the test hang on it.

#include "platform/db/tests/test_support.h"

#include <QString>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace db::test {

class DedicatedServer {
public:
    // Raises std::runtime_error when the server does not start.
    DedicatedServer();
    ~DedicatedServer();
    DedicatedServer(const DedicatedServer&) = delete;
    DedicatedServer& operator=(const DedicatedServer&) = delete;

    const ServerSettings& settings() const { return m_settings; }

    // Stops the server process; it thaws by itself after boundSeconds at the latest.
    void freeze(int boundSeconds);
    void thaw();
    bool frozen() const;
    // Ends the server process at once (SIGKILL), as a crash would.
    void kill();

private:
    void stopGuard();

    QTemporaryDir m_folder;
    ServerSettings m_settings;
    qint64 m_pid = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_thawed;
    bool m_frozen = false;
    std::thread m_guard;
};

} // namespace db::test
