/*
 * Carries out FTP transfers, listings and commands, each over a CurlSession of its own that logs
 * in with the stored account. Remote paths become addresses in urlOf(), or the argument of a raw
 * command in runCommand(), and checkPath() screens them in both cases. Data flows between libcurl
 * and a file or memory buffer through LocalFileStream, and failures are raised as NetError. The
 * public operations share m_cancelled and clear it when they begin, so a second one started on the
 * same client meanwhile would wipe out a cancel meant for the first.
 */
#include "platform/net/ftp_client.h"

#include "platform/net/curl_session.h"
#include "platform/net/local_file_stream.h"
#include "platform/net/net_error.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

namespace net {

FtpClient::FtpClient(QString host, QString user, QString password, TransferOptions options)
    : m_host(std::move(host)),
      m_user(std::move(user)),
      m_password(std::move(password)),
      m_options(std::move(options))
{}

// FTP commands end at a line break, so a path holding one would be read by the server as two
// commands; a null character would cut the C string handed to libcurl. simplified() turns the line
// breaks into blanks for the message.
void FtpClient::checkPath(const QString& remotePath)
{
    if (remotePath.contains(QLatin1Char('\r')) || remotePath.contains(QLatin1Char('\n'))
        || remotePath.contains(QChar(0)))
        throw NetError(NetError::Kind::Protocol,
                       QStringLiteral("Chemin distant invalide : %1").arg(remotePath.simplified()));
}

// Each folder name is percent-encoded; a leading "/" is kept as an absolute path.
QByteArray FtpClient::urlOf(const QString& remotePath, bool folder) const
{
    checkPath(remotePath);
    QByteArray path;
    const bool absolute = remotePath.startsWith(QLatin1Char('/'));
    const QStringList parts = remotePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Encoding goes part by part so that the separators stay as they are: "pub/a b.txt" gives
    // "/pub/a%20b.txt". Empty parts are dropped, so "pub//a" and "pub/a" give the same address.
    for (const QString& part : parts)
        path += '/' + QUrl::toPercentEncoding(part);
    // "/pub/a.txt" becomes "/%2F/pub/a.txt", which starts from the server's root; without the
    // leading slash the path starts from the log-in folder.
    if (absolute)
        path.prepend("/%2F"); // libcurl reads the first "/" as the separator after the host
    // libcurl takes an address ending in "/" for a folder to list and any other for a file. An
    // empty path gives "/", the log-in folder.
    if (folder || path.isEmpty())
        path += '/';
    return "ftp://" + m_host.trimmed().toUtf8() + path;
}

void FtpClient::upload(const QString& localPath, const QString& remotePath)
{
    // Opened before any connection, so an unreadable local file leaves the server untouched.
    QFile source(localPath);
    if (!source.open(QIODevice::ReadOnly))
        throw NetError(NetError::Kind::LocalFile,
                       QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(localPath, source.errorString()));
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Ftp, m_cancelled);
    // Outside the try block: a refused path raises its error without any attempt to delete a
    // remote file.
    session.setUrl(urlOf(remotePath, false));
    session.setCredentials(m_user, m_password);
    session.setUploadDirection(true);
    curl_easy_setopt(session.handle(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(session.handle(), CURLOPT_READFUNCTION, &LocalFileStream::read);
    curl_easy_setopt(session.handle(), CURLOPT_READDATA, &source);
    // Tells libcurl how much is to come, which is also the total that the progress handler
    // receives.
    curl_easy_setopt(session.handle(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size()));
    try {
        session.perform(m_host, remotePath);
    } catch (const NetError&) {
        // Once bytes went, the server holds a truncated file under the
        // final name; before that, the remote file is as it was.
        if (session.bytesMoved() > 0)
            removePartialUpload(remotePath);
        throw;
    }
}

// Deletes the remote file over a second session, with the same timeouts as the upload. The path
// needs no check here, since upload() has already passed it through urlOf().
void FtpClient::removePartialUpload(const QString& remotePath)
{
    // Neither the transfer's cancel nor its progress handler may stop this.
    TransferOptions cleanup = m_options;
    cleanup.onProgress = {};
    const std::atomic_bool notCancelled{false};
    CurlSession session(cleanup, CurlSession::Protocols::Ftp, notCancelled);
    // The address is the log-in folder, so a relative path after DELE is resolved from the same
    // place as in the upload's address.
    session.setUrl(urlOf(QString(), true));
    session.setCredentials(m_user, m_password);
    session.setQuoteCommands({"DELE " + remotePath.toUtf8()});
    // Only the command matters: without this libcurl would go on to list the folder.
    curl_easy_setopt(session.handle(), CURLOPT_NOBODY, 1L);
    try {
        session.perform(m_host, QStringLiteral("DELE ") + remotePath);
    } catch (const NetError&) {
        // The upload's own failure is the one to report.
    }
}

void FtpClient::download(const QString& remotePath, const QString& localPath)
{
    // Written aside and put in place once complete, as an HTTP download.
    QSaveFile target(localPath);
    if (!target.open(QIODevice::WriteOnly))
        throw NetError(NetError::Kind::LocalFile,
                       QStringLiteral("Impossible de créer le fichier %1 : %2").arg(localPath, target.errorString()));
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Ftp, m_cancelled);
    session.setUrl(urlOf(remotePath, false));
    session.setCredentials(m_user, m_password);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEFUNCTION, &LocalFileStream::write);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEDATA, static_cast<QIODevice*>(&target));
    // If this throws, target is destroyed uncommitted: QSaveFile discards what was written and a
    // file already at localPath stays as it was.
    session.perform(m_host, remotePath);
    if (!target.commit())
        throw NetError(
            NetError::Kind::LocalFile,
            QStringLiteral("Impossible de remplacer le fichier %1 : %2").arg(localPath, target.errorString()));
}

