/*
 * Lets the user delete and recreate database views, for all follow-up types or for one, and logs
 * the outcome of each step. The first show creates the views manager, connects its signals and
 * loads the types; the buttons then call DeleteViews and CreateViews on it. Its signals come back
 * through onError, onMessage and onProgress, which fill the log grid, the status line and the
 * progress bar. Closing destroys the manager, so the button handlers rely on the dialog having
 * been shown. The log model is also the source of the error report.
 */
#include "modules/dossiers/UAM024J.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/os_error.h"
#include "platform/text/french_date.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// This prefix is what marks a log row as an error: appendRow colours by it and writeErrorReport
// selects by it. No separate flag is stored, so the texts given to onError need to begin with it.
const QString kErrorPrefix = QStringLiteral("Erreur : ");
const QString kDone = QString::fromUtf8("Terminé");

// Lets the labels, grid and bar repaint while a run keeps the event loop busy. User input is held
// back until later, so a click cannot start a second run inside the first; other events, such as
// timers, are still handled.
void repaintNow()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

const QString TFAM024J::NoKindWarning =
    QStringLiteral("Veuillez cochez les cases correspondantes aux type de vues que vous souhaitez créer.");
const QString TFAM024J::CreateQuestion = QString::fromUtf8(
    "Tamro va créer au sein de la base de données les vues de valorisation des dossiers. \r\n\r\nCes vues vous "
    "permettrons d'utiliser facilement des états régionaux ou nationaux.\r\n\r\nAttention si celles ci sont en cours "
    "d'utilisation la procédure peut avorter\r\n\r\nPoursuivre ?");

// The manager is only described here, as a factory that showEvent calls later, so building the
// dialog does not create one. The unique_ptr takes over the pointer that Create returns.
TFAM024J::TFAM024J(QWidget* parent)
    : TFAM024J(parent, TFormKit::runDatabase(), [] {
          return std::unique_ptr<TViewsManager>(
              TViewsManager::Create(nullptr, TFormKit::runDatabase()->databaseName()));
      })
{}

TFAM024J::TFAM024J(QWidget* parent, db::Database* database, ManagerFactory makeManager)
    : QDialog(parent),
      m_database(database),
      m_makeManager(std::move(makeManager))
{
    build();
}

TFAM024J::~TFAM024J() = default;

