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

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // The first interpreter that can import the module, or an empty text.
    static QString findPython(const QString& module);

private:
    QProcess process_;
    int port_ = 0;
};