// Holds the whole file in memory, so it suits small files. A failed transfer throws, and a partial
// content is never returned.
QByteArray FtpClient::downloadToMemory(const QString& remotePath)
{
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Ftp, m_cancelled);
    session.setUrl(urlOf(remotePath, false));
    session.setCredentials(m_user, m_password);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEFUNCTION, &LocalFileStream::write);
    // The option is passed through a variable argument list, where no conversion to the base class
    // takes place; the cast makes the pointer a QIODevice for file and buffer alike.
    curl_easy_setopt(session.handle(), CURLOPT_WRITEDATA, static_cast<QIODevice*>(&buffer));
    session.perform(m_host, remotePath);
    return content;
}

// Fetches the raw text of a folder listing. Without a custom command libcurl asks for bare names;
// with one, such as "MLSD", that command replaces its usual listing command.
QByteArray FtpClient::listing(const QString& remoteFolder, const char* customCommand)
{
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Ftp, m_cancelled);
    session.setUrl(urlOf(remoteFolder, true));
    session.setCredentials(m_user, m_password);
    if (customCommand)
        curl_easy_setopt(session.handle(), CURLOPT_CUSTOMREQUEST, customCommand);
    else
        curl_easy_setopt(session.handle(), CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEFUNCTION, &LocalFileStream::write);
    curl_easy_setopt(session.handle(), CURLOPT_WRITEDATA, static_cast<QIODevice*>(&buffer));
    session.perform(m_host, remoteFolder);
    return content;
}