// Creates the widgets, connects them and lays them out. Nothing here uses the database or the
// manager, which does not exist yet; the handlers reach it through FViews when they are clicked.
void TFAM024J::build()
{
    setObjectName(QStringLiteral("FAM024J"));
    setWindowTitle(QStringLiteral("Création des vues attributaires"));
    const auto button = [this](const char* name, const QString& text) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        return pushButton;
    };
    const auto box = [this](const char* name, const QString& text) {
        auto* check = new QCheckBox(text, this);
        check->setObjectName(QString::fromLatin1(name));
        return check;
    };
    lbHeader = new QLabel(
        QString::fromUtf8("   Les vues de valorisation des données attributaires doivent être recréé après "
                          "chaque \r\n   création ou suppression de champs attributaires.\r\n   Cette action vous "
                          "permet d'exploiter les données attributaires des dossiers à travers des vues\r\n   de "
                          "valorisation disponibles pour les états."),
        this);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    lbStatus = new QLabel(this);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    cbDEP = box("cbDEP", QString::fromUtf8("Départementales"));
    cbREG = box("cbREG", QString::fromUtf8("Régionales"));
    cbNAT = box("cbNAT", QStringLiteral("Nationales"));
    lkSuivi = new QComboBox(this);
    lkSuivi->setObjectName(QStringLiteral("lkSuivi"));
    btRecreateView = button("btRecreateView", QString::fromUtf8("Recréer les vues attributaires"));
    btCreer1 = button("btCreer1", QString::fromUtf8("Recréer les vues du dossier sélectionné"));
    BtSuppr1 = button("BtSuppr1", QString::fromUtf8("Supprimer les vues du dossier sélectionné"));
    btSupprAttr = button("btSupprAttr", QStringLiteral("Supprimer toutes les vues attributaires"));
    btErreur = button("btErreur", QStringLiteral("Enregistrer les erreurs"));
    // Stays hidden until onError logs a row, and clearLog hides it again at the next run.
    btErreur->hide();
    btOk = button("btOk", QStringLiteral("&Fermer"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    memSQL = new QStandardItemModel(0, 2, this);
    memSQL->setObjectName(QStringLiteral("memSQL"));
    memSQL->setHorizontalHeaderLabels({QStringLiteral("Etat"), QStringLiteral("Code")});
    gridSQL = new QTableView(this);
    gridSQL->setObjectName(QStringLiteral("gridSQL"));
    gridSQL->setModel(memSQL);
    // Column 1 holds the full code of each row. It is hidden because memoSQL shows it for the
    // current row.
    gridSQL->setColumnHidden(1, true);
    gridSQL->horizontalHeader()->setStretchLastSection(true);
    gridSQL->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridSQL->setEditTriggers(QAbstractItemView::NoEditTriggers);
    memoSQL = new QPlainTextEdit(this);
    memoSQL->setObjectName(QStringLiteral("memoSQL"));
    memoSQL->setReadOnly(true);

    // When the log is emptied the current index becomes invalid and its row is -1. The model then
    // returns no data, and the memo is cleared.
    connect(gridSQL->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                memoSQL->setPlainText(memSQL->data(memSQL->index(current.row(), 1)).toString());
            });
    // Passing -1 covers every type. The deletion takes no kind, so only the ticked kinds are there
    // to be created again after it. The question comes before clearLog, so a refusal keeps the
    // previous log.
    connect(btRecreateView, &QPushButton::clicked, this, [this] {
        if (!askToCreate())
            return;
        clearLog();
        FViews->DeleteViews(-1);
        for (const TViewsManager::TViewType kind : tickedKinds())
            FViews->CreateViews(kind, -1);
    });
    // The type is checked first, so with none selected the click does nothing and no question
    // appears.
    connect(btCreer1, &QPushButton::clicked, this, [this] {
        const int type = chosenType();
        if (type == 0 || !askToCreate())
            return;
        clearLog();
        FViews->DeleteViews(type);
        for (const TViewsManager::TViewType kind : tickedKinds())
            FViews->CreateViews(kind, type);
    });
    // Deleting does not depend on the ticked kinds, so askToCreate is not called.
    connect(BtSuppr1, &QPushButton::clicked, this, [this] {
        const int type = chosenType();
        if (type == 0)
            return;
        clearLog();
        FViews->DeleteViews(type);
    });
    connect(btSupprAttr, &QPushButton::clicked, this, [this] {
        clearLog();
        FViews->DeleteViews(-1);
    });
    // A cancelled file dialog returns an empty name and nothing is written. Otherwise the
    // extension is completed: "erreurs" becomes "erreurs.txt", while "erreurs.txt" is kept.
    connect(btErreur, &QPushButton::clicked, this, [this] {
        const QString fileName =
            QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("Fichier texte (*.txt)"));
        if (!fileName.isEmpty())
            writeErrorReport(fileName.endsWith(QStringLiteral(".txt")) ? fileName : fileName + QStringLiteral(".txt"));
    });
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(cbDEP);
    kinds->addWidget(cbREG);
    kinds->addWidget(cbNAT);
    kinds->addStretch();
    layout->addLayout(kinds);
    layout->addWidget(btRecreateView);
    layout->addWidget(btSupprAttr);
    layout->addWidget(lkSuivi);
    auto* oneType = new QHBoxLayout;
    oneType->addWidget(btCreer1);
    oneType->addWidget(BtSuppr1);
    layout->addLayout(oneType);
    layout->addWidget(lbStatus);
    layout->addWidget(ProgressBar1);
    layout->addWidget(gridSQL, 1);
    layout->addWidget(memoSQL, 1);
    auto* closing = new QHBoxLayout;
    closing->addWidget(btErreur);
    closing->addStretch();
    closing->addWidget(btOk);
    layout->addLayout(closing);
    resize(700, 640);
}

// A dialog can receive several show events, for instance when it is restored after being
// minimised. A live FViews means the set-up is done; after done() has reset it, the next show runs
// the set-up again with a new manager.
void TFAM024J::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FViews)
        return;
    if (TMainWindowInterface* mainWindow = TFormEnvironment::current().mainWindow) {
        mainWindow->SetAlertTimerActive(false);
        // Records that this dialog stopped the timer, so that done restarts it only in that case.
        m_alertTimerHeld = true;
    }
    FViews = m_makeManager();
    // The signals are connected before any button can start work, so no message of a run is lost.
    connect(FViews.get(), &TViewsManager::OnError, this, &TFAM024J::onError);
    connect(FViews.get(), &TViewsManager::OnMessage, this, &TFAM024J::onMessage);
    connect(FViews.get(), &TViewsManager::OnProgress, this, &TFAM024J::onProgress);
    lbStatus->clear();
    loadTypes();
}

// QDialog's accept and reject both come through here, so the timer is restarted and the manager
// released whichever way the user closes the dialog. Clearing the flag keeps a second call from
// restarting the timer again.
void TFAM024J::done(int result)
{
    if (m_alertTimerHeld) {
        if (TMainWindowInterface* mainWindow = TFormEnvironment::current().mainWindow)
            mainWindow->SetAlertTimerActive(true);
        m_alertTimerHeld = false;
    }
    // The manager waits for its running statement before it goes.
    FViews.reset();
    QDialog::done(result);
}

void TFAM024J::loadTypes()
{
    lkSuivi->clear();
    db::Transaction transaction(m_database);
    // A read-only transaction that sees committed data is enough to fill the list. Rollback is the
    // default ending if an error leaves before the commit.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    {
        db::Statement select(m_database, &transaction);
        select.prepare(
            QStringLiteral("select * from REF_SP where NUM_CAT_REF_SP=900 order by order_ref_sp,libelle_ref_sp"));
        select.execute();
        while (select.fetch())
            lkSuivi->addItem(select.value(QStringLiteral("LIBELLE_REF_SP")).toString(),
                             select.value(QStringLiteral("NUM_REF_SP")));
    }
    transaction.commit();
    // A combo box selects its first item by itself when filled. Clearing that makes chosenType
    // return 0 until the user picks a type.
    lkSuivi->setCurrentIndex(-1);
}

