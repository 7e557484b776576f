#pragma once
// A web server of the tests on 127.0.0.1, plain or over TLS with a
// certificate it makes itself (for 127.0.0.1 and localhost), that records
// every request and answers each path with a small page of its own.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace webtest {

struct RecordedRequest {
    QByteArray method;
    QByteArray path; // with its query, as sent
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

class LoopbackWebServer {
public:
    enum class Scheme { Http, Https };
    explicit LoopbackWebServer(Scheme scheme);
    ~LoopbackWebServer();

    // "https://127.0.0.1:PORT" + path (or another host name for the same server).
    QString address(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const;
    QSslCertificate certificate() const { return m_certificate; }

    // The page answered for a path (without its query); others get a page titled by their path.
    void setPage(const QByteArray& path, const QByteArray& html) { m_pages.insert(path, html); }

    // The requests but the engine's own favicon ones.
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray& pathPrefix) const;

private:
    void makeCertificate();
    void serve(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const RecordedRequest& request);

    Scheme m_scheme;
    std::unique_ptr<QTcpServer> m_server;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QByteArray, QByteArray> m_pages;
    QList<RecordedRequest> m_requests;
};

// Runs the event loop until done() holds or the time is out; false then.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 30000);
// Runs the event loop for a while (what is painted, not what is awaited).
void settle(int milliseconds);

} // namespace webtest
