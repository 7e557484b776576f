#include "shell/UMainBackup.h"

#include "core/framework/Session.h"
#include "core/framework/UBackupRules.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UOnlineBackupJob.h"
#include "shell/UExceptionHandler.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/os/computer_info.h"
#include "platform/text/text_error.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QToolButton>

TMainBackup::TMainBackup(TFMainRUO& main) : computerName(os::ComputerInfo::computerName), m_main(main)
{
    if (QToolButton* button = statusButton())
        QObject::connect(button, &QToolButton::clicked, button, [this] { btSaveEnCoursClick(); });
}

TMainBackup::~TMainBackup() = default;

void TMainBackup::BackupAuto()
{
    bool due = false;
    try {
        due =
            TBackupRules::isOfferDue(GlobalData->GetParam(QStringLiteral("BACKUP_AUTO")), Session::current().userNumber,
                                     GlobalData->GetParam(QStringLiteral("BACKUP_DATE")), now());
    } catch (const text::TextError&) {
        // The start-up goes on; the date that does not read is the user's to see.
        TExceptionHandler::handle(std::current_exception());
        return;
    }
    if (due && ui::messages().confirm(OfferText))
        BackupNow();
}

QString TMainBackup::notOnServerText(const QString& server, const QString& computer)
{
    return QStringLiteral(
               "Vous ne pouvez utiliser cet utilitaire que sur le poste principal ou Tamro est installé  (ou "
               "sur le serveur Tamro) \r\n\r\nNom du serveur : ")
        + server + QStringLiteral("\r\n") + QStringLiteral("Nom du poste actuel : ") + computer;
}

void TMainBackup::BackupNow()
{
    const QString server = GlobalFunction->GetServerName();
    const QString computer = computerName();
    if (!TBackupRules::sameMachine(computer, server)) {
        ui::messages().information(notOnServerText(server, computer));
        return;
    }
    if (running()) {
        ui::messages().warning(AlreadyRunningText);
        return;
    }
    startJob();
    ui::messages().information(StartedText);
}

void TMainBackup::startJob()
{
    m_statusShown = false;
    m_failure.clear();
    TOnlineBackup::Settings backup = settings();
    // The run checks again the name that was checked here.
    backup.computerName = computerName();
    m_job = std::make_unique<TOnlineBackupJob>(std::move(backup));
    QObject::connect(m_job.get(), &job::Job::textChanged, m_job.get(),
                     [this](const QString& text) { showStatus(text); });
    // A failure that no status tells (the server's refusal, a full disk) is shown on the button too.
    QObject::connect(m_job.get(), &job::Job::finished, m_job.get(),
                     [this](job::Job::Status status, const QString& error) {
                         if (status == job::Job::Status::Failed)
                             showStatus(error);
                         backupFinished(status, error);
                     });
    m_main.watchJob(m_job.get());
    m_job->start();
}

bool TMainBackup::running() const
{
    return m_job && m_job->isRunning();
}

void TMainBackup::applicationClosing()
{
    m_closing = true;
    if (m_job)
        m_job->applicationClosing();
}

QToolButton* TMainBackup::statusButton() const
{
    return m_main.ribbonParts().button(QStringLiteral("btSaveEnCours"));
}

void TMainBackup::showStatus(const QString& text)
{
    QToolButton* button = statusButton();
    if (!button)
        return;
    button->setText(text);
    button->setToolTip(text);
    // The first status shows the button; a user who hid it keeps it hidden for this backup.
    if (!m_statusShown) {
        m_statusShown = true;
        button->show();
    }
}

// The user is told once, with the cause; the button stays with the cause as
// its hint until the next backup, and a click on it tells the failure again.
void TMainBackup::backupFinished(job::Job::Status status, const QString& error)
{
    // A run the closing stopped is no failure to tell.
    if (status == job::Job::Status::Cancelled || m_closing)
        return;
    const QString failure = status == job::Job::Status::Failed ? FailedText + error : m_job->failureText();
    if (failure.isEmpty())
        return;
    m_failure = failure;
    if (QToolButton* button = statusButton()) {
        button->setToolTip(failure);
        button->show();
    }
    ui::messages().warning(failure);
}

void TMainBackup::btSaveEnCoursClick()
{
    if (!m_failure.isEmpty()) {
        ui::messages().warning(m_failure);
        return;
    }
    if (QToolButton* button = statusButton())
        button->hide();
}

QProgressDialog* TMainBackup::progressWindow() const
{
    return m_main.findChild<QProgressDialog*>(QStringLiteral("FProgress"));
}

void TMainBackup::zipProgress(const QString& text, int current, int total)
{
    QProgressDialog* progress = progressWindow();
    if (!progress)
        return;
    if (!progress->isVisible()) {
        progress->setLabelText(text);
        progress->setWindowModality(Qt::NonModal);
        progress->show();
    }
    progress->setMaximum(total);
    progress->setValue(current);
    QCoreApplication::processEvents();
}

void TMainBackup::KZIPCompressFile(int Current, int Total)
{
    zipProgress(CompressingText, Current, Total);
}

void TMainBackup::KZIPDecompressFile(int Current, int Total)
{
    zipProgress(DecompressingText, Current, Total);
}
