#pragma once
// The main window's side of the online backup: the weekly offer at the end
// of the start-up, the start of a backup (only on the database server's own
// machine, one at a time) as a job the closing asks about and waits for, its
// status texts on the quick-access button btSaveEnCours, and the progress
// window of zip work done on the main thread.

#include "core/framework/UOnlineBackup.h"

#include "platform/job/job.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QToolButton;
class TFMainRUO;
class TOnlineBackupJob;

class TMainBackup {
public:
    explicit TMainBackup(TFMainRUO& main);
    ~TMainBackup();

    void BackupAuto();
    void BackupNow();
    void btSaveEnCoursClick();
    // Progress of zip work on the main thread, in the main block's progress window.
    void KZIPCompressFile(int Current, int Total);
    void KZIPDecompressFile(int Current, int Total);

    bool running() const;
    // The closing has begun: a running transfer stops.
    void applicationClosing();
    // The last backup started; null before the first.
    TOnlineBackupJob* job() const { return m_job.get(); }

    // What a backup and its checks work with; the running program's unless a test says.
    std::function<TOnlineBackup::Settings()> settings = TOnlineBackup::Settings::ofSession;
    std::function<QString()> computerName;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    static inline const QString OfferText =
        QStringLiteral("Votre logiciel nécessite une sauvegarde programmée, sauvegarder maintenant ?");
    // The refusal on a machine that is not the database server's, with both names.
    static QString notOnServerText(const QString& server, const QString& computer);
    static inline const QString StartedText = QStringLiteral(
        "La sauvegarde de vos données est en cours, vous pouvez continuer à travailler normalement.\r\n\r\nNe quittez "
        "pas votre logiciel tant que la sauvegarde n'est pas terminée, la progression est indiquée en haut dans la "
        "barre de notification.");
    static inline const QString AlreadyRunningText =
        QStringLiteral("Une sauvegarde est déjà en cours.\r\n\r\nimpossible d'effectuer l'action demandée.");
    // Before the error of a run that stopped on an unexpected failure.
    static inline const QString FailedText = QStringLiteral("La sauvegarde en ligne a échoué : ");
    // The last run's failure as the user was told it; empty while running or after a success.
    QString failure() const { return m_failure; }
    static inline const QString CompressingText = QStringLiteral("Compression en cours...");
    static inline const QString DecompressingText = QStringLiteral("Decompression en cours...");

private:
    void startJob();
    void backupFinished(job::Job::Status status, const QString& error);
    void showStatus(const QString& text);
    void zipProgress(const QString& text, int current, int total);
    QToolButton* statusButton() const;
    QProgressDialog* progressWindow() const;

    TFMainRUO& m_main;
    std::unique_ptr<TOnlineBackupJob> m_job;
    bool m_statusShown = false;
    QString m_failure;
    bool m_closing = false;
};
