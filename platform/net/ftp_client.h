#pragma once
// FTP transfers of single files, one connection per operation. Remote paths
// are relative to the account's log-in folder ("base/X/F0000042.bz2.crypt"),
// or absolute when they begin with "/". Transfers are binary. A path holding a
// line break or a NUL is refused, so no text can smuggle a second command.

#include "platform/net/transfer_options.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace net {

class FtpClient {
public:
    struct FileInfo {
        qint64 size = -1;
        QDateTime modified; // invalid when the server does not tell
    };

    // host: "name" or "name:port" (21 by default).
    FtpClient(QString host, QString user, QString password, TransferOptions options = {});

    // Raise NetError. A failed upload leaves no truncated file on the server.
    void upload(const QString& localPath, const QString& remotePath);
    // Replaces the target once complete; on failure no partial file is left.
    void download(const QString& remotePath, const QString& localPath);
    QByteArray downloadToMemory(const QString& remotePath);
    struct Entry {
        QString name;
        bool isFolder = false;
        qint64 size = -1;
        QDateTime modified; // UTC; invalid when the server does not tell
    };

    // Names of the folder's entries (without their folder).
    QStringList list(const QString& remoteFolder);
    // Entries with size and date in one exchange (MLSD, RFC 3659).
    std::vector<Entry> listDetailed(const QString& remoteFolder);
    FileInfo fileInfo(const QString& remotePath);
    void makeFolder(const QString& remoteFolder);
    void removeFile(const QString& remotePath);
    void removeFolder(const QString& remoteFolder);

    // From any thread: the running transfer stops with a Cancelled error.
    void cancel() { m_cancelled = true; }

private:
    QByteArray listing(const QString& remoteFolder, const char* customCommand);
    QByteArray urlOf(const QString& remotePath, bool folder) const;
    void runCommand(const QByteArray& command, const QString& remotePath);
    void removePartialUpload(const QString& remotePath);
    static void checkPath(const QString& remotePath);

    QString m_host;
    QString m_user;
    QString m_password;
    TransferOptions m_options;
    std::atomic_bool m_cancelled{false};
};

} // namespace net
