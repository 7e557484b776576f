#pragma once
// An FTP server in memory for the online backup's tests (no FTP server is
// needed): folders of files with their bytes and dates, the operations in the
// order they came, a server that refuses connections, an upload that stops
// half way and keeps reporting progress until its handler says stop, and a
// server that never answers a listing (its caller's handler alone stops it).

#include "core/framework/UBackupFtp.h"

#include "platform/net/net_error.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace backuptest {

class FakeFtpServer {
public:
    struct File {
        QByteArray bytes;
        QDateTime modified;
        qint64 size = -1; // the listed size; the bytes' own when -1
    };

    // folder -> file name -> file
    QMap<QString, QMap<QString, File>> folders;
    QStringList operations;
    bool refuseConnections = false;
    // The upload reports half of the file, then waits for its handler to answer false.
    bool holdUploadHalfWay = false;
    std::atomic_bool uploadHeld{false};
    // A detailed listing that gets no answer: it keeps asking its handler and
    // times out at once without one.
    bool holdListing = false;
    std::atomic_bool listingHeld{false};
    std::atomic_int connections{0};
    QString lastHost;
    net::TransferOptions lastOptions;

    TBackupFtp::Factory factory();

    void addFolder(const QString& folder) { folders[folder]; }
    QStringList fileNames(const QString& folder) const { return folders.value(folder).keys(); }

    QMutex mutex;
};

class FakeFtp : public TBackupFtp {
public:
    FakeFtp(FakeFtpServer& server, net::TransferOptions options) : m_server(server), m_options(std::move(options)) {}

    QStringList list(const QString& folder) override
    {
        QMutexLocker lock(&m_server.mutex);
        record(QStringLiteral("list ") + folder);
        return folderOf(folder).keys();
    }
    std::vector<net::FtpClient::Entry> listDetailed(const QString& folder) override
    {
        if (m_server.holdListing) {
            if (!m_options.onProgress)
                throw net::NetError(net::NetError::Kind::Timeout, QStringLiteral("Délai dépassé : ") + folder);
            m_server.listingHeld = true;
            while (m_options.onProgress(0, 0))
                QThread::msleep(5);
            throw net::NetError(net::NetError::Kind::Cancelled, QStringLiteral("Transfert annulé"));
        }
        QMutexLocker lock(&m_server.mutex);
        record(QStringLiteral("listDetailed ") + folder);
        std::vector<net::FtpClient::Entry> entries;
        const QMap<QString, FakeFtpServer::File>& files = folderOf(folder);
        for (auto it = files.begin(); it != files.end(); ++it)
            entries.push_back({it.key(), false, it->size >= 0 ? it->size : qint64(it->bytes.size()), it->modified});
        return entries;
    }
    void makeFolder(const QString& folder) override
    {
        QMutexLocker lock(&m_server.mutex);
        record(QStringLiteral("makeFolder ") + folder);
        m_server.folders[folder];
    }
    void removeFile(const QString& path) override
    {
        QMutexLocker lock(&m_server.mutex);
        record(QStringLiteral("removeFile ") + path);
        const QString folder = path.section(QLatin1Char('/'), 0, -2);
        if (!folderOf(folder).contains(path.section(QLatin1Char('/'), -1)))
            throw net::NetError(net::NetError::Kind::NotFound, QStringLiteral("absent : ") + path, 550);
        m_server.folders[folder].remove(path.section(QLatin1Char('/'), -1));
    }
    void upload(const QString& localPath, const QString& remotePath) override
    {
        {
            QMutexLocker lock(&m_server.mutex);
            record(QStringLiteral("upload ") + remotePath);
        }
        QFile file(localPath);
        if (!file.open(QIODevice::ReadOnly))
            throw net::NetError(net::NetError::Kind::LocalFile, localPath);
        const QByteArray bytes = file.readAll();
        const qint64 total = bytes.size();
        if (m_server.holdUploadHalfWay) {
            m_server.uploadHeld = true;
            for (;;) {
                if (m_options.onProgress && !m_options.onProgress(total / 2, total))
                    throw net::NetError(net::NetError::Kind::Cancelled, QStringLiteral("Transfert annulé"));
                QThread::msleep(5);
            }
        }
        for (qint64 done : {qint64(0), total / 4, total / 2, total})
            if (m_options.onProgress && !m_options.onProgress(done, total))
                throw net::NetError(net::NetError::Kind::Cancelled, QStringLiteral("Transfert annulé"));
        QMutexLocker lock(&m_server.mutex);
        const QString folder = remotePath.section(QLatin1Char('/'), 0, -2);
        folderOf(folder); // the folder must exist
        m_server.folders[folder][remotePath.section(QLatin1Char('/'), -1)] =
            FakeFtpServer::File{bytes, QDateTime::currentDateTime(), -1};
    }

private:
    void record(const QString& operation) { m_server.operations << operation; }
    const QMap<QString, FakeFtpServer::File>& folderOf(const QString& folder) const
    {
        const auto found = m_server.folders.constFind(folder);
        if (found == m_server.folders.constEnd())
            throw net::NetError(net::NetError::Kind::NotFound, QStringLiteral("Dossier absent : ") + folder, 550);
        return *found;
    }

    FakeFtpServer& m_server;
    net::TransferOptions m_options;
};

inline TBackupFtp::Factory FakeFtpServer::factory()
{
    return [this](const QString& host, const QString&, const QString&,
                  const net::TransferOptions& options) -> std::unique_ptr<TBackupFtp> {
        ++connections;
        lastHost = host;
        lastOptions = options;
        if (refuseConnections)
            throw net::NetError(net::NetError::Kind::Connection, QStringLiteral("Connexion refusée : ") + host);
        return std::make_unique<FakeFtp>(*this, options);
    };
}

} // namespace backuptest
