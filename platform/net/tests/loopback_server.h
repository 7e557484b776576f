#pragma once
// A test server started on loopback for one test fixture: the Python script's
// port is read back with a bounded wait; the server is killed at the end.

#include <QProcess>
#include <QString>
#include <QStringList>

class LoopbackServer {
public:
    // python: an interpreter that has the modules the mode needs.
    LoopbackServer(const QString& python, const QStringList& arguments);
    ~LoopbackServer();

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    // The first interpreter that can import the module, or an empty text.
    static QString findPython(const QString& module);

private:
    QProcess m_process;
    int m_port = 0;
};
