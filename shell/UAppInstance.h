#pragma once
// The single instance of the main application while telephony is on: the
// running instance listens on a local socket of its user's private runtime
// folder, one per user and database number; a second start hands its command
// line over and ends. The running instance answers only its own user: the
// lines it receives run a stored script.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class TAppInstance : public QObject {
    Q_OBJECT
public:
    struct PeerCredential {
        qint64 pid = 0;
        uint uid = 0;
        uint gid = 0;
    };
    using CredentialReader = std::function<std::optional<PeerCredential>(qintptr socketDescriptor)>;

    explicit TAppInstance(const QString& name, QObject* parent = nullptr);
    ~TAppInstance() override;

    // Listening only while active; the hand-over of a second start finds it then.
    void setActive(bool active);
    bool active() const;
    QString name() const { return m_name; }

    // How the peer's credential is read (SO_PEERCRED unless a test says).
    void setCredentialReader(CredentialReader reader) { m_readCredential = std::move(reader); }
    static std::optional<PeerCredential> readPeerCredential(qintptr socketDescriptor);
    // Only a peer of this process's own user is answered.
    static bool acceptsPeer(const std::optional<PeerCredential>& peer);

    // The socket of this user and database, in the user's private runtime folder.
    static QString serverName(int databaseNumber);
    // A second start: true when an active instance took the command line.
    static bool handOver(const QString& name, const QStringList& arguments, int timeoutMs = 3000);

    static inline const QByteArray ActiveAnswer = QByteArrayLiteral("ACTIVE\n");
    static inline const QByteArray ReceivedAnswer = QByteArrayLiteral("RECEIVED\n");

signals:
    // The command line of a second start, one argument per entry; emitted from
    // the event loop, after the sender has been answered.
    void CmdLineReceived(const QStringList& CmdLine);

private:
    void acceptConnection();
    void readCommandLine(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server;
    CredentialReader m_readCredential;
};
