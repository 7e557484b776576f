/*
 * Starts a private Firebird server through a bash script and reads its address, login and process
 * id back from files the script leaves in a temporary folder. Signals sent to that process id
 * freeze, thaw or kill the server. A guard thread shares the frozen flag with the test under one
 * mutex and sends the thaw itself if the bound runs out first. Stopping the guard thaws before
 * joining, so the join does not wait for the bound.
 */
#include "platform/db/tests/dedicated_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace db::test {

namespace {

// A port nobody listens on now, from the system.
int freePort()
{
    const int socketId = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads back the port it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (socketId < 0 || bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (socketId >= 0)
            close(socketId);
        throw std::runtime_error("no free port");
    }
    // The port must be released here, or the server could not bind it.
    close(socketId);
    return ntohs(address.sin_port);
}

QString script()
{
    const QString source = qEnvironmentVariable("TAMRO_SOURCE_DIR");
    return QDir(source.isEmpty() ? QStringLiteral(".") : source).filePath(QStringLiteral("scripts/firebird-server.sh"));
}

bool runScript(const QString& action, const QString& folder, int port)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAMRO_FB_PORT"), QString::number(port));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("bash"), {script(), action, folder});
    // A script still running after 120000 ms counts as failed, just like a crash or a nonzero exit
    // code.
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The value of "export NAME=value" in the script's env file.
QString envValue(const QString& text, const QString& name)
{
    // The prefix ends in "=", so a longer name that merely begins with this one does not match. A
    // name that is absent gives an empty string.
    const QString prefix = QStringLiteral("export %1=").arg(name);
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return {};
}

} // namespace

DedicatedServer::DedicatedServer()
{
    const QString folder = m_folder.filePath(QStringLiteral("server"));
    const int port = freePort();
    if (!runScript(QStringLiteral("start"), folder, port))
        throw std::runtime_error("the dedicated Firebird server did not start");
    QFile env(QDir(folder).filePath(QStringLiteral("env")));
    QFile pid(QDir(folder).filePath(QStringLiteral("server.pid")));
    if (!env.open(QIODevice::ReadOnly) || !pid.open(QIODevice::ReadOnly)) {
        // The destructor does not run when a constructor throws, so the server already started is
        // stopped here.
        runScript(QStringLiteral("stop"), folder, port);
        throw std::runtime_error("the dedicated Firebird server left no settings");
    }
    const QString text = QString::fromUtf8(env.readAll());
    m_settings.server = envValue(text, QStringLiteral("TAMRO_FB_SERVER"));
    m_settings.dataDir = envValue(text, QStringLiteral("TAMRO_FB_DATA_DIR"));
    m_settings.adminUser = envValue(text, QStringLiteral("TAMRO_FB_ADMIN_USER"));
    m_settings.adminPassword = envValue(text, QStringLiteral("TAMRO_FB_ADMIN_PASSWORD"));
    m_pid = QString::fromLatin1(pid.readAll()).trimmed().toLongLong();
}

DedicatedServer::~DedicatedServer()
{
    // A stopped process cannot act on an ordinary request to end, so the server is thawed before
    // the script runs. The folder is a member and outlives this body, so the script still finds
    // its files.
    thaw();
    stopGuard();
    runScript(QStringLiteral("stop"), m_folder.filePath(QStringLiteral("server")), 0);
}

void DedicatedServer::freeze(int boundSeconds)
{
    // Assigning to a thread that is still joinable ends the program, so an earlier guard is joined
    // first. This must happen before the lock, because thaw() takes the same mutex.
    stopGuard();
    {
        const std::lock_guard lock(m_mutex);
        // An unreadable pid file leaves 0 here, and kill() with 0 would signal the test's own
        // process group.
        if (m_pid <= 0 || ::kill(pid_t(m_pid), SIGSTOP) != 0)
            throw std::runtime_error("the dedicated Firebird server could not be stopped");
        m_frozen = true;
    }
    m_guard = std::thread([this, boundSeconds] {
        std::unique_lock lock(m_mutex);
        // wait_for returns false only if the server is still frozen when the time is up; a thaw()
        // makes it true and the guard leaves without a signal.
        if (!m_thawed.wait_for(lock, std::chrono::seconds(boundSeconds), [this] { return !m_frozen; })) {
            ::kill(pid_t(m_pid), SIGCONT);
            m_frozen = false;
        }
    });
}

void DedicatedServer::thaw()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_frozen)
            ::kill(pid_t(m_pid), SIGCONT);
        m_frozen = false;
    }
    m_thawed.notify_all();
}

void DedicatedServer::kill()
{
    stopGuard();
    const std::lock_guard lock(m_mutex);
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        // Signal 0 only asks whether the process exists. 50 waits of 100 ms give it about 5 s to
        // go.
        for (int wait = 0; wait < 50 && ::kill(pid_t(m_pid), 0) == 0; ++wait)
            usleep(100000);
    }
}

bool DedicatedServer::frozen() const
{
    const std::lock_guard lock(m_mutex);
    return m_frozen;
}

void DedicatedServer::stopGuard()
{
    thaw();
    if (m_guard.joinable())
        m_guard.join();
}

} // namespace db::test
