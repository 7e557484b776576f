/*
 * Runs the Python server script as a child process, takes its port from the first line it prints
 * and kills it on destruction; any failure to start leaves the port at 0.
 */
#include "loopback_server.h"

LoopbackServer::LoopbackServer(const QString& python, const QStringList& arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, QStringList{QStringLiteral(TAMRO_LOOPBACK_SERVERS)} + arguments);
    if (!m_process.waitForStarted(10000))
        return;
    // Waits for a whole line, since output may arrive in pieces. The ten seconds apply to each
    // wait.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {}
    if (m_process.canReadLine())
        m_port = m_process.readLine().trimmed().toInt();
}

LoopbackServer::~LoopbackServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LoopbackServer::findPython(const QString& module)
{
    // The system interpreter is tried before the one on the PATH.
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import %1").arg(module)});
        if (probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return candidate;
    }
    return {};
}