namespace {

// Accepts lines ended by CR LF or by LF alone, and drops empty ones: "a\r\nb\r\n" gives "a" and
// "b", without the empty piece after the last break.
QList<QByteArray> listingLines(const QByteArray& content)
{
    QList<QByteArray> lines;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool isDotEntry(const QString& name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
}

} // namespace

QStringList FtpClient::list(const QString& remoteFolder)
{
    QStringList names;
    for (const QByteArray& line : listingLines(listing(remoteFolder, nullptr))) {
        // Keeps what follows the last "/": "pub/a.txt" gives "a.txt", and a plain name is
        // unchanged.
        const QString name = QString::fromUtf8(line).section(QLatin1Char('/'), -1); // some servers answer with paths
        if (!isDotEntry(name))
            names << name;
    }
    return names;
}

std::vector<FtpClient::Entry> FtpClient::listDetailed(const QString& remoteFolder)
{
    std::vector<Entry> entries;
    for (const QByteArray& line : listingLines(listing(remoteFolder, "MLSD"))) {
        // "type=file;size=123;modify=20261221153000; name": facts, a blank, the name.
        const int blank = line.indexOf(' ');
        // A line without a blank has no name part and is skipped.
        if (blank < 0)
            continue;
        Entry entry;
        // Cut at the first blank only, so names with blanks stay whole: "type=file; my file.txt"
        // gives "my file.txt". Set before the facts are read, because the type fact may replace
        // it.
        entry.name = QString::fromUtf8(line.mid(blank + 1));
        for (const QByteArray& fact : line.left(blank).split(';')) {
            const int equals = fact.indexOf('=');
            // The facts end with ";", so the last piece of the split is empty and is passed over
            // here.
            if (equals < 0)
                continue;
            // Fact names are not case-sensitive in this format, and servers differ in how they
            // write them.
            const QByteArray name = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (name == "type") {
                const QByteArray type = value.toLower();
                // These lines stand for the listed folder itself and its parent, whatever name the
                // server gives them. Naming them "." makes the isDotEntry() test below leave them
                // out.
                if (type == "cdir" || type == "pdir")
                    entry.name = QStringLiteral(".");
                entry.isFolder = type == "dir" || type == "cdir" || type == "pdir";
            } else if (name == "size") {
                entry.size = value.toLongLong();
            } else if (name == "modify") {
                // The first 14 characters are the date and time; a fraction such as ".123" after
                // them is cut off. "20261221153000" reads as 21 December 2026, 15:30:00.
                QDateTime modified =
                    QDateTime::fromString(QString::fromLatin1(value.left(14)), QStringLiteral("yyyyMMddHHmmss"));
                // MLSD times are in UTC, while fromString() assumes local time. This keeps the
                // clock reading and changes only the zone.
                modified.setTimeZone(QTimeZone::utc());
                entry.modified = modified;
            }
        }
        if (!isDotEntry(entry.name))
            entries.push_back(std::move(entry));
    }
    return entries;
}

// Asks for size and time without fetching the content. Values the server does not give are no
// error: only a failed transfer throws.
FtpClient::FileInfo FtpClient::fileInfo(const QString& remotePath)
{
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Ftp, m_cancelled);
    session.setUrl(urlOf(remotePath, false));
    session.setCredentials(m_user, m_password);
    curl_easy_setopt(session.handle(), CURLOPT_NOBODY, 1L);
    curl_easy_setopt(session.handle(), CURLOPT_FILETIME, 1L);
    session.perform(m_host, remotePath);
    FileInfo info;
    // libcurl reports -1 for an unknown size, and that value is passed on to the caller.
    curl_off_t size = -1;
    if (curl_easy_getinfo(session.handle(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) == CURLE_OK)
        info.size = static_cast<qint64>(size);
    curl_off_t time = -1;
    // A negative time means that the server gave none, and modified then keeps its default.
    // Otherwise it is in local time, whereas listDetailed() gives UTC.
    if (curl_easy_getinfo(session.handle(), CURLINFO_FILETIME_T, &time) == CURLE_OK && time >= 0)
        info.modified = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(time));
    return info;
}

// Sends one command that takes a path, such as "MKD docs", after the log-in. A refusal by the
// server comes back as CURLE_QUOTE_ERROR, which the session turns into a NetError naming the
// command and the path.
void FtpClient::runCommand(const QByteArray& command, const QString& remotePath)
{
    // Needed here because the path goes straight into the command; the urlOf() call below sees
    // only an empty path.
    checkPath(remotePath);
    m_cancelled = false;
    CurlSession session(m_options, CurlSession::Protocols::Ftp, m_cancelled);
    session.setUrl(urlOf(QString(), true));
    session.setCredentials(m_user, m_password);
    session.setQuoteCommands({command + ' ' + remotePath.toUtf8()});
    curl_easy_setopt(session.handle(), CURLOPT_NOBODY, 1L);
    session.perform(m_host, QString::fromLatin1(command) + QLatin1Char(' ') + remotePath);
}

void FtpClient::makeFolder(const QString& remoteFolder)
{
    runCommand("MKD", remoteFolder);
}

void FtpClient::removeFile(const QString& remotePath)
{
    runCommand("DELE", remotePath);
}

void FtpClient::removeFolder(const QString& remoteFolder)
{
    runCommand("RMD", remoteFolder);
}

} // namespace net
