/*
 * Builds the window in code, lets the user pick one of two sources, and hands the import to a
 * worker thread so that the window keeps responding. A click settles the source's connection
 * string on the window's thread, then posts one task that carries what it needs by value. That
 * task reports back through calls queued to the window's thread, and the last of them ends the run
 * and picks the message to show. The running flag ties this together: it blocks a second start,
 * turns a close request into a cancellation, and has to be cleared before the window can close.
 */
#include "modules/analysis/UAM027E.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/extdb/connection_string.h"
#include "platform/job/cancelled.h"
#include "platform/ui/message_service.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char* const introduction[] = {
    "Ce module vous permet d'incorporer les prestations RMA dans RUO.",
    "",
    "Vous pouvez utilisez cette fonction à n'importe quel moment pour intégrer, au coeur de RUO,",
    "l'historique des prestations RMA. Si votre base individus contient des liens avec RMA, les ",
    "prestations seront visibles via la fiche individu.",
};

// How a run ended, written on the worker's thread and read here once it has.
struct Outcome {
    // All three fields left at their defaults mean success, so a failure must put some text here.
    QString failure;
    bool connectionFailed = false;
    bool cancelled = false;
};

} // namespace

TFAM027E::TFAM027E(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM027E"));
    setWindowTitle(Caption);
    QStringList lines;
    for (const char* line : introduction)
        lines << QString::fromUtf8(line);
    lbTexte = new QLabel(lines.join(u'\n'), this);
    lbTexte->setObjectName(QStringLiteral("lbTexte"));
    lbTitre = new QLabel(HeadingText, this);
    lbTitre->setObjectName(QStringLiteral("lbTitre"));
    QFont heading = lbTitre->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 2);
    lbTitre->setFont(heading);
    rgMode = new QGroupBox(QStringLiteral(" Mode d'importation "), this);
    rgMode->setObjectName(QStringLiteral("rgMode"));
    rbRma = new QRadioButton(QStringLiteral("Incorporer à partir de RMA (Novell + Oracle)"), rgMode);
    rbArchive = new QRadioButton(QStringLiteral("Incorporer à partir de l'archive RMA fournie par le CNASEA"), rgMode);
    // The ids given here are what mode() returns, and btImportClick() takes 1 as the archive and
    // anything else as the database.
    m_modes = new QButtonGroup(this);
    m_modes->addButton(rbRma, 0);
    m_modes->addButton(rbArchive, 1);
    rbRma->setChecked(true);
    auto* modes = new QVBoxLayout(rgMode);
    modes->addWidget(rbRma);
    modes->addWidget(rbArchive);
    lbProgress = new QLabel(this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    pbImport = new QProgressBar(this);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    // Qt draws a bar whose range is 0 to 0 as a busy animation, so an idle bar gets 0 to 1 with
    // the value 0.
    pbImport->setRange(0, 1);
    pbImport->setValue(0);
    btImport = new QPushButton(QStringLiteral("Executer l'importation"), this);
    btImport->setObjectName(QStringLiteral("btImport"));
    btImport->setDefault(true);
    btFermer = new QPushButton(QStringLiteral("&Fermer"), this);
    btFermer->setObjectName(QStringLiteral("btFermer"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btImport);
    buttons->addWidget(btFermer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbTitre);
    layout->addWidget(lbTexte);
    layout->addWidget(rgMode);
    layout->addWidget(lbProgress);
    layout->addWidget(pbImport);
    layout->addLayout(buttons);

    connect(btImport, &QPushButton::clicked, this, &TFAM027E::btImportClick);
    connect(btFermer, &QPushButton::clicked, this, &TFAM027E::btFermerClick);
}

TFAM027E::~TFAM027E()
{
    // The worker's thread must not outlive the window it reports to.
    if (m_cancelled)
        *m_cancelled = true;
    if (m_worker)
        m_worker->stop();
}

// Returns a reference to one static function, so assigning to it changes the chooser for later
// runs of any window of this class. The default turns the empty name that Qt gives for a cancelled
// dialog into std::nullopt.
TFAM027E::ArchiveChooser& TFAM027E::archiveChooser()
{
    static ArchiveChooser choose = [](QWidget* parent) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(parent, ChooseTitle, QString(), ChooseFilter);
        if (file.isEmpty())
            return std::nullopt;
        return file;
    };
    return choose;
}

TFAM027E::Connection& TFAM027E::connection()
{
    // The archive path counts in archive mode alone; database mode ignores it and reads the string
    // from the session at each call, which may come back empty.
    static Connection made = [](RmaImport::Mode mode, const QString& archive) {
        if (mode == RmaImport::Mode::Archive)
            return extdb::accessConnectionString(archive);
        return Session::current().installation.rmaConnectionString;
    };
    return made;
}

int TFAM027E::mode() const
{
    return m_modes->checkedId();
}

// A window can be shown more than once, so the flag keeps the timer from being stopped again. It
// is set only when a main window was there to stop, and done() restarts the timer only if it is
// set.
void TFAM027E::showEvent(QShowEvent* event)
{
    TRUOForm::showEvent(event);
    if (m_alertTimerHeld)
        return;
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow) {
        main->SetAlertTimerActive(false);
        m_alertTimerHeld = true;
    }
}

