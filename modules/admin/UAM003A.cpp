/*
 * Runs the online backup dialog on top of three stored parameters and a listing read from an FTP
 * server. FormShow copies the parameters into the widgets, and the click handlers write them back
 * one at a time through the form services. No backup is made here: the dialog only closes as
 * accepted. Turning to the second page calls RefreshBackupList, which reads the server on a job's
 * thread, waits in a nested event loop and then fills the tree from the window's own thread.
 */
#include "modules/admin/UAM003A.h"

#include "core/framework/Session.h"
#include "core/framework/UBackupRules.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UOnlineBackup.h"
#include "platform/job/thread_job.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/text/french_date.h"
#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// Holds "OUI" or "NON"; any other value, an empty one included, reads as not accepted.
const QString kAcceptParam = QStringLiteral("BACKUP_ACCEPT");
// Holds "0" for no weekly backup, otherwise the number of the user who switched it on. An empty
// value reads as on.
const QString kAutoParam = QStringLiteral("BACKUP_AUTO");
// Only read here, and shown as the text it was stored as; empty means that no backup was made yet.
const QString kDateParam = QStringLiteral("BACKUP_DATE");

const QString kHeaderText = QStringLiteral(
    "La sauvegarde en ligne copie vos données (la base de données, les modèles d'états, les documents, les scripts "
    "et les tableaux de bord), les chiffre et les envoie de façon sécurisée sur les serveurs du service de "
    "sauvegarde, qui peut vous les restituer après un incident (panne, vol, sinistre).");

// The pointer is followed without a test, so the services must be set in TFormKit before a handler
// of this window runs.
TFormServices& services()
{
    return *TFormKit::services();
}

// The transfer options of the run for the backup service, outside the main window's transfer handler.
net::TransferOptions backupTransferOptions()
{
    net::TransferOptions options;
    // Without the global object the options keep their default values, and the lines below still
    // apply.
    if (GlobalFunction)
        options = GlobalFunction->transferOptions();
    // The copied handler belongs to another window, while these options are used on the listing's
    // thread; RefreshBackupList puts its own handler in.
    options.onProgress = {};
    options.ftpTls = Session::current().installation.backupFtpTls;
    // Set after the copy, so certificates are checked whatever the run's general options say.
    options.verifyCertificates = true;
    return options;
}

} // namespace

const QString TFAM003A::TermsOfUse = QStringLiteral(
    "Conditions d'utilisation du service de sauvegarde en ligne\n\n"
    "1. Objet. Le service conserve sur ses serveurs une copie chiffrée des données de votre installation, afin de "
    "pouvoir vous les restituer en cas de perte.\n\n"
    "2. Données sauvegardées. Chaque sauvegarde comprend la base de données et les dossiers des états, des "
    "documents, des scripts et des tableaux de bord. Les données sont chiffrées sur votre poste avant leur envoi ; "
    "elles ne sont jamais transmises en clair.\n\n"
    "3. Conservation. Le service garde les quatre dernières sauvegardes de votre installation ; les plus "
    "anciennes sont supprimées à chaque nouvel envoi.\n\n"
    "4. Responsabilités. La sauvegarde en ligne complète vos propres sauvegardes sans les remplacer. Il vous "
    "appartient de vérifier que les sauvegardes se terminent (« Sauvegarde terminée ») et de ne pas quitter le "
    "logiciel pendant un envoi.\n\n"
    "5. Confidentialité. Les données confiées au service ne sont ni consultées, ni cédées, ni exploitées ; elles "
    "ne servent qu'à leur restitution, à votre demande.\n\n"
    "6. Restitution. Sur simple demande auprès de votre support, une sauvegarde conservée vous est restituée.");

