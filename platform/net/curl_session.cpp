/*
 * Wraps one libcurl easy handle for one family of protocols. The constructor turns the transfer
 * options into handle settings, the setters add the address, the account and the FTP commands, and
 * perform() runs the blocking transfer and raises any libcurl error as a NetError built by
 * translate(). During the transfer libcurl calls progressThunk(), which records the bytes moved,
 * looks at the cancel flag and asks the progress handler whether to go on. The options and the
 * cancel flag are held by reference, so both must outlive the session.
 */
#include "platform/net/curl_session.h"

#include "platform/net/net_error.h"

#include <curl/curl.h>

#include <mutex>

namespace net {

namespace {

// The global set-up has to come before the first easy handle. With call_once, sessions built on
// several threads at the same time wait until the one call is done.
void initialiseLibraryOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

NetError translate(CURLcode code, long response, const QString& server, const QString& subject, const char* detail)
{
    using Kind = NetError::Kind;
    // Null or empty detail gives an empty string, so a message that ends with it stays well
    // formed; "abc" gives " (abc)".
    const QString extra = detail && *detail ? QStringLiteral(" (%1)").arg(QString::fromUtf8(detail)) : QString();
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NetError(Kind::Connection, QStringLiteral("Serveur introuvable : %1").arg(server), response);
    case CURLE_COULDNT_CONNECT:
        return NetError(Kind::Connection, QStringLiteral("Connexion impossible au serveur %1").arg(server), response);
    case CURLE_LOGIN_DENIED:
        return NetError(
            Kind::Login,
            QStringLiteral("Connexion refusée par le serveur %1 : identifiant ou mot de passe incorrect").arg(server),
            response);
    case CURLE_OPERATION_TIMEDOUT:
        return NetError(Kind::Timeout, QStringLiteral("Délai d'attente dépassé avec le serveur %1").arg(server),
                        response);
    // Reached when progressThunk() returns 1, both for a cancel and for a progress handler that
    // said stop, so callers see Cancelled in the two cases.
    case CURLE_ABORTED_BY_CALLBACK: return NetError(Kind::Cancelled, QStringLiteral("Transfert annulé"), response);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        // Server and path go in through one arg() call, which replaces both in a single pass: a
        // path that itself contains "%1" is left as it is.
        return NetError(Kind::NotFound,
                        QStringLiteral("Fichier introuvable sur le serveur %1 : %2").arg(server, subject), response);
    case CURLE_REMOTE_ACCESS_DENIED:
        return NetError(Kind::AccessDenied, QStringLiteral("Accès refusé par le serveur %1 : %2").arg(server, subject),
                        response);
    // libcurl gives this code for statuses of 400 and above when CURLOPT_FAILONERROR is set. The
    // constructor does not set it, so that is up to the user of handle().
    case CURLE_HTTP_RETURNED_ERROR:
        // 404 and 410 become NotFound, 401, 403 and 407 become Login, and the rest, such as 500,
        // is reported as Protocol with its number.
        if (response == 404 || response == 410)
            return NetError(Kind::NotFound,
                            QStringLiteral("Fichier introuvable sur le serveur %1 : %2").arg(server, subject),
                            response);
        if (response == 401 || response == 403 || response == 407)
            return NetError(Kind::Login,
                            QStringLiteral("Accès refusé par le serveur %1 (erreur HTTP %2)").arg(server).arg(response),
                            response);
        return NetError(Kind::Protocol,
                        QStringLiteral("Le serveur %1 a répondu par l'erreur HTTP %2").arg(server).arg(response),
                        response);
    case CURLE_QUOTE_ERROR:
        return NetError(Kind::Protocol, QStringLiteral("Commande refusée par le serveur %1 : %2").arg(server, subject),
                        response);
    case CURLE_UPLOAD_FAILED:
        return NetError(Kind::Protocol, QStringLiteral("Envoi refusé par le serveur %1 : %2").arg(server, subject),
                        response);
    // A write callback that takes fewer bytes than it was given ends in CURLE_WRITE_ERROR, so the
    // message speaks of the local file and not of the server.
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
        return NetError(Kind::LocalFile,
                        QStringLiteral("Erreur d'accès au fichier local pendant le transfert : %1").arg(subject),
                        response);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
        return NetError(Kind::Certificate,
                        QStringLiteral("Connexion sécurisée impossible avec le serveur %1%2").arg(server, extra),
                        response);
    case CURLE_USE_SSL_FAILED:
        return NetError(Kind::Certificate,
                        QStringLiteral("Le serveur %1 n'accepte pas de connexion sécurisée").arg(server), response);
    default:
        return NetError(Kind::Protocol,
                        QStringLiteral("Erreur de transfert avec le serveur %1 : %2%3")
                            .arg(server, QString::fromUtf8(curl_easy_strerror(code)), extra),
                        response);
    }
}

} // namespace