// The common exit for reject() and the close button. During a run it merely records the request
// and returns; importEnded() calls it again after clearing m_running, and that second call goes
// through to the base class.
void TFAM027E::done(int result)
{
    if (m_running) {
        // The run is cancelled first; the window closes once it has rolled back.
        m_closeWhenEnded = true;
        *m_cancelled = true;
        return;
    }
    if (m_alertTimerHeld) {
        if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
            main->SetAlertTimerActive(true);
        m_alertTimerHeld = false;
    }
    TRUOForm::done(result);
}

void TFAM027E::reject()
{
    done(QDialog::Rejected);
}

void TFAM027E::btFermerClick()
{
    done(QDialog::Rejected);
}

void TFAM027E::setRunning(bool running)
{
    m_running = running;
    rgMode->setEnabled(!running);
    btImport->setEnabled(!running);
    // "&Fermer" stays: during a run it cancels it.
    if (running)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TFAM027E::btImportClick()
{
    if (m_running)
        return;
    db::Database* database = TFormKit::runDatabase();
    if (!database)
        return;
    // The mode is read once here and passed on by value, so the chooser, the connection and the
    // task agree on it.
    const auto importMode = mode() == 1 ? RmaImport::Mode::Archive : RmaImport::Mode::Database;
    QString archive;
    if (importMode == RmaImport::Mode::Archive) {
        const std::optional<QString> chosen = archiveChooser()(this);
        if (!chosen)
            return;
        archive = *chosen;
    }
    QString source;
    try {
        source = connection()(importMode, archive);
    } catch (const extdb::SourceError&) {
        ui::messages().warning(importMode == RmaImport::Mode::Archive ? ArchiveFailedText : DatabaseFailedText);
        return;
    }
    // An empty string raises no exception, so it is tested apart from the failure above, before
    // anything has been marked as running.
    if (source.isEmpty()) {
        ui::messages().warning(NoConnectionText);
        return;
    }

    m_runningMode = importMode;
    // Each run gets a new flag, so an earlier cancellation cannot stop it. It must exist before
    // setRunning(true), because done() dereferences it whenever a run is marked as active.
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    setRunning(true);
    lbProgress->clear();
    pbImport->setRange(0, 1);
    pbImport->setValue(0);
    // The worker is created at the first run and kept, so the signal is connected once and later
    // runs reuse the same attachment.
    if (!m_worker) {
        m_worker = std::make_unique<db::ConnectionWorker>();
        // A refused attachment fails its tasks without running them.
        connect(m_worker.get(), &db::ConnectionWorker::finished, this,
                [this](quint64, bool succeeded, const QString& error) {
                    // Once importEnded() has cleared m_running, a late failure signal is ignored
                    // and the run is not ended twice.
                    if (!succeeded && m_running)
                        importEnded(error.isEmpty() ? QStringLiteral("?") : error, false, false);
                });
        m_worker->connect(database->databaseName(), database->params());
    }
    // The task and the queued closing call share this object. The task has finished writing before
    // it queues that call, so no lock is needed.
    auto outcome = std::make_shared<Outcome>();
    QPointer<TFAM027E> window(this);
    RmaImport::Listener listener;
    listener.label = [window](const QString& text) {
        QMetaObject::invokeMethod(
            window, [window, text] { window->lbProgress->setText(text); }, Qt::QueuedConnection);
    };
    listener.progress = [window](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            window,
            [window, done, total] {
                // A total of 0 gives the range 0 to 1 rather than the busy animation, and the
                // value is capped at the total: 12 done out of 10 shows 10.
                window->pbImport->setRange(0, int(std::max<qint64>(1, total)));
                window->pbImport->setValue(int(std::min(done, total)));
            },
            Qt::QueuedConnection);
    };
    const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    m_worker->post([source, importMode, listener, cancelled, outcome, window](db::Database& attachment) {
        try {
            RmaImport::run(attachment, source, importMode, listener, cancelled.get());
        } catch (const job::Cancelled&) {
            outcome->cancelled = true;
        } catch (const RmaImport::ConnectionFailed& error) {
            outcome->connectionFailed = true;
            outcome->failure = error.message();
        } catch (const std::exception& error) {
            outcome->failure = QString::fromUtf8(error.what());
            // importEnded() reads an empty failure as success, so an exception without text gets a
            // placeholder.
            if (outcome->failure.isEmpty())
                outcome->failure = QStringLiteral("?");
        }
        QMetaObject::invokeMethod(
            window,
            [window, outcome] { window->importEnded(outcome->failure, outcome->connectionFailed, outcome->cancelled); },
            Qt::QueuedConnection);
    });
}

// Clearing the running state comes first, or done() would take its cancelling branch again and the
// window would stay open. A pending close then wins over any message; after it come cancellation,
// connection failure, other failure and finally success.
void TFAM027E::importEnded(const QString& failure, bool connectionFailed, bool cancelled)
{
    setRunning(false);
    if (m_closeWhenEnded) {
        m_closeWhenEnded = false;
        done(QDialog::Rejected);
        return;
    }
    if (cancelled) {
        lbProgress->setText(CancelledText);
        return;
    }
    if (connectionFailed) {
        // The connection string of the installation may hold a password: the
        // driver's message, which may repeat it, is not shown.
        lbProgress->clear();
        ui::messages().warning(m_runningMode == RmaImport::Mode::Archive ? ArchiveFailedText : DatabaseFailedText);
        return;
    }
    if (!failure.isEmpty()) {
        lbProgress->clear();
        ui::messages().error(failure);
        return;
    }
    ui::messages().information(DoneText);
}

void TFAM027E::waitForImport()
{
    // m_running is cleared by a call queued to this thread, so the loop has to process events;
    // merely sleeping would never see the run end.
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}
