#pragma once
// HTTP(S) downloads and form posts: the update check, the installer download,
// the extranet log-in. Redirects are followed, to http and https only.

#include "platform/net/transfer_options.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class QIODevice;

namespace net {

class HttpClient {
public:
    // An answer read into memory (get, post) is a few lines; a server sending
    // more than this is refused before it exhausts the memory. Downloads to a
    // file are not limited.
    static constexpr qint64 defaultMaximumAnswerSize = 16 * 1024 * 1024;

    explicit HttpClient(TransferOptions options = {});

    // Replaces the target once complete; on failure no partial file is left.
    // Raises NetError.
    void downloadToFile(const QString& url, const QString& targetPath);
    QByteArray get(const QString& url);
    QByteArray post(const QString& url, const QByteArray& body, const QByteArray& contentType);

    // From any thread: the running transfer stops with a Cancelled error.
    void cancel() { m_cancelled = true; }
    long lastResponseCode() const { return m_lastResponseCode; }
    void setMaximumAnswerSize(qint64 bytes) { m_maximumAnswerSize = bytes; }
    // The server's own account, sent with HTTP Basic authentication in the
    // first request (no waiting for a challenge), never in the address; not
    // sent on to another host a redirect leads to. An empty user sends none.
    void setServerAccount(const QString& user, const QString& password);

private:
    void fetch(const QString& url, QIODevice& sink, const QByteArray* postBody, const QByteArray& contentType);
    QByteArray fetchAnswer(const QString& url, const QByteArray* postBody, const QByteArray& contentType);

    TransferOptions m_options;
    std::atomic_bool m_cancelled{false};
    long m_lastResponseCode = 0;
    qint64 m_maximumAnswerSize = defaultMaximumAnswerSize;
    QString m_serverUser;
    QString m_serverPassword; // never logged
};

} // namespace net
