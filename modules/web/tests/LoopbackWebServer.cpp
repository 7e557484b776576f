/*
 * Runs a small HTTP or HTTPS server inside the test process, driven by the Qt event loop. Each
 * connection goes to serve(), which gathers bytes until a request is complete, records it and
 * passes it to answer(), which replies and closes. Tests therefore have to keep events running
 * while they wait, which is what waitUntil() and settle() do, and can then read the recorded
 * requests.
 */
#include "LoopbackWebServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>

namespace webtest {

namespace {

// Lets an OpenSSL writer fill a memory BIO and returns the text it produced.
QByteArray pemOf(const std::function<int(BIO*)>& write)
{
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data still belongs to the BIO, so it is copied before the BIO is freed.
    QByteArray pem(data, int(size));
    BIO_free(bio);
    return pem;
}

void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is given as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, so the extension made here must still be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

} // namespace

LoopbackWebServer::LoopbackWebServer(Scheme scheme) : m_scheme(scheme)
{
    if (scheme == Scheme::Https) {
        // The certificate and key must exist before the TLS configuration below takes them.
        makeCertificate();
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(m_certificate);
        configuration.setPrivateKey(m_key);
        // The server does not ask the browser for a certificate of its own.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(configuration);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
        // Several connections may be queued by the time the signal is handled, so the queue is
        // emptied.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    // Port 0 lets the system choose a free port, so servers can run side by side; address() reads
    // the chosen one back.
    m_server->listen(QHostAddress::LocalHost, 0);
}

LoopbackWebServer::~LoopbackWebServer() = default;

void LoopbackWebServer::makeCertificate()
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    // Versions are numbered from zero, so 2 means X.509 v3, the version that allows the extensions
    // added below.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    // Valid from an hour ago until seven days from now, so a small clock difference does no harm.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    // Browsers match the host against this list rather than the common name, so both spellings of
    // the local host are needed.
    addExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(certificate, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate, NID_ext_key_usage, "serverAuth");
    // The signature covers everything set above, so it has to come last; a field changed
    // afterwards would invalidate it.
    X509_sign(certificate, key, EVP_sha256());
    // Passing through PEM gives Qt objects independent of the OpenSSL ones, which can then be
    // freed.
    m_certificate = QSslCertificate(pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); }));
    m_key = QSslKey(
        pemOf([&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); }),
        QSsl::Rsa);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

// The path is inserted last, so a percent escape in it, such as "%20", is not taken for a place
// marker by a later arg().
QString LoopbackWebServer::address(const QString& path, const QString& host) const
{
    return QStringLiteral("%1://%2:%3%4")
        .arg(m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(m_server->serverPort())
        .arg(path);
}

void LoopbackWebServer::serve(QTcpSocket* socket)
{
    // Shared with the readyRead handler, because one request may arrive in several pieces and must
    // be kept between signals.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        // One request per connection is enough for the tests: each answer closes it.
        while (true) {
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            RecordedRequest request;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> start = lines.first().trimmed().split(' ');
            request.method = start.value(0);
            request.path = start.value(1);
            for (qsizetype index = 1; index < lines.size(); ++index) {
                const qsizetype colon = lines[index].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[index].left(colon).trimmed().toLower(),
                                           lines[index].mid(colon + 1).trimmed());
            }
            const int length = request.headers.value("content-length", "0").toInt();
            // Waits for the whole body: with the blank line found at 60 and a content length of
            // 12, 76 bytes are needed. Without that header the length is 0.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->remove(0, headerEnd + 4 + length);
            m_requests << request;
            answer(socket, request);
        }
    });
}

void LoopbackWebServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    const QByteArray path =
        request.path.left(request.path.indexOf('?') < 0 ? request.path.size() : request.path.indexOf('?'));
    QByteArray html = m_pages.value(path);
    // A page set to empty HTML is treated like one never set and gets the generated page.
    if (html.isEmpty())
        html = "<html><head><title>" + path + "</title></head><body><p>" + request.method + " " + path
            + "</p></body></html>";
    const bool found = path != "/favicon.ico";
    socket->write((found ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n"))
                  + "Content-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(html.size())
                  + "\r\nConnection: close\r\n\r\n" + html);
    socket->flush();
    // Qt sends the data still waiting to be written before it closes the connection.
    socket->disconnectFromHost();
}

QList<RecordedRequest> LoopbackWebServer::requests() const
{
    QList<RecordedRequest> kept;
    for (const RecordedRequest& request : m_requests)
        if (!request.path.startsWith("/favicon"))
            kept << request;
    return kept;
}

QList<RecordedRequest> LoopbackWebServer::requestsTo(const QByteArray& pathPrefix) const
{
    QList<RecordedRequest> kept;
    // Starts from requests(), so favicon requests are left out here too. The prefix is compared
    // with the path and its query: "/login" also finds "/login2" and "/login?x=1".
    for (const RecordedRequest& request : requests())
        if (request.path.startsWith(pathPrefix))
            kept << request;
    return kept;
}

// The condition is tested before the deadline, so one that already holds succeeds even with a time
// of 0, and one met during the last round of events still counts.
bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The short sleep keeps the wait from occupying a processor when no events arrive.
        QThread::msleep(5);
    }
    return true;
}

void settle(int milliseconds)
{
    // The condition never holds, so the full time is spent and the false result is ignored.
    waitUntil([] { return false; }, milliseconds);
}

} // namespace webtest
