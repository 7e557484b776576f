/*
 * Fetches web addresses with libcurl, either into a file or into memory. The public calls end in
 * one private fetch, which sets up a session for a single transfer and streams the answer into the
 * QIODevice it is given. Files go through a QSaveFile, while get and post share a buffer with a
 * size limit. The account and the size limit stay in the client from call to call; the cancel flag
 * and the last response code are renewed by each transfer.
 */
#include "platform/net/http_client.h"

#include "platform/net/curl_session.h"
#include "platform/net/local_file_stream.h"
#include "platform/net/net_error.h"

#include <QBuffer>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

namespace net {

namespace {

QString displayed(const QString& url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo);
}

QString serverOf(const QString& url)
{
    const QUrl parsed(url);
    // An address in which no host is found is named whole, so that the error message still tells
    // what was asked for.
    return parsed.host().isEmpty() ? displayed(url) : parsed.host();
}

// A memory buffer that takes no more than its limit; a refused write makes
// libcurl stop the transfer.
class BoundedBuffer : public QBuffer {
public:
    BoundedBuffer(QByteArray* content, qint64 limit) : QBuffer(content), m_limit(limit) {}
    bool exceeded() const { return m_exceeded; }

protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        // size() is what earlier writes stored. With the default limit of 16777216 bytes, 16777000
        // stored and a chunk of 500 would make 16777500, so the whole chunk is refused; filling
        // the limit exactly is allowed. The -1 reaches LocalFileStream::write, which reports 0
        // bytes to libcurl.
        if (size() + length > m_limit) {
            m_exceeded = true;
            return -1;
        }
        return QBuffer::writeData(data, length);
    }

private:
    qint64 m_limit;
    bool m_exceeded = false;
};

} // namespace

HttpClient::HttpClient(TransferOptions options) : m_options(std::move(options)) {}

void HttpClient::setServerAccount(const QString& user, const QString& password)
{
    m_serverUser = user;
    m_serverPassword = password;
}

void HttpClient::fetch(const QString& url, QIODevice& sink, const QByteArray* postBody, const QByteArray& contentType)
{
    // Clears a cancel left from an earlier transfer. A cancel() made before this line therefore
    // has no effect on the transfer that follows.
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Http, m_cancelled);
    session.setUrl(url.toUtf8());
    curl_easy_setopt(session.handle(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(session.handle(), CURLOPT_MAXREDIRS, 10L);
    // A status of 400 or more becomes a failed transfer; without this the server's error page
    // would be written to the sink as if it were the answer.
    curl_easy_setopt(session.handle(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEFUNCTION, &LocalFileStream::write);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEDATA, &sink);
    const QByteArray user = m_serverUser.toUtf8();
    const QByteArray password = m_serverPassword.toUtf8();
    if (!user.isEmpty()) {
        // Basic alone: libcurl then sends the account at once instead of
        // waiting for the server's challenge.
        curl_easy_setopt(session.handle(), CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(session.handle(), CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(session.handle(), CURLOPT_PASSWORD, password.constData());
    }
    curl_slist* headers = nullptr;
    if (postBody) {
        curl_easy_setopt(session.handle(), CURLOPT_POST, 1L);
        // libcurl keeps only the pointer to the body, so the caller's array must live until
        // perform() is over. The explicit size lets the body hold NUL bytes.
        curl_easy_setopt(session.handle(), CURLOPT_POSTFIELDS, postBody->constData());
        curl_easy_setopt(session.handle(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
        headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
        curl_easy_setopt(session.handle(), CURLOPT_HTTPHEADER, headers);
    }
    try {
        session.perform(serverOf(url), displayed(url));
    } catch (...) {
        // Read on failure as well, while the session still exists, so that lastResponseCode() can
        // tell which status came with the error.
        m_lastResponseCode = session.responseCode();
        curl_slist_free_all(headers);
        throw;
    }
    m_lastResponseCode = session.responseCode();
    curl_slist_free_all(headers);
}

void HttpClient::downloadToFile(const QString& url, const QString& targetPath)
{
    // Written aside and put in place once complete: a failed download leaves
    // no partial file, and the file it replaces stays until then.
    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        throw NetError(NetError::Kind::LocalFile,
                       QStringLiteral("Impossible de créer le fichier %1 : %2").arg(targetPath, target.errorString()));
    fetch(url, target, nullptr, {});
    if (!target.commit())
        throw NetError(
            NetError::Kind::LocalFile,
            QStringLiteral("Impossible de remplacer le fichier %1 : %2").arg(targetPath, target.errorString()));
}

QByteArray HttpClient::fetchAnswer(const QString& url, const QByteArray* postBody, const QByteArray& contentType)
{
    QByteArray content;
    BoundedBuffer buffer(&content, m_maximumAnswerSize);
    buffer.open(QIODevice::WriteOnly);
    try {
        fetch(url, buffer, postBody, contentType);
    } catch (const NetError&) {
        // A refused write arrives here as an ordinary transfer error; the buffer's flag tells it
        // from other failures. The default limit is shown as 16384 Ko.
        if (!buffer.exceeded())
            throw;
        throw NetError(NetError::Kind::Protocol,
                       QStringLiteral("La réponse du serveur %1 dépasse %2 Ko")
                           .arg(serverOf(url))
                           .arg(m_maximumAnswerSize / 1024));
    }
    return content;
}

QByteArray HttpClient::get(const QString& url)
{
    // A null body makes fetch send a GET. post() passes a pointer even for an empty body, which
    // therefore still goes out as a POST.
    return fetchAnswer(url, nullptr, {});
}

QByteArray HttpClient::post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    // fetch pastes the type into a raw header line, where a line break would start another header.
    if (contentType.contains('\r') || contentType.contains('\n'))
        throw NetError(NetError::Kind::Protocol, QStringLiteral("Type de contenu invalide"));
    return fetchAnswer(url, &body, contentType);
}

} // namespace net
