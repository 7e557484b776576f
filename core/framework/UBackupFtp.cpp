/*
 * Puts net::FtpClient behind the backup's FTP interface by forwarding each call unchanged, so that
 * callers depend on the interface alone and can be given another server.
 */
#include "core/framework/UBackupFtp.h"

namespace {

// Nothing is caught here, so the client's errors reach the caller as they were raised.
class FtpClientSession : public TBackupFtp {
public:
    FtpClientSession(const QString& host, const QString& user, const QString& password,
                     const net::TransferOptions& options)
        : m_client(host, user, password, options)
    {}

    QStringList list(const QString& folder) override { return m_client.list(folder); }
    std::vector<net::FtpClient::Entry> listDetailed(const QString& folder) override
    {
        return m_client.listDetailed(folder);
    }
    void makeFolder(const QString& folder) override { m_client.makeFolder(folder); }
    void removeFile(const QString& path) override { m_client.removeFile(path); }
    void upload(const QString& localPath, const QString& remotePath) override
    {
        m_client.upload(localPath, remotePath);
    }

private:
    net::FtpClient m_client;
};

} // namespace

// Has the same signature as Factory, so it can be handed over wherever a factory is expected. The
// caller owns the returned session.
std::unique_ptr<TBackupFtp> TBackupFtp::open(const QString& host, const QString& user, const QString& password,
                                             const net::TransferOptions& options)
{
    return std::make_unique<FtpClientSession>(host, user, password, options);
}
