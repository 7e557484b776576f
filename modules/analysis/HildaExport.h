#pragma once
// The HILDA export's steps as plain classes: the collection's configuration
// file hilda.xml, the CSV of one year's dossiers, its archive and the upload
// to the collection's server with its size check. The export window runs
// them as one job on a thread of its own; tests and the benchmark drive them
// directly.

#include "platform/net/transfer_options.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <mutex>

namespace db {
class Database;
class Transaction;
} // namespace db
namespace net {
class FtpClient;
}

namespace hilda {

// Where the export files go: <resources folder>TMP/.
QString temporaryFolder(const QString& resourcesFolder);

struct Config {
    static inline const QString DefaultBaseName = QStringLiteral("PELMOR_DJA_PREV");

    QString ip;
    int port = 0;
    QString dossier;
    QString separateur = QStringLiteral("|");
    QString enclose = QStringLiteral("\"");
    QString extension = QStringLiteral("csv");
    QString extlogftp;
    QString nomFic = DefaultBaseName;

    // The first element of each path is read; an absent or unreadable file,
    // or a port that is no number, gives the defaults to the separator, the
    // enclose text, the extension and the base name (what was read before
    // stays). A base name that could leave the folder or is no file name is
    // refused with a line for the pane and the default taken.
    static Config read(const QString& path, QStringList* paneLines);
    static bool acceptableBaseName(const QString& name);
};

// The dossiers of one year, read into plain values on the thread of the
// connection: the written columns' texts, line by line, and NUM_DJA.
struct Dossiers {
    QStringList columns; // written columns, in the view's order
    QList<QStringList> lines;
    QStringList numbers; // NUM_DJA of each line
    QString version; // VERSION_EXPORT of the first dossier

    static inline const QString YearSql =
        QStringLiteral("select * from V_EXPORT_HILDA_JA where extractyear(DATE_REFERENCE_DOSSIER) = :pANNEE or "
                       "extractyear(DATE_CDOA) = :pANNEE");
    static Dossiers read(db::Database& database, db::Transaction& transaction, int year);
    // A value as the file writes it: dates as yyyy-MM-dd, anything else as its text.
    static QString text(const QVariant& value);
};

// Writes the CSV (no header, CR LF, Windows-1252, every value enclosed, none
// escaped) and returns the pane's warnings for dossiers whose values hold the
// enclose text, which the collection's reader cannot split.
QStringList writeCsv(const QString& path, const Dossiers& dossiers, const Config& config);
// A zip holding the CSV alone under its bare name, at the strongest deflate level.
void writeArchive(const QString& archivePath, const QString& csvPath);

// One upload to the collection's server.
class Uploader {
public:
    enum class Result { Done, ConnectionFailed, SizeMismatch, Cancelled };
    struct Outcome {
        Result result = Result::Done;
        QString serverMessage; // a failed connection's reason
        int uploads = 0;
    };

    Uploader(QString host, int port, QString user, QString password, net::TransferOptions options);

    // A failure other than the connection's (folder, upload, listing) raises
    // net::NetError to the caller.
    Outcome upload(const QString& archivePath, const QString& folder);
    void cancel();

private:
    qint64 remoteSize(net::FtpClient& client, const QString& folder, const QString& name);

    QString m_host;
    QString m_user;
    QString m_password;
    net::TransferOptions m_options;
    std::atomic_bool m_cancelled{false};
    std::mutex m_mutex;
    net::FtpClient* m_client = nullptr;
};

// The whole export after the dossiers were read: hilda.xml, CSV, archive, upload.
struct ExportRequest {
    QString resourcesFolder;
    QString departmentCode;
    QString year;
    Dossiers dossiers;
    QString configHost;
    int configPort = 21;
    QString configUser;
    QString configPassword;
    bool configFtpTls = false;
    QString uploadPrefix;
    bool uploadFtpTls = false;
};

struct ExportOutcome {
    Uploader::Result result = Uploader::Result::Done;
    QString archivePath;
    QString archiveName; // <base name>_<year>.bz2
    QString failure; // an error the application's box shows
};

class ExportRun {
public:
    // pane receives each line as it comes (on the running thread).
    ExportOutcome run(const ExportRequest& request, const std::function<void(const QString&)>& pane);
    void cancel();

private:
    std::atomic_bool m_cancelled{false};
    std::mutex m_mutex;
    Uploader* m_uploader = nullptr;
    net::FtpClient* m_configClient = nullptr;
};

} // namespace hilda