CurlSession::CurlSession(const TransferOptions& options, Protocols protocols, const std::atomic_bool& cancelled)
    : m_options(options),
      m_cancelled(cancelled)
{
    initialiseLibraryOnce();
    m_handle = curl_easy_init();
    // A throw from here skips the destructor; nothing is held yet, neither a handle nor a command
    // list.
    if (!m_handle)
        throw NetError(NetError::Kind::Protocol, QStringLiteral("Initialisation du transfert impossible"));
    const char* allowed =
        protocols == Protocols::Http ? "http,https" : (protocols == Protocols::Ftp ? "ftp,ftps" : "smtp");
    curl_easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, allowed);
    // Redirects get the same list, so an HTTP transfer cannot be sent on to ftp or file addresses.
    curl_easy_setopt(m_handle, CURLOPT_REDIR_PROTOCOLS_STR, allowed);
    // libcurl keeps this pointer and writes up to CURL_ERROR_SIZE bytes, 256, through it. The
    // buffer is a member so that it lasts as long as the handle.
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, errorBuffer_);
    // Keeps libcurl from using signals for its timeouts, which matters when transfers run on
    // threads other than the main one.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
    curl_easy_setopt(m_handle, CURLOPT_TIMEOUT, static_cast<long>(options.timeoutSeconds));
    // Gives up when the speed stays under 1 byte per second for the given number of seconds, which
    // ends as CURLE_OPERATION_TIMEDOUT. With 0 or less, a stalled transfer is left to the overall
    // timeout.
    if (options.stalledTimeoutSeconds > 0) {
        curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(m_handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stalledTimeoutSeconds));
    }
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, options.verifyCertificates ? 1L : 0L);
    // For libcurl, 2 means that the certificate must carry the name of the server; 0 turns that
    // check off.
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, options.verifyCertificates ? 2L : 0L);
    // With CURLUSESSL_ALL the transfer fails with CURLE_USE_SSL_FAILED if the server offers no
    // TLS, rather than going on in clear text.
    if (protocols == Protocols::Ftp)
        curl_easy_setopt(m_handle, CURLOPT_USE_SSL,
                         options.ftpTls ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_NONE));
    if (options.proxy.isSet()) {
        // The UTF-8 array is gone at the end of the statement. That works because libcurl copies
        // string options, here as for the address and the accounts.
        curl_easy_setopt(m_handle, CURLOPT_PROXY, options.proxy.host.trimmed().toUtf8().constData());
        if (options.proxy.port > 0)
            curl_easy_setopt(m_handle, CURLOPT_PROXYPORT, static_cast<long>(options.proxy.port));
        if (!options.proxy.user.isEmpty()) {
            // Basic alone, so the account goes with the first request.
            curl_easy_setopt(m_handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(m_handle, CURLOPT_PROXYUSERNAME, options.proxy.user.toUtf8().constData());
            curl_easy_setopt(m_handle, CURLOPT_PROXYPASSWORD, options.proxy.password.toUtf8().constData());
        }
        // FTP commands must reach the server itself, so they go through a tunnel.
        if (protocols == Protocols::Ftp)
            curl_easy_setopt(m_handle, CURLOPT_HTTPPROXYTUNNEL, 1L);
    } else {
        curl_easy_setopt(m_handle, CURLOPT_PROXY, ""); // ignore the environment's proxy variables
    }
    // Progress is off by default in libcurl; without this line progressThunk() would not be called
    // and a cancel would go unnoticed.
    curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_handle, CURLOPT_XFERINFOFUNCTION, &CurlSession::progressThunk);
    curl_easy_setopt(m_handle, CURLOPT_XFERINFODATA, this);
}

CurlSession::~CurlSession()
{
    // The handle goes first, as it still points to the command list until it is cleaned up.
    curl_easy_cleanup(m_handle);
    curl_slist_free_all(m_quoteCommands);
}

void CurlSession::setUrl(const QByteArray& url)
{
    curl_easy_setopt(m_handle, CURLOPT_URL, url.constData());
}

void CurlSession::setCredentials(const QString& user, const QString& password)
{
    curl_easy_setopt(m_handle, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(m_handle, CURLOPT_PASSWORD, password.toUtf8().constData());
}

void CurlSession::setQuoteCommands(const QList<QByteArray>& commands)
{
    curl_slist_free_all(m_quoteCommands);
    m_quoteCommands = nullptr;
    // curl_slist_append copies each command, but CURLOPT_QUOTE keeps only the pointer to the list,
    // hence the member. With no commands the list is null, which clears the option.
    for (const QByteArray& command : commands)
        m_quoteCommands = curl_slist_append(m_quoteCommands, command.constData());
    curl_easy_setopt(m_handle, CURLOPT_QUOTE, m_quoteCommands);
}

int CurlSession::progressThunk(void* state, long long downloadTotal, long long downloadNow, long long uploadTotal,
                               long long uploadNow)
{
    auto* session = static_cast<CurlSession*>(state);
    // Recorded before the cancel check, so that a cancelled upload still tells whether bytes went;
    // FtpClient::upload() decides on that whether to delete the remote file.
    session->m_bytesMoved = session->m_upload ? uploadNow : downloadNow;
    // Any value other than 0 makes libcurl abort the transfer. A cancel therefore takes effect at
    // the next progress call, not at the moment it is asked.
    if (session->m_cancelled.load())
        return 1;
    if (session->m_options.onProgress) {
        const bool goOn = session->m_upload ? session->m_options.onProgress(uploadNow, uploadTotal)
                                            : session->m_options.onProgress(downloadNow, downloadTotal);
        if (!goOn) {
            session->m_progressRefused = true;
            return 1;
        }
    }
    return 0;
}

void CurlSession::perform(const QString& serverLabel, const QString& subject)
{
    // libcurl does not fill the buffer for every error, so text from an earlier transfer on this
    // handle must not remain.
    errorBuffer_[0] = '\0';
    const CURLcode code = curl_easy_perform(m_handle);
    if (code != CURLE_OK)
        throw translate(code, responseCode(), serverLabel, subject, errorBuffer_);
}

// The last status received, an HTTP status or an FTP reply code. It stays 0 if the server never
// answered, for example when its name was not found.
long CurlSession::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

} // namespace net
