#pragma once
// What the online backup and its settings form ask of the backup service's
// FTP server: list a folder, make one, delete and send a file. The program's
// is net::FtpClient (one connection per operation, binary transfers); a test
// gives its own server through a factory.

#include "platform/net/ftp_client.h"
#include "platform/net/transfer_options.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TBackupFtp {
public:
    virtual ~TBackupFtp() = default;

    // Each raises net::NetError on failure, as net::FtpClient does.
    virtual QStringList list(const QString& folder) = 0;
    virtual std::vector<net::FtpClient::Entry> listDetailed(const QString& folder) = 0;
    virtual void makeFolder(const QString& folder) = 0;
    virtual void removeFile(const QString& path) = 0;
    // The options' progress handler is told of the bytes sent and stops the upload by answering false.
    virtual void upload(const QString& localPath, const QString& remotePath) = 0;

    using Factory = std::function<std::unique_ptr<TBackupFtp>(
        const QString& host, const QString& user, const QString& password, const net::TransferOptions& options)>;
    // The server through net::FtpClient.
    static std::unique_ptr<TBackupFtp> open(const QString& host, const QString& user, const QString& password,
                                            const net::TransferOptions& options);
};