TFAM003A::TFAM003A(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM003A"));
    setWindowTitle(QStringLiteral("Sauvegarde en ligne"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    const TFormKit kit(this);
    lbEntete = kit.label(this, QStringLiteral("lbEntete"), kHeaderText);
    lbEntete->setWordWrap(true);

    // Created before the two pages, because both build functions use it as the parent of their
    // page.
    pgSauvegarde = own(new QTabWidget(this));
    pgSauvegarde->setObjectName(QStringLiteral("pgSauvegarde"));
    tsSauvegarde = buildBackupPage();
    tsConsultation = buildConsultationPage();
    pgSauvegarde->addTab(tsSauvegarde, QStringLiteral("Sauvegarde"));
    pgSauvegarde->addTab(tsConsultation, QStringLiteral("Consultation"));
    // Each turn to the second page reads the server again; nothing is kept from the visit before.
    connect(pgSauvegarde, &QTabWidget::currentChanged, this, [this](int index) {
        if (pgSauvegarde->widget(index) == tsConsultation)
            RefreshBackupList();
    });

    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbEntete);
    layout->addWidget(pgSauvegarde);
    layout->addLayout(TFormKit::buttonRow({btAnnuler}));
    // The window follows the layout's size hint and cannot be resized. A word-wrapped label has no
    // definite width of its own, so the fixed 560 below is what lets its height, and with it the
    // window's, be worked out.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    lbEntete->setFixedWidth(560);
}

TFAM003A::~TFAM003A() = default;

// Fills the member pointers as it goes and returns the page, which the constructor then adds as a
// tab. The stored values come later, in FormShow.
QWidget* TFAM003A::buildBackupPage()
{
    const TFormKit kit(this);
    auto* page = new QWidget(pgSauvegarde);
    page->setObjectName(QStringLiteral("tsSauvegarde"));
    lbConditions = kit.label(page, QStringLiteral("lbConditions"), QStringLiteral("Conditions générales :"));
    mmConditions = own(new QPlainTextEdit(page));
    mmConditions->setObjectName(QStringLiteral("mmConditions"));
    mmConditions->setReadOnly(true);
    mmConditions->setPlainText(TermsOfUse);
    mmConditions->setFixedHeight(200);
    cbAccept = own(new QCheckBox(
        QStringLiteral("J'ai lu et compris les conditions d'utilisation et y adhère sans réserves"), page));
    cbAccept->setObjectName(QStringLiteral("cbAccept"));
    lbDerniere = kit.label(page, QStringLiteral("lbDerniere"), NoBackupYetText);
    btSauvegarder = kit.button(page, QStringLiteral("btSauvegarder"), QStringLiteral("Sauvegarder..."), 189);
    connect(btSauvegarder, &QPushButton::clicked, this, [this] { btSauvegarderClick(); });
    cbAuto = own(new QCheckBox(QStringLiteral("Sauvegarder automatiquement chaque semaine"), page));
    cbAuto->setObjectName(QStringLiteral("cbAuto"));
    // A click, not a change: showing the stored choice writes nothing.
    connect(cbAuto, &QCheckBox::clicked, this, [this](bool checked) { cbAutoClick(checked); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbConditions);
    layout->addWidget(mmConditions);
    layout->addWidget(cbAccept);
    layout->addSpacing(8);
    layout->addWidget(lbDerniere);
    auto* row = new QHBoxLayout;
    row->addWidget(btSauvegarder);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(cbAuto);
    return page;
}

QWidget* TFAM003A::buildConsultationPage()
{
    const TFormKit kit(this);
    auto* page = new QWidget(pgSauvegarde);
    page->setObjectName(QStringLiteral("tsConsultation"));
    lbListe = kit.label(page, QStringLiteral("lbListe"),
                        QStringLiteral("Liste de vos sauvegardes actuellement en ligne sur le serveur :"));
    // The grouped list of the alerts will take this place; until then a tree
    // with the one group row.
    lvSauvegardes = own(new QTreeWidget(page));
    lvSauvegardes->setObjectName(QStringLiteral("lvSauvegardes"));
    lvSauvegardes->setHeaderLabels({QStringLiteral("Fichier"), QStringLiteral("Date"), QStringLiteral("Taille")});
    lvSauvegardes->setRootIsDecorated(true);
    // The file name takes the width that the date and size columns, at 140 and 80, leave free.
    lvSauvegardes->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvSauvegardes->setColumnWidth(1, 140);
    lvSauvegardes->setColumnWidth(2, 80);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbListe);
    layout->addWidget(lvSauvegardes, 1);
    return page;
}

void TFAM003A::FormShow()
{
    // Shows the stored consent; ticking the box afterwards writes nothing until the backup button
    // is clicked.
    cbAccept->setChecked(services().GetParam(kAcceptParam) == QLatin1String("OUI"));
    const QString lastBackup = services().GetParam(kDateParam);
    lbDerniere->setText(lastBackup.isEmpty() ? NoBackupYetText : LastBackupText + lastBackup);
    // Anything but "0" ticks the box, so an installation that never stored a choice is shown with
    // the weekly backup on.
    cbAuto->setChecked(services().GetParam(kAutoParam) != QLatin1String("0"));
}

void TFAM003A::btSauvegarderClick()
{
    // Consent is stored before accept(), so it is already recorded when the caller sees the
    // dialog's result.
    if (cbAccept->isChecked()) {
        services().SetParam(kAcceptParam, QStringLiteral("OUI"));
        accept();
        return;
    }
    // Clicking with the box cleared also withdraws an earlier "OUI"; the dialog stays open after
    // the message.
    services().SetParam(kAcceptParam, QStringLiteral("NON"));
    ui::messages().information(AcceptTermsText);
}

void TFAM003A::cbAutoClick(bool checked)
{
    // The value says who asked as well as whether: user 12 is stored as "12", which FormShow reads
    // as on.
    services().SetParam(kAutoParam, checked ? QString::number(Session::current().userNumber) : QStringLiteral("0"));
}

// The tree given to the constructor takes the item and owns it, so clear() in RefreshBackupList
// deletes it and a new group is needed for each listing.
QTreeWidgetItem* TFAM003A::addGroup()
{
    auto* group = new QTreeWidgetItem(lvSauvegardes, {GroupText});
    group->setFirstColumnSpanned(true);
    QFont bold = group->font(0);
    bold.setBold(true);
    group->setFont(0, bold);
    return group;
}

void TFAM003A::RefreshBackupList()
{
    // Emptied before any way out, so a missing server, a cancel or an error leaves the bare group
    // row and no files from an earlier listing.
    lvSauvegardes->clear();
    QTreeWidgetItem* group = addGroup();
    const InstallationSettings& installation = Session::current().installation;
    // Without a server there is nothing to ask: the user is told so, not that
    // a server of no name was not found.
    if (installation.backupHost.trimmed().isEmpty()) {
        ui::messages().information(NoServerText);
        return;
    }
    const QString folder = TOnlineBackup::BaseFolder + QLatin1Char('/') + installation.backupInstallationId;
    // Declared before the job, so it outlives it. The job's thread fills it, and this function
    // reads it only after the job has ended. The connection settings are copied into the job,
    // which therefore touches neither the session nor the window.
    std::vector<net::FtpClient::Entry> entries;
    // The listing runs on a thread of its own while the dialog keeps painting;
    // each operation is a connection of its own, closed when it ends.
    job::ThreadJob listing([&entries, open = openFtp, options = backupTransferOptions(), host = installation.backupHost,
                            user = installation.backupUser, password = installation.backupPassword,
                            folder](job::Progress& progress) {
        // A server that does not answer is left as soon as the user cancels, not at the time-out.
        net::TransferOptions cancellable = options;
        // Returning false tells the client to give up, so a cancel takes effect at its next
        // progress call.
        cancellable.onProgress = [&progress](qint64, qint64) { return !progress.cancelRequested(); };
        const std::unique_ptr<TBackupFtp> ftp = open(host, user, password, cancellable);
        // The result is dropped; an error raised here ends the job before the installation's own
        // folder is read.
        ftp->list(TOnlineBackup::BaseFolder);
        entries = ftp->listDetailed(folder);
    });
    listing.setText(QStringLiteral("Lecture des sauvegardes en ligne"));
    // Shown at once and modal over this window: no click here can start a second listing meanwhile.
    ui::JobProgressDialog progress(&listing, windowTitle(), this);
    progress.setMinimumDuration(0);
    QEventLoop waiting;
    // Connected before start(), so the end of a very short listing is not missed.
    connect(&listing, &job::Job::finished, &waiting, &QEventLoop::quit);
    {
        // The inner block limits the busy cursor to the wait; it is gone before an error or the
        // results are dealt with.
        const TFormKit::CursorOverride busy;
        // If the job is already over when the test below is made, the loop is not entered, since
        // no later signal would end it.
        listing.start();
        // The progress window's "Annuler" must be heard: user input goes on while the listing runs.
        if (listing.isRunning())
            waiting.exec();
    }
    // Tested before rethrowError(), so a listing the user gave up ends without an error message.
    if (listing.status() == job::Job::Status::Cancelled)
        return;
    // Brings an error from the job's thread over to this one; beyond this line the entries are
    // complete.
    listing.rethrowError();
    const QString prefix = TBackupRules::filePrefix(installation.backupInstallationId);
    for (const net::FtpClient::Entry& entry : entries) {
        // Folders and files whose names lack the installation's prefix are passed over; the
        // comparison is case-sensitive.
        if (entry.isFolder || !entry.name.startsWith(prefix))
            continue;
        // Built with the group as parent, the item belongs to the tree and needs no delete. The
        // server's time is turned into local time for display.
        new QTreeWidgetItem(group,
                            {entry.name, text::FrenchDate::shortDateTime(entry.modified.toLocalTime()),
                             TBackupRules::sizeInMegabytes(entry.size)});
    }
    group->setExpanded(true);
}
