#pragma once
// One online backup, run on the backup's own thread (TOnlineBackupJob): a
// consistent copy of the live database made by the server and restored here
// into a database file of the user's own, zipped with the report, document,
// script and dashboard folders, enciphered, and sent by FTP to the backup
// service, where the three previous backups of the installation stay. It
// works in a private folder (mode 0700) removed at the end whatever the
// outcome, reads and writes BACKUP_SEQUENCE and BACKUP_DATE on an attachment
// of its own, and says how far it is through the job's text.

#include "core/framework/UBackupFtp.h"

#include "platform/job/progress.h"
#include "platform/net/transfer_options.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace db {
class Database;
}

class TOnlineBackup {
public:
    struct Settings {
        // The connection's database name ("host/port:path" or a local path)
        // and the administrator's "user_name=" and "password=" lines.
        QString databaseName;
        QStringList adminParams;
        // GetServerName, read on the main thread; the backup runs only where they are equal.
        QString serverName;
        QString computerName;
        QString resourcesFolder;
        QString installationId;
        QString backupHost;
        QString backupUser;
        QString backupPassword; // never logged
        QByteArray filePassPhrase;
        // Proxy and TLS; its progress handler is the backup's own.
        net::TransferOptions transferOptions;
        // Where the private folder is made (the system's temporary folder unless a test says).
        QString temporaryFolder;
        TBackupFtp::Factory openFtp = TBackupFtp::open;
        // Set by the main thread when the application closes: the transfer stops at once.
        std::shared_ptr<std::atomic_bool> closing = std::make_shared<std::atomic_bool>(false);

        // The run's: Session, its installation settings and GlobalFunction (main thread only).
        static Settings ofSession();
    };

    enum class Outcome { NotRun, Saved, NotOnServer, NoDatabase, EncipheringFailed, UploadFailed };

    TOnlineBackup(Settings settings, job::Progress& progress);
    ~TOnlineBackup();
    TOnlineBackup(const TOnlineBackup&) = delete;
    TOnlineBackup& operator=(const TOnlineBackup&) = delete;

    // The whole run; its failures are told by the status texts. A cancel
    // request ends it between two steps (job::Cancelled), the transfer at once.
    void BackupData();
    // Sends the enciphered archive as "<name>.<BACKUP_SEQUENCE>" into
    // mBasePath/<installation identifier>, after deleting the backups older
    // than the three before it; false when the connection or the upload fails
    // (failureCause says why).
    bool UploadFtpBackup(const QString& mFileName, const QString& mHost, const QString& mBasePath, const QString& mUser,
                         const QString& mPassword);
    // The transfer's progress: the percentage as status; false stops the transfer.
    bool ftpBackupWork(qint64 bytesSent);

    Outcome outcome() const { return m_outcome; }
    // Why a run that was not Saved failed, in French for the user (the
    // server's or the system's own words where they give them); empty otherwise.
    QString failureCause() const { return m_failureCause; }
    // The failure's status text followed by its cause, for the message that
    // tells the user; empty when the run was not a failure.
    QString failureText() const;

    static inline const QString CompressingText = QStringLiteral("Compression des données...");
    static inline const QString EncipheringText = QStringLiteral("Cryptage des données...");
    static inline const QString SendingText = QStringLiteral("Sauvegarde en ligne des données...");
    static inline const QString SentText = QStringLiteral("Sauvegarde terminée");
    static inline const QString NoBackupFileText = QStringLiteral("Echec de la sauvegarde, fichier backup inexistant");
    static inline const QString EncipheringFailedText = QStringLiteral("Le cryptage des données à échoué.");
    static inline const QString SendingFailedText = QStringLiteral("Echec de l'envoi de la sauvegarde");
    static inline const QString NoBackupServerText =
        QStringLiteral("aucun serveur de sauvegarde en ligne n'est défini pour cette installation");
    static inline const QString NoPassPhraseText =
        QStringLiteral("la phrase de chiffrement des fichiers n'est pas définie pour cette installation");
    static inline const QString NoSequenceText =
        QStringLiteral("le numéro de la prochaine sauvegarde (BACKUP_SEQUENCE) n'est pas un nombre entier");
    // A failure's status: its text, then its cause.
    static QString withCause(const QString& text, const QString& cause);
    static inline const QString BaseFolder = QStringLiteral("Tamro");
    // The folders of the resources folder the archive holds, with their sub-folders.
    static const QStringList ArchivedFolders;

    static QString sendingPercentText(int percent);
    static QString zipFailureText(const QString& fileName, const QString& error);

private:
    void status(const QString& text);
    bool copyDatabase(const QString& databasePath, const QString& copyPath);
    void streamServerBackup(const QString& databasePath, const QString& backupFile);
    void zipArchive(const QString& archivePath, const QString& copyPath);
    bool encipher(const QString& archivePath, const QString& cipheredPath);
    bool stopRequested() const;
    // Between two steps: a cancel request or the application's closing ends the run.
    void stopIfAsked() const;
    db::Database& attachment();
    QString readParam(const QString& id);
    void writeParam(const QString& id, const QString& value);

    Settings m_settings;
    job::Progress& m_progress;
    std::unique_ptr<db::Database> m_attachment;
    Outcome m_outcome = Outcome::NotRun;
    QString m_failureCause;
    qint64 m_fileSize = 0;
    int m_lastPercent = -1;
};
