/*
 * Lets a second start pass its command line to the running instance over a local socket. The
 * listener greets an accepted peer with ActiveAnswer; handOver() waits for that line, sends the
 * arguments as one serialized list and waits for ReceivedAnswer. readCommandLine() answers before
 * CmdLineReceived is emitted, so the sender does not wait for the handling. Both ends must keep
 * the same answer lines and the same stream format.
 */
#include "shell/UAppInstance.h"

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The timeout counts for each wait, not for the whole call: a line arriving in pieces starts it
// again. Any other line than the expected one is a failure.
bool waitForLine(QLocalSocket& socket, const QByteArray& line, int timeoutMs)
{
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.readLine() == line;
}

} // namespace

TAppInstance::TAppInstance(const QString& name, QObject* parent)
    : QObject(parent),
      m_name(name),
      m_server(new QLocalServer(this)),
      m_readCredential(&TAppInstance::readPeerCredential)
{
    // Set before listen(), because the access option takes effect when the socket is created.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &TAppInstance::acceptConnection);
}

TAppInstance::~TAppInstance() = default;

QString TAppInstance::serverName(int databaseNumber)
{
    // The runtime folder is the user's own (mode 0700): no other user reaches the socket.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // User 1000 with database 2 gets the file name "tamro-1000-2".
    return QDir(folder).filePath(QStringLiteral("tamro-%1-%2").arg(uint(::getuid())).arg(databaseNumber));
}

void TAppInstance::setActive(bool active)
{
    if (active == m_server->isListening())
        return;
    if (!active) {
        m_server->close();
        return;
    }
    // Left behind by an instance that did not end cleanly; a live active one would have taken this start.
    QLocalServer::removeServer(m_name);
    m_server->listen(m_name);
}

bool TAppInstance::active() const
{
    // Asks the server itself instead of keeping a flag, so a listen() that failed shows as
    // inactive.
    return m_server->isListening();
}

std::optional<TAppInstance::PeerCredential> TAppInstance::readPeerCredential(qintptr socketDescriptor)
{
    ucred credential{};
    socklen_t length = sizeof credential;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credential, &length) != 0)
        return std::nullopt;
    return PeerCredential{credential.pid, credential.uid, credential.gid};
}

bool TAppInstance::acceptsPeer(const std::optional<PeerCredential>& peer)
{
    return peer && peer->uid == uint(::getuid());
}

void TAppInstance::acceptConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A refused peer gets no greeting, so its handOver() returns false.
        if (!acceptsPeer(m_readCredential(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommandLine(socket); });
        socket->write(ActiveAnswer);
    }
}

void TAppInstance::readCommandLine(QLocalSocket* socket)
{
    QDataStream in(socket);
    in.startTransaction();
    QStringList arguments;
    in >> arguments;
    // A list that has only partly arrived goes back to the buffer, and the next readyRead reads it
    // again from the start.
    if (!in.commitTransaction())
        return;
    socket->write(ReceivedAnswer);
    socket->flush();
    // The sender may end now; the lines are handled between other window messages.
    QTimer::singleShot(0, this, [this, arguments] { emit CmdLineReceived(arguments); });
}

bool TAppInstance::handOver(const QString& name, const QStringList& arguments, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    if (!waitForLine(socket, ActiveAnswer, timeoutMs))
        return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // False here means only that no confirmation came; the list may still have arrived.
    return waitForLine(socket, ReceivedAnswer, timeoutMs);
}
