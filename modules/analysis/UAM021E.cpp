/*
 * Runs an import on a worker connection while the dialog stays usable, and keeps its transaction
 * open until the user decides. btSourceClick picks a source and fills the table list,
 * btImporterClick posts the import, and the worker sends the result lines and the end of the run
 * back as queued calls to the application's thread. m_running spans the run as the dialog sees it,
 * m_cancelled is the stop flag shared with the worker, and m_ended marks that commit or rollback
 * has been asked for. Ending has to wait for the run, because m_transaction is handed over when
 * the run's end is reported.
 */
#include "modules/analysis/UAM021E.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "modules/analysis/UAM021C.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database_error.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/extdb/connection_string.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

// One instance for the whole program, made on the first call. Its functions start empty, so
// available() answers false until they have been assigned.
TFAM021E::SourceAccess& TFAM021E::sourceAccess()
{
    static SourceAccess access;
    return access;
}

bool TFAM021E::available()
{
    // The three functions work as a chain: the choice gives a connection, the connection its
    // tables, a table its rows. One missing link turns the feature off.
    const SourceAccess& access = sourceAccess();
    return access.choose && access.tables && access.rows;
}

TFAM021E::TFAM021E(QWidget* parent) : TRUOForm(parent)
{
    const TFormKit kit(this);
    setWindowTitle(QStringLiteral("Importation rapide des intercommunalités"));
    pgImport = own(new QTabWidget(this));
    pgImport->setObjectName(QStringLiteral("pgImport"));

    auto* settings = new QWidget(pgImport);
    auto* grid = new QGridLayout(settings);
    int row = 0;
    for (const QString& line : HelpLines)
        grid->addWidget(new QLabel(line, settings), row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("1) Sélection de la source de données :"), settings), row++, 0, 1, 3);
    edSource = own(new QLineEdit(settings));
    edSource->setObjectName(QStringLiteral("edSource"));
    edSource->setReadOnly(true);
    edSource->setText(Session::current().resourcesFolder);
    btSource = kit.button(settings, QStringLiteral("btSource"), QStringLiteral("..."), TFormKit::kNoImage);
    grid->addWidget(edSource, row, 0, 1, 2);
    grid->addWidget(btSource, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Table / fichier / requête concernée :"), settings), row++, 0, 1, 3);
    cbTable = own(new QComboBox(settings));
    cbTable->setObjectName(QStringLiteral("cbTable"));
    grid->addWidget(cbTable, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("2) Sélection du type d'intercommunalité à créer :"), settings), row++, 0,
                    1, 3);
    cbType = own(new QComboBox(settings));
    cbType->setObjectName(QStringLiteral("cbType"));
    grid->addWidget(cbType, row++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("3) Lancer l'importation  :"), settings), row, 0);
    btImporter = kit.button(settings, QStringLiteral("btImporter"), QStringLiteral("Importer..."), TFormKit::kNoImage);
    grid->addWidget(btImporter, row++, 1);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(0, 1);
    pgImport->addTab(settings, QStringLiteral("Paramètres"));

    auto* results = new QWidget(pgImport);
    auto* resultLayout = new QVBoxLayout(results);
    gridResult = own(new QTableWidget(0, 2, results));
    gridResult->setObjectName(QStringLiteral("gridResult"));
    gridResult->setHorizontalHeaderLabels({QStringLiteral("Importation"), QStringLiteral("Résultat")});
    gridResult->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridResult->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gridResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    resultLayout->addWidget(gridResult, 1);
    auto* progressRow = new QHBoxLayout;
    pbImport = own(new QProgressBar(results));
    pbImport->setObjectName(QStringLiteral("pbImport"));
    // Minimum and maximum both 0 make Qt show a busy bar without a percentage; no row count is
    // passed to it.
    pbImport->setRange(0, 0);
    pbImport->hide();
    btStop = kit.button(results, QStringLiteral("btStop"), QStringLiteral("Interrompre"), TFormKit::kNoImage);
    btStop->setEnabled(false);
    progressRow->addWidget(pbImport, 1);
    progressRow->addWidget(btStop);
    resultLayout->addLayout(progressRow);
    pgImport->addTab(results, QStringLiteral("Résultat"));

    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("Ok"), 120);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("Annuler"), 121);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgImport, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOk}));

    connect(btSource, &QPushButton::clicked, this, [this] { btSourceClick(); });
    connect(btImporter, &QPushButton::clicked, this, [this] { btImporterClick(); });
    connect(btStop, &QPushButton::clicked, this, [this] { btStopClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    btSource->setEnabled(available());
    // btSourceClick enables this once there is both a source table and a type to choose from.
    btImporter->setEnabled(false);
    loadTypes();
    resize(560, 420);
}

TFAM021E::~TFAM021E()
{
    // The flag goes up before the wait inside endTransaction, so a running import can stop early.
    // The worker is stopped last, since the rollback has to run on it.
    if (m_cancelled)
        *m_cancelled = true;
    if (!m_ended && m_worker)
        endTransaction(false);
    if (m_worker)
        m_worker->stop();
}

void TFAM021E::loadTypes()
{
    // Without a database the type list stays empty, and btSourceClick then keeps the import button
    // disabled.
    db::Database* database = TFormKit::runDatabase();
    if (!database)
        return;
    db::Transaction transaction(database);
    db::Query types(database, &transaction);
    types.setSql(QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 260 "
                                "order by order_ref_sp, libelle_ref_sp"));
    types.open();
    // The label is what the user sees; the number travels as item data, which btImporterClick
    // reads back as the type to create.
    for (types.first(); !types.eof(); types.next())
        cbType->addItem(types.fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString(),
                        types.fieldByName(QStringLiteral("NUM_REF_SP"))->value());
    types.close();
    transaction.commit();
}

