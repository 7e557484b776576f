#pragma once
// One libcurl easy handle set up from the transfer options: proxy, timeouts,
// allowed protocols, progress and cancel. Internal to platform/net.

#include "platform/net/transfer_options.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

typedef void CURL;
struct curl_slist;

namespace net {

class CurlSession {
public:
    enum class Protocols { Http, Ftp, Smtp };

    CurlSession(const TransferOptions& options, Protocols protocols, const std::atomic_bool& cancelled);
    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    CURL* handle() const { return m_handle; }
    void setUrl(const QByteArray& url);
    void setCredentials(const QString& user, const QString& password);
    // Commands sent after the log-in (FTP); kept alive until the session ends.
    void setQuoteCommands(const QList<QByteArray>& commands);
    void setUploadDirection(bool upload) { m_upload = upload; }

    // Raises NetError; serverLabel and subject name the server and the file in messages.
    void perform(const QString& serverLabel, const QString& subject);
    long responseCode() const;
    // Bytes the transfer has moved in its direction so far.
    qint64 bytesMoved() const { return m_bytesMoved; }

private:
    static int progressThunk(void* state, long long downloadTotal, long long downloadNow, long long uploadTotal,
                             long long uploadNow);

    CURL* m_handle;
    curl_slist* m_quoteCommands = nullptr;
    const TransferOptions& m_options;
    const std::atomic_bool& m_cancelled;
    bool m_upload = false;
    bool m_progressRefused = false;
    qint64 m_bytesMoved = 0;
    char errorBuffer_[256] = {};
};

} // namespace net
