#pragma once
// How a transfer reaches its server (proxy, TLS), how long it may take, and how
// it reports progress. The progress handler returns false to cancel.

#include <QString>
#include <functional>

namespace net {

struct ProxySettings {
    QString host; // empty: no proxy
    int port = 0; // 0: the proxy's default
    QString user;
    QString password; // never logged

    bool isSet() const { return !host.trimmed().isEmpty(); }
};

struct TransferOptions {
    ProxySettings proxy;
    int connectTimeoutSeconds = 30;
    int timeoutSeconds = 0; // whole transfer; 0: no limit
    int stalledTimeoutSeconds = 120; // under 1 byte/s for this long fails; 0: never
    bool verifyCertificates = true;
    bool ftpTls = false; // require TLS on FTP (explicit FTPS)
    // done and total bytes of the current direction; total is 0 while unknown.
    std::function<bool(qint64 done, qint64 total)> onProgress;
};

} // namespace net