void TFAM021E::btSourceClick()
{
    if (!available() || m_running)
        return;
    // A cancelled dialog leaves the field and the open source as they were.
    const std::optional<QString> chosen = sourceAccess().choose(this, edSource->text());
    if (!chosen || chosen->isEmpty())
        return;
    const QStringList tables = sourceAccess().tables(*chosen); // its failure reaches the error box
    edSource->setText(extdb::maskedConnectionString(*chosen)); // the password is never shown
    // The full text is kept apart from the masked one in the field, because the import has to open
    // the source with it.
    m_connection = *chosen;
    cbTable->clear();
    cbTable->addItems(tables);
    btImporter->setEnabled(cbTable->count() > 0 && cbType->count() > 0);
}

void TFAM021E::btImporterClick()
{
    if (m_running || m_ended || m_connection.isEmpty() || cbTable->currentText().isEmpty() || cbType->count() == 0)
        return;
    db::Database* database = TFormKit::runDatabase();
    if (!database)
        return;
    // The worker gets its own connection with the same database name and parameters, so the import
    // does not occupy the one the windows use.
    if (!m_worker) {
        m_worker = std::make_unique<db::ConnectionWorker>();
        m_worker->connect(database->databaseName(), database->params());
    }
    pgImport->setCurrentIndex(1);
    m_running = true;
    // A new flag for this run: a stop asked for in an earlier run must not cancel this one.
    m_cancelled = std::make_shared<std::atomic_bool>(false);
    pbImport->show();
    btStop->setEnabled(true);
    btImporter->setEnabled(false);
    btOk->setEnabled(false);

    // Widgets and members are read here, on the window's thread. The posted task captures these
    // copies by value and so has no need to touch the window while it runs.
    const QString connection = m_connection;
    const QString table = cbTable->currentText();
    const int type = cbType->currentData().toInt();
    auto rows = sourceAccess().rows;
    std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    QPointer<TFAM021E> window(this);
    // A holder shared by the task and its final callback: the worker puts the transaction in, and
    // the window takes it out once the run is over.
    auto transaction = std::make_shared<std::shared_ptr<db::Transaction>>();
    m_worker->post(
        [=](db::Database& attachment) {
            QString failure;
            bool succeeded = true;
            try {
                if (!*transaction)
                    *transaction = std::make_shared<db::Transaction>(&attachment);
                TIntercomImport import(attachment, **transaction, type);
            import.run(
                rows(connection, table),
                [window](const TIntercomImport::Line& line) {
                    // Widgets belong to the application's thread, so the line is queued there. The
                    // pointer is tested on arrival, and a line for a window already destroyed is
                    // dropped.
                    QMetaObject::invokeMethod(
                        qApp,
                        [window, line] {
                            if (window)
                                window->addLine(line);
            },
                        Qt::QueuedConnection);
        },
        cancelled.get());
}
catch (const std::exception& error)
{
    // The exception is turned into text here, on the worker, and reaches the user through
    // importEnded.
    succeeded = false;
    failure = QString::fromUtf8(error.what());
}
// Queued to the same receiver as the lines and after them, so the grid has its last line before
// the end is reported. The transaction is handed over after a failure too, and is stored before
// importEnded clears m_running, which endTransaction waits for.
QMetaObject::invokeMethod(
    qApp,
    [window, transaction, succeeded, failure] {
        if (!window)
            return;
        window->m_transaction = *transaction;
        window->importEnded(succeeded, failure);
    },
    Qt::QueuedConnection);
});
}