// The order of the list is the order in which the views are created: DEP, REG, then NAT.
QList<TViewsManager::TViewType> TFAM024J::tickedKinds() const
{
    QList<TViewsManager::TViewType> kinds;
    if (cbDEP->isChecked())
        kinds << TViewsManager::TViewType::vtDEP;
    if (cbREG->isChecked())
        kinds << TViewsManager::TViewType::vtREG;
    if (cbNAT->isChecked())
        kinds << TViewsManager::TViewType::vtNAT;
    return kinds;
}

// With no kind ticked, the warning is shown and the question is skipped. Callers must not delete
// anything before this returns true, since the deletion comes first in a run.
bool TFAM024J::askToCreate()
{
    if (tickedKinds().isEmpty()) {
        ui::messages().warning(NoKindWarning);
        return false;
    }
    return ui::messages().show(ui::MessageKind::Information, CreateQuestion, ui::MessageButtons::YesNo)
        != ui::MessageAnswer::No;
}

void TFAM024J::clearLog()
{
    memSQL->removeRows(0, memSQL->rowCount());
    memoSQL->clear();
    btErreur->hide();
}

void TFAM024J::appendRow(const QString& result, const QString& code)
{
    auto* state = new QStandardItem(result);
    // The prefix is tested first and gives red; a text equal to "Terminé" gives blue, and other
    // texts dark green. "Erreur : vue absente" is therefore red, and "Terminé." with a full stop
    // would be green.
    const QColor colour = result.startsWith(kErrorPrefix) ? Qt::red : result == kDone ? Qt::blue : Qt::darkGreen;
    state->setForeground(colour);
    memSQL->appendRow({state, new QStandardItem(code)});
}

// 0 stands for no selection, so the callers treat a type numbered 0 the same way.
int TFAM024J::chosenType() const
{
    return lkSuivi->currentIndex() < 0 ? 0 : lkSuivi->currentData().toInt();
}

// The code "0" marks an error that belongs to no statement: it is shown in a message box and
// leaves no row for the report. With other codes, the code is the text kept in the hidden column.
void TFAM024J::onError(const QString& errormsg, const QString& code)
{
    if (code == QStringLiteral("0")) {
        ui::messages().error(errormsg);
        return;
    }
    btErreur->show();
    appendRow(errormsg, code);
    repaintNow();
}

// The code decides what msg means. With "0" it is a status text. With "1" it is itself the code of
// a finished step, so ("create view A", "1") logs "Terminé" with "create view A" behind it.
// Otherwise msg is the state and code the text behind it.
void TFAM024J::onMessage(const QString& msg, const QString& code)
{
    if (code == QStringLiteral("0"))
        lbStatus->setText(msg);
    else if (code == QStringLiteral("1"))
        appendRow(kDone, msg);
    else
        appendRow(msg, code);
    repaintNow();
}

void TFAM024J::onProgress(int pos, int max)
{
    // The maximum has to be set first, because QProgressBar ignores a value outside its range:
    // going from a maximum of 10 to position 15 of 20 in the other order would leave the bar where
    // it was.
    ProgressBar1->setMaximum(max);
    ProgressBar1->setValue(pos);
    repaintNow();
}

void TFAM024J::writeErrorReport(const QString& fileName) const
{
    QString organisation;
    {
        // The statement is declared after the transaction and so is destroyed before it. Nothing
        // is written, so the block ends without a commit. If the table has no row, the
        // organisation line stays empty.
        db::Transaction transaction(m_database);
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        db::Statement select(m_database, &transaction);
        select.prepare(QStringLiteral("select NOM_ENT,IDENT_INSTALL_ENT from APP_ENTREPRISE"));
        select.execute();
        if (select.fetch())
            organisation = select.value(0).toString();
    }
    QStringList lines{QStringLiteral("  ----- *****                                  ***** -----"),
                      QString::fromUtf8("Rapport d'erreur, création de vues attributaire"),
                      text::FrenchDate::shortDateTime(QDateTime::currentDateTime()), organisation, QString()};
    // The report is built from the log as displayed, so it covers only the rows since the last
    // clearLog. Each error adds four lines: a heading, the message, a blank line and the code.
    for (int row = 0; row < memSQL->rowCount(); ++row) {
        const QString result = memSQL->data(memSQL->index(row, 0)).toString();
        if (!result.startsWith(kErrorPrefix))
            continue;
        lines << QStringLiteral("     ********   ERREUR ********     ") << result + QStringLiteral(" : ") << QString()
              << memSQL->data(memSQL->index(row, 1)).toString();
    }
    lines << QStringLiteral("  ----- *****          FIN DU RAPPORT          ***** -----");
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure leaves
    // an existing report as it was. A failed write also makes commit return false, which is why
    // the result of write is not tested separately.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw os::OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, file.errorString()));
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    if (!file.commit())
        throw os::OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, file.errorString()));
}