void TFAM021E::addLine(const TIntercomImport::Line& line)
{
    const int row = gridResult->rowCount();
    gridResult->insertRow(row);
    gridResult->setItem(row, 0, new QTableWidgetItem(line.import));
    gridResult->setItem(row, 1, new QTableWidgetItem(line.result));
    gridResult->scrollToBottom();
}

void TFAM021E::importEnded(bool succeeded, const QString& error)
{
    // Cleared before a message is shown, so nothing waiting on the run is held up by it.
    m_running = false;
    pbImport->hide();
    btStop->setEnabled(false);
    btOk->setEnabled(true);
    if (!succeeded) {
        ui::messages().error(error);
        return;
    }
    ui::messages().information(TIntercomImport::finishedText());
}

void TFAM021E::btStopClick()
{
    // Raises the flag and returns at once; the run still ends through importEnded, and what it has
    // written stays in the held transaction until the dialog is closed.
    if (m_cancelled)
        *m_cancelled = true;
}

void TFAM021E::waitForImport()
{
    // m_running is cleared by a call queued to this same thread, so events must be processed while
    // waiting; a plain blocking wait would not end.
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void TFAM021E::endTransaction(bool commit)
{
    // Set before the waits below, which process events: a click handled meanwhile can then neither
    // start another import nor make reject() end the transaction a second time.
    m_ended = true;
    if (!m_worker)
        return;
    waitForImport();
    // Moved out of the member, so a later call finds nothing left to end.
    std::shared_ptr<db::Transaction> transaction = std::move(m_transaction);
    if (!transaction)
        return;
    auto done = std::make_shared<std::atomic_bool>(false);
    auto failure = std::make_shared<QString>();
    // Commit and rollback run on the worker, whose connection the transaction belongs to. The
    // error text is written before done is set, so the loop below reads it complete.
    m_worker->post([transaction, commit, done, failure](db::Database&) {
        try {
            if (transaction->active())
                commit ? transaction->commit() : transaction->rollback();
        } catch (const std::exception& error) {
            *failure = QString::fromUtf8(error.what());
        }
        *done = true;
    });
    while (!done->load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The worker's error is thrown again on the caller's thread, which stops btOkClick or reject()
    // before the dialog closes.
    if (!failure->isEmpty())
        throw db::DatabaseError(*failure);
}

void TFAM021E::btOkClick()
{
    if (m_running)
        return;
    // Commit comes first, so the list is refreshed from committed rows, and a failed commit leaves
    // the dialog open. If no import was started there is no worker and this returns at once.
    endTransaction(true);
    refreshIntercomList();
    accept();
}

void TFAM021E::reject()
{
    if (m_cancelled)
        *m_cancelled = true;
    // Skipped when "Ok" has already asked for the end, even if that commit failed.
    if (!m_ended)
        endTransaction(false);
    refreshIntercomList();
    TRUOForm::reject();
}

void TFAM021E::refreshIntercomList()
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    QMdiArea* area = main ? main->mdiArea() : nullptr;
    QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    // The list is refreshed if it is the active window of the main area. Without a main window, an
    // area or an active window of that class, nothing happens.
    if (auto* list = active ? qobject_cast<TFAM021C*>(active->widget()) : nullptr)
        list->RefreshData();
}
