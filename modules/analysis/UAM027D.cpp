/*
 * Runs a four-page import wizard: choose an external source, map its columns to individuals and
 * follow-ups, then import and confirm. The mappings live in two memory tables shown in grids;
 * their rows are copied to plain lists when the import starts. The import runs on a worker thread
 * with its own database connection and two transactions created there, and it reports to the
 * window through queued calls. When the run ends, importEnded asks for confirmation and has the
 * worker commit or roll back. m_running, m_settled and m_cancelled guard these steps, and the
 * destructor waits for a run to end before it lets the connection go.
 */
#include "modules/analysis/UAM027D.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/ColumnTitle.h"
#include "platform/db/connection_worker.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/extdb/connection_string.h"
#include "platform/extdb/source.h"
#include "platform/ui/data_source_dialog.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Lock and UnLock must be given the same name, or the lock taken here would not be the one
// released.
const QString kLockName = QStringLiteral("FAM027D");
// The order is that of the pages added in the constructor, because a row of the route map is used
// directly as a page index.
const char* const kPageNames[] = {"Source de données", "Individus", "Dossiers", "Fin"};

// A heading is bold and two points larger than the label's own font, for example 11 instead of 9.
QLabel* title(QWidget* parent, const QString& text, bool heading = false)
{
    auto* label = new QLabel(text, parent);
    if (heading) {
        QFont font = label->font();
        font.setBold(true);
        font.setPointSize(font.pointSize() + 2);
        label->setFont(font);
    }
    return label;
}

} // namespace

QString TFAM027D::lockHeldText(const QString& holder)
{
    return QStringLiteral("Ce module est déjà utilisé par ") + holder + QLatin1Char('\n')
        + QStringLiteral("veuillez réessayer plus tard.");
}

TFAM027D::TFAM027D(QWidget* parent) : TRUOForm(parent)
{
    const TFormKit kit(this);
    setWindowTitle(QStringLiteral("Assistant d'importation générique"));
    routeMap = own(new QListWidget(this));
    routeMap->setObjectName(QStringLiteral("routeMap"));
    for (const char* name : kPageNames)
        routeMap->addItem(QString::fromUtf8(name));
    routeMap->setFixedWidth(130);
    pages = own(new QStackedWidget(this));
    pages->setObjectName(QStringLiteral("pages"));
    // The page builders also create the widgets and memory tables that the handlers use, so they
    // run before any signal is connected and before the wizard's connection is opened.
    pages->addWidget(buildSourcePage());
    pages->addWidget(buildIndividualsPage());
    pages->addWidget(buildFollowUpsPage());
    pages->addWidget(buildEndPage());

    btPremier = kit.button(this, QStringLiteral("btPremier"), QStringLiteral("Premier"), TFormKit::kNoImage);
    btDernier = kit.button(this, QStringLiteral("btDernier"), QStringLiteral("Dernier"), TFormKit::kNoImage);
    btPrecedent = kit.button(this, QStringLiteral("btPrecedent"), QStringLiteral("< &Précédent"), TFormKit::kNoImage);
    btSuivant = kit.button(this, QStringLiteral("btSuivant"), QStringLiteral("&Suivant >"), TFormKit::kNoImage);
    btTerminer = kit.button(this, QStringLiteral("btTerminer"), QStringLiteral("&Terminer"), TFormKit::kNoImage);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("Annuler"), TFormKit::kNoImage);
    btAide = kit.button(this, QStringLiteral("btAide"), QStringLiteral("&Aide"), TFormKit::kNoImage);
    btAide->setEnabled(false); // no help file for the wizard
    // Shown by importEnded once the import has been committed or rolled back.
    btTerminer->hide();

    auto* body = new QHBoxLayout;
    body->addWidget(routeMap);
    body->addWidget(pages, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(
        TFormKit::buttonRow({btAide, btPremier, btPrecedent, btSuivant, btDernier, btTerminer, btAnnuler}));

    // showPage selects the row itself, which raises this signal again; comparing with the current
    // page ends the loop there. The row is -1 when nothing is selected.
    connect(routeMap, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != pages->currentIndex())
            showPage(row);
    });
    connect(btPremier, &QPushButton::clicked, this, [this] { showPage(0); });
    // Index 3 is the last of the four pages.
    connect(btDernier, &QPushButton::clicked, this, [this] { showPage(3); });
    connect(btPrecedent, &QPushButton::clicked, this, [this] { showPage(pages->currentIndex() - 1); });
    connect(btSuivant, &QPushButton::clicked, this, [this] { showPage(pages->currentIndex() + 1); });
    // Finishing only closes the window, as the transaction was settled before this button
    // appeared. It shares reject() with "Annuler", so no other way of closing has to be kept in
    // step.
    connect(btTerminer, &QPushButton::clicked, this, [this] { reject(); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    // It enables and disables the navigation buttons, so they must exist by now.
    showPage(0);
    resize(687, 499);
    // Comes last because a held lock or a failed connection disables btImport and shows a message,
    // which needs the finished pages.
    openWizardConnection();
}

QWidget* TFAM027D::buildSourcePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(page, QStringLiteral("Bienvenue"), true));
    layout->addWidget(title(page, QStringLiteral("Cet assistant va vous permettre d'importer des données.")));
    layout->addWidget(title(page,
                            QStringLiteral("Vous allez pour pouvoir transformer vos propres données en "
                                           "\"Suivis\"")));
    layout->addSpacing(12);
    layout->addWidget(title(page, QStringLiteral("Source de données :")));
    auto* row = new QHBoxLayout;
    EdConnectionString = own(new QLineEdit(page));
    EdConnectionString->setObjectName(QStringLiteral("EdConnectionString"));
    EdConnectionString->setReadOnly(true);
    // Only a starting text: m_connection, the string really used to read data, is set when a
    // source has been chosen.
    EdConnectionString->setText(Session::current().resourcesFolder);
    btConnectionString =
        TFormKit(this).button(page, QStringLiteral("btConnectionString"), QStringLiteral("..."), TFormKit::kNoImage);
    row->addWidget(EdConnectionString, 1);
    row->addWidget(btConnectionString);
    layout->addLayout(row);
    layout->addSpacing(12);
    for (const QString& line : {QStringLiteral("Sélectionnez ci dessous votre source de données ODBC."), QString(),
                                QStringLiteral("Cette source permet de vous connecter aux données "),
                                QStringLiteral("que vous souhaitez importer")})
        layout->addWidget(title(page, line));
    layout->addStretch(1);
    connect(btConnectionString, &QPushButton::clicked, this, [this] { EdConnectionStringButtonClick(); });
    return page;
}

// Creates the memory table, hands it back through the reference, and returns the grid bound to it.
// The name is the common suffix: "Indiv" gives memIndiv, dsIndiv and gridIndiv.
TBMDBGrid* TFAM027D::mappingGrid(const QString& name, db::MemTable*& table, const QString& commentTitle,
                                 const QStringList& bold)
{
    table = own(new db::MemTable(this));
    table->setObjectName(QStringLiteral("mem") + name);
    table->addField(QStringLiteral("Destination"), db::FieldType::String, 50);
    table->addField(QStringLiteral("Source"), db::FieldType::String, 50);
    table->addField(QStringLiteral("Valeur"), db::FieldType::String, 50);
    table->addField(QStringLiteral("Comment"), db::FieldType::String, 50)->setDisplayLabel(commentTitle);
    table->open();
    // A plain copy of the pointer for the paint callback, which runs long after this call has
    // returned.
    db::MemTable* rows = table;
    auto* grid = own(new TBMDBGrid(this));
    grid->setObjectName(QStringLiteral("grid") + name);
    grid->SetDataSource(TFormKit(this).dataSource(QStringLiteral("ds") + name, table));
    const char* const names[] = {"Destination", "Source", "Valeur", "Comment"};
    for (const char* field : names) {
        TDBGColumn* column = grid->Columns().Add();
        column->setFieldName(QLatin1String(field));
        column->Title()->SetCaption(qstrcmp(field, "Comment") == 0 ? commentTitle : QLatin1String(field));
        // The user fills in Source and Valeur only; Destination must keep its text, since it
        // identifies the target field and is compared by name elsewhere.
        column->SetReadOnly(qstrcmp(field, "Destination") == 0 || qstrcmp(field, "Comment") == 0);
        column->SetWidth(qstrcmp(field, "Comment") == 0 ? 260 : qstrcmp(field, "Destination") == 0 ? 190 : 130);
    }
    // Column 1 is Source, the same index setSourceColumns uses to fill the list; adding a column
    // before it would break both.
    grid->Columns()[1]->setDropDownRows(21);
    // The destination stays in sight while the other columns scroll sideways.
    grid->SetFrozenCols(1);
    // Destination is read from the table's current record, so the callback counts on the grid
    // having moved to the row it draws. Only that column's cells turn bold, and only for the names
    // in the required list.
    grid->OnGetCellParams = [rows, bold](TCustomMDBGrid*, TDBGColumn* column, TCellFont& font, QColor&,
                                         TCustomMDBGrid::DrawState) {
        if (column && column->FieldName() == QLatin1String("Destination")
            && bold.contains(rows->fieldByName(QStringLiteral("Destination"))->asString()))
            font.setBold(true);
    };
    return grid;
}

QWidget* TFAM027D::buildIndividualsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(page, QStringLiteral("Données individus / sociétés"), true));
    layout->addWidget(title(page, QStringLiteral("Sélectionnez ici les informations correspondantes aux individus")));
    layout->addWidget(title(page, QStringLiteral("Table / requête individus et sociétés :")));
    layout->addWidget(title(page,
                            QStringLiteral("(pour ne pas importer d'individus laissez cette liste déroulante "
                                           "vide)")));
    cbADOIndiv = own(new QComboBox(page));
    cbADOIndiv->setObjectName(QStringLiteral("cbADOIndiv"));
    layout->addWidget(cbADOIndiv);
    layout->addWidget(title(page, QStringLiteral("Mise en correspondance des champs :")));
    gridIndiv = mappingGrid(QStringLiteral("Indiv"), memIndiv, QStringLiteral("Information"),
                            GenericImport::RequiredIndividualRows);
    layout->addWidget(gridIndiv, 1);
    layout->addWidget(title(page, QStringLiteral("Les champs en gras sont des champs obligatoires")));
    // The target rows are there before any source is chosen; only their list of source columns is
    // still empty.
    loadRows(memIndiv, GenericImport::individualRows());
    // Qt sends textActivated for the user's choices only, so refilling the list after a change of
    // source does not reload the rows.
    connect(cbADOIndiv, &QComboBox::textActivated, this, [this] { cbADOIndivChange(); });
    return page;
}

QWidget* TFAM027D::buildFollowUpsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(page, QStringLiteral("Données des dossiers"), true));
    layout->addWidget(title(page, QStringLiteral("Sélectionnez ici les données de suivis devant êtres importées ")));
    auto* grid = new QGridLayout;
    cbNumSuivi = own(new QComboBox(page));
    cbNumSuivi->setObjectName(QStringLiteral("cbNumSuivi"));
    cbADOSuivi = own(new QComboBox(page));
    cbADOSuivi->setObjectName(QStringLiteral("cbADOSuivi"));
    cbConseiller = own(new QComboBox(page));
    cbConseiller->setObjectName(QStringLiteral("cbConseiller"));
    grid->addWidget(title(page, QStringLiteral("Dossier de suivis")), 0, 0);
    grid->addWidget(cbNumSuivi, 0, 1);
    grid->addWidget(title(page, QStringLiteral("Table / requête :")), 1, 0);
    grid->addWidget(cbADOSuivi, 1, 1);
    grid->addWidget(title(page, QStringLiteral("Nom du conseiller")), 2, 0);
    grid->addWidget(cbConseiller, 2, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(title(page,
                            QStringLiteral("(pour ne pas importer de suivis laissez ces listes déroulantes "
                                           "vides)")));
    layout->addWidget(title(page, QStringLiteral("Mise en correspondance des champs :")));
    gridSuivi =
        mappingGrid(QStringLiteral("Suivi"), memSuivi, QStringLiteral("Comment"), GenericImport::RequiredFollowUpRows);
    layout->addWidget(gridSuivi, 1);
    layout->addWidget(title(page, QStringLiteral("Les champs en gras sont des champs obligatoires")));
    // Both lists depend on a follow-up type; cbNumSuiviChange enables them once one is chosen.
    cbADOSuivi->setEnabled(false);
    cbConseiller->setEnabled(false);

    // The follow-up types and the advisers, read on the application's connection.
    cbNumSuivi->addItem(QString(), QVariant());
    cbConseiller->addItem(QString(), QVariant());
    // Without an application database the two lists hold just their blank entry.
    if (db::Database* database = TFormKit::runDatabase()) {
        db::Transaction transaction(database);
        db::Query query(database, &transaction);
        query.setSql(QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 900 order "
                                    "by ORDER_REF_SP, LIBELLE_REF_SP"));
        query.open();
        // The label is shown and the number travels as the item's data, so two types with the same
        // label stay distinct.
        for (query.first(); !query.eof(); query.next())
            cbNumSuivi->addItem(query.fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString(),
                                query.fieldByName(QStringLiteral("NUM_REF_SP"))->value());
        query.close();
        // The same query object serves the second list, which is why it is closed before its text
        // changes.
        query.setSql(QStringLiteral("select NUM_CONS, FULL_NOM_CONS from V_GEN_CONSEILLER order by FULL_NOM_CONS"));
        query.open();
        for (query.first(); !query.eof(); query.next())
            cbConseiller->addItem(query.fieldByName(QStringLiteral("FULL_NOM_CONS"))->asString(),
                                  query.fieldByName(QStringLiteral("NUM_CONS"))->value());
        query.close();
        transaction.commit();
    }
    connect(cbNumSuivi, &QComboBox::activated, this, [this] { cbNumSuiviChange(); });
    connect(cbConseiller, &QComboBox::activated, this, [this] { cbConseillerChange(); });
    connect(cbADOSuivi, &QComboBox::textActivated, this, [this] { cbADOSuiviChange(); });
    return page;
}

QWidget* TFAM027D::buildEndPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(page, QStringLiteral("Importation"), true));
    layout->addWidget(title(page, QStringLiteral("Vos données sont prêtes à être importées")));
    lbProgress = own(new QLabel(QStringLiteral("Progression"), page));
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    pbImport = own(new QProgressBar(page));
    pbImport->setObjectName(QStringLiteral("pbImport"));
    // A range of 0 to 1 shows an empty bar; 0 to 0 would make Qt show a busy indicator.
    pbImport->setRange(0, 1);
    pbImport->setValue(0);
    layout->addWidget(lbProgress);
    layout->addWidget(pbImport);
    for (const QString& line :
         {QStringLiteral("A l'issue de l'importation, "),
          QStringLiteral("RUO vous demandera de confirmer l'ajout des nouvelles données."), QString(),
          QStringLiteral("En cas de problème vous pourrez donc annuler l'importation.")})
        layout->addWidget(title(page, line));
    btImport = TFormKit(this).button(page, QStringLiteral("btImport"), QStringLiteral("Importer les données"),
                                     TFormKit::kNoImage);
    layout->addWidget(btImport, 0, Qt::AlignLeft);
    memInfo = own(new QPlainTextEdit(page));
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);
    layout->addWidget(memInfo, 1);
    connect(btImport, &QPushButton::clicked, this, [this] { btImportClick(); });
    return page;
}

// Replaces the whole content, so whatever the user had mapped in this table is lost.
void TFAM027D::loadRows(db::MemTable* table, const QList<GenericImport::Mapping>& rows)
{
    table->emptyTable();
    for (const GenericImport::Mapping& row : rows) {
        table->append();
        table->fieldByName(QStringLiteral("Destination"))->setAsString(row.destination);
        table->fieldByName(QStringLiteral("Source"))->setAsString(row.source);
        table->fieldByName(QStringLiteral("Valeur"))->setAsString(row.value);
        table->fieldByName(QStringLiteral("Comment"))->setAsString(row.comment);
        table->post();
    }
    // Returns to the first row, as the appends leave the table on the last one.
    table->first();
}

// Copies the table into plain values that can leave the window's thread. The walk moves the
// table's current row, which ends on the first one.
QList<GenericImport::Mapping> TFAM027D::mappingRows(db::MemTable* table) const
{
    // A cell still being edited is posted first, so that the last thing typed takes part in the
    // import.
    if (table->isEditing())
        table->post();
    QList<GenericImport::Mapping> rows;
    // Source and Valeur are trimmed because the user types them: a cell holding only blanks counts
    // as empty.
    for (table->first(); !table->eof(); table->next())
        rows << GenericImport::Mapping{table->fieldByName(QStringLiteral("Destination"))->asString(),
                                       table->fieldByName(QStringLiteral("Source"))->asString().trimmed(),
                                       table->fieldByName(QStringLiteral("Valeur"))->asString().trimmed(),
                                       table->fieldByName(QStringLiteral("Comment"))->asString()};
    table->first();
    return rows;
}

void TFAM027D::setSourceColumns(TBMDBGrid* grid, const QStringList& columns)
{
    // The list is replaced, not extended; an empty one removes the choices of the former table.
    grid->Columns()[1]->PickList() = columns;
}

// Callers may step past either end: from page 0 "previous" asks for -1 and gets 0, and with four
// pages a request for 4 gets 3.
void TFAM027D::showPage(int page)
{
    page = qBound(0, page, pages->count() - 1);
    // The page changes before the route map's row, so the row's signal finds both equal and does
    // nothing.
    pages->setCurrentIndex(page);
    routeMap->setCurrentRow(page);
    btPremier->setEnabled(page > 0);
    btPrecedent->setEnabled(page > 0);
    btSuivant->setEnabled(page < pages->count() - 1);
    btDernier->setEnabled(page < pages->count() - 1);
}

// Takes the module's lock, starts the worker with its own connection and prepares both
// transactions there. m_canImport becomes true only when all of it has worked, so each early
// return leaves the import impossible.
void TFAM027D::openWizardConnection()
{
    db::Database* database = TFormKit::runDatabase();
    if (!database)
        return;
    // A second workstation would clear the identifiers of an import running here.
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow) {
        // An empty answer means the lock is now ours; otherwise it names the holder, shown to the
        // user.
        const QString holder = main->Lock(kLockName, QString(), false);
        if (!holder.isEmpty()) {
            ui::messages().information(lockHeldText(holder));
            btImport->setEnabled(false);
            return;
        }
        // The destructor releases the lock only when this is set, so a window that was refused
        // never frees another user's lock.
        m_locked = true;
    }
    m_worker = std::make_unique<db::ConnectionWorker>();
    // The worker attaches to the same database with the same parameters, but on a connection of
    // its own, so a long import does not occupy the application's.
    m_worker->connect(database->databaseName(), database->params());
    // Each outer pointer is a box shared with the task: the worker puts the transaction in it and
    // this thread takes it out after runOnWorker has returned.
    auto importTransaction = std::make_shared<std::shared_ptr<db::Transaction>>();
    auto lookupTransaction = std::make_shared<std::shared_ptr<db::Transaction>>();
    const QString failure = runOnWorker([importTransaction, lookupTransaction](db::Database& attachment) {
        // Old import identifiers are cleared before the import transaction starts. That
        // transaction is opened here and spans the whole import; the lookup one only receives its
        // parameters.
        GenericImport::clearImportIdentifiers(attachment);
        *importTransaction = std::make_shared<db::Transaction>(&attachment);
        (*importTransaction)->start();
        *lookupTransaction = std::make_shared<db::Transaction>(&attachment);
        (*lookupTransaction)->setParams(GenericImport::LookupTransactionParams);
    });
    if (!failure.isEmpty()) {
        ui::messages().error(ConnectionErrorText);
        btImport->setEnabled(false);
        return;
    }
    m_importTransaction = *importTransaction;
    m_lookupTransaction = *lookupTransaction;
    // From here on btImportClick may start a run.
    m_canImport = true;
}

// Runs a task on the worker's thread and waits for it, returning an empty string on success and
// the error text otherwise. It turns an asynchronous post into a plain call while the window stays
// alive.
QString TFAM027D::runOnWorker(const std::function<void(db::Database&)>& task)
{
    if (!m_worker)
        return QStringLiteral("no connection");
    // The flag and the text are shared, not local, because the task and the signal handler use
    // them from outside this stack frame.
    auto done = std::make_shared<std::atomic_bool>(false);
    auto failure = std::make_shared<QString>();
    m_worker->post([task, done, failure](db::Database& attachment) {
        // An exception must not leave the worker's task, so its text is carried back instead. An
        // empty text would read as success, hence the "?".
        try {
            task(attachment);
        } catch (const std::exception& error) {
            *failure = QString::fromUtf8(error.what());
            if (failure->isEmpty())
                *failure = QStringLiteral("?");
        }
        *done = true;
    });
    // A failed attachment fails every later task without running it.
    QObject guard;
    // The local guard is the receiver: its destruction at the end of the call drops the
    // connection, so later tasks do not reach this handler.
    QObject::connect(m_worker.get(), &db::ConnectionWorker::finished, &guard,
                     [done, failure](quint64, bool succeeded, const QString& error) {
                         if (!succeeded) {
                             *failure = error.isEmpty() ? QStringLiteral("?") : error;
                             *done = true;
                         }
                     });
    // The failure signal comes from the worker and is delivered as an event, so events must be
    // processed while waiting. User actions are handled meanwhile too, so other handlers can run
    // before this call returns.
    while (!done->load())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return *failure;
}

void TFAM027D::EdConnectionStringButtonClick()
{
    if (m_running)
        return;
    // The dialog opens on the current source, or on the resources folder before a first choice.
    const QString start = m_connection.isEmpty() ? Session::current().resourcesFolder : m_connection;
    const std::optional<QString> chosen = ui::DataSourceDialog::choose(this, start);
    // A cancelled dialog leaves the field and the open source as they were.
    if (!chosen || chosen->isEmpty())
        return;
    // The tables are read before anything is stored: if the source cannot be read, the exception
    // leaves the former connection, text and lists in place.
    const QStringList tables = extdb::Source(*chosen).tables(); // its failure reaches the error box
    m_connection = *chosen;
    // The field shows a masked form, so it must not be read back as the connection; m_connection
    // keeps the full string.
    EdConnectionString->setText(extdb::maskedConnectionString(*chosen));
    for (QComboBox* list : {cbADOIndiv, cbADOSuivi}) {
        list->clear();
        // The blank entry stands for "import nothing from here".
        list->addItem(QString());
        list->addItems(tables);
    }
    // The columns offered so far belonged to the former source; they return when a table is
    // chosen.
    setSourceColumns(gridIndiv, {});
    setSourceColumns(gridSuivi, {});
}

// A new table starts from the default rows, dropping the mapping made for the previous one. The
// blank entry also empties the column list without opening the source.
void TFAM027D::cbADOIndivChange()
{
    loadRows(memIndiv, GenericImport::individualRows());
    const QString table = cbADOIndiv->currentText();
    setSourceColumns(gridIndiv, table.isEmpty() ? QStringList() : extdb::Source(m_connection).columnNames(table));
}

// The target rows depend on the follow-up type, so they are read again for each choice; the blank
// type leaves an empty table and disables the other two lists.
void TFAM027D::cbNumSuiviChange()
{
    const QVariant type = cbNumSuivi->currentData();
    QList<GenericImport::Mapping> rows;
    if (type.isValid()) {
        // A valid type can only come from the list that was filled through this same database, so
        // the blank entry is the one case that skips this block.
        db::Database* database = TFormKit::runDatabase();
        db::Transaction transaction(database);
        rows = GenericImport::followUpRows(*database, transaction, type.toInt());
        transaction.commit();
    }
    loadRows(memSuivi, rows);
    cbADOSuivi->setEnabled(type.isValid());
    cbConseiller->setEnabled(type.isValid());
    // loadRows has just wiped the adviser's number, so a chosen adviser is written into the new
    // rows again.
    if (type.isValid() && cbConseiller->currentData().isValid())
        cbConseillerChange();
}

// Copies the chosen adviser's number into Valeur of the NUM_CONS_SUIV row: adviser 12 puts "12"
// there, and the blank entry empties it. A type without such a row is left as it is.
void TFAM027D::cbConseillerChange()
{
    const QVariant adviser = cbConseiller->currentData();
    for (memSuivi->first(); !memSuivi->eof(); memSuivi->next())
        if (memSuivi->fieldByName(QStringLiteral("Destination"))->asString() == QLatin1String("NUM_CONS_SUIV")) {
            memSuivi->edit();
            memSuivi->fieldByName(QStringLiteral("Valeur"))
                ->setAsString(adviser.isValid() ? adviser.toString() : QString());
            memSuivi->post();
        }
    memSuivi->first();
}

// Unlike cbADOIndivChange this keeps the rows, because they come from the follow-up type and not
// from the source table.
void TFAM027D::cbADOSuiviChange()
{
    const QString table = cbADOSuivi->currentText();
    setSourceColumns(gridSuivi, table.isEmpty() ? QStringList() : extdb::Source(m_connection).columnNames(table));
}

void TFAM027D::addLine(const QString& line) const
{
    memInfo->appendPlainText(line);
}

// Freezes the wizard, copies the choices into plain values and posts the import to the worker,
// then returns at once. Progress, questions and the end of the run come back through the sinks and
// importEnded.
void TFAM027D::btImportClick()
{
    // Needs a ready connection and no run in progress; after a commit or rollback the import
    // transaction is spent, so no second import is allowed.
    if (!m_canImport || m_running || m_settled)
        return;
    // With the navigation gone and the route map disabled, the user cannot leave the last page to
    // change a mapping during the run.
    btPremier->hide();
    btDernier->hide();
    btPrecedent->hide();
    btSuivant->hide();
    btImport->setEnabled(false);
    routeMap->setEnabled(false);
    memInfo->clear();
    m_running = true;
    // Each run gets a new flag, shared by the window, which sets it, and the worker, which reads
    // it between steps.
    m_cancelled = std::make_shared<std::atomic_bool>(false);

    // Plain values only cross to the worker's thread.
    const QList<GenericImport::Mapping> individualRows = mappingRows(memIndiv);
    const QList<GenericImport::Mapping> followUpRows = mappingRows(memSuivi);
    const QString connection = m_connection;
    const QString individualTable = cbADOIndiv->currentText();
    // Without a follow-up type the table name is dropped, even if the list still shows one, and
    // follow-ups then get no source.
    const QString followUpTable = cbNumSuivi->currentData().isValid() ? cbADOSuivi->currentText() : QString();
    const int type = cbNumSuivi->currentData().toInt();
    const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    const std::shared_ptr<db::Transaction> importTransaction = m_importTransaction;
    const std::shared_ptr<db::Transaction> lookupTransaction = m_lookupTransaction;
    // Becomes null when the window is destroyed; it is tested on the window's thread, just before
    // each step runs.
    QPointer<TFAM027D> window(this);
    // Queues a step for the window's thread, where widgets may be touched. The worker does not
    // wait, steps run in the order they were sent, and those arriving after the window is gone are
    // skipped.
    auto onWindow = [window](std::function<void(TFAM027D&)> step) {
        QMetaObject::invokeMethod(
            qApp,
            [window, step] {
                if (window)
                    step(*window);
            },
            Qt::QueuedConnection);
    };
    GenericImport::Sinks sinks;
    sinks.line = [onWindow](const QString& line) { onWindow([line](TFAM027D& w) { w.addLine(line); }); };
    sinks.stage = [onWindow](const QString& label, qint64 total) {
        onWindow([label, total](TFAM027D& w) {
            w.lbProgress->setText(label);
            // An unknown or zero total becomes 1, because a maximum of 0 would turn the bar into a
            // busy indicator.
            w.pbImport->setRange(0, int(qMax<qint64>(total, 1)));
            w.pbImport->setValue(0);
        });
    };
    sinks.progress = [onWindow](qint64 done) {
        // The first reports all go through, then every twentieth: 18, 19, 20, 40 and 60 are shown,
        // 21 to 39 are not. This keeps a long import from flooding the window with events.
        if (done % 20 == 0 || done < 20)
            onWindow([done](TFAM027D& w) { w.pbImport->setValue(int(qMin<qint64>(done, w.pbImport->maximum()))); });
    };
    // The question waits for the user on the window's thread.
    sinks.ask = [](const QString& question) {
        ui::MessageAnswer answer = ui::MessageAnswer::No;
        // The blocking call holds the worker until the user has answered, which is why capturing
        // the local answer by reference works. It must come from another thread than the window's,
        // since Qt would deadlock otherwise.
        QMetaObject::invokeMethod(
            qApp,
            [&answer, question] {
                answer = ui::messages().show(ui::MessageKind::Confirmation, question,
                                             ui::MessageButtons::YesNoNoToAllYesToAll);
            },
            Qt::BlockingQueuedConnection);
        return answer;
    };
    sinks.warn = [](const QString& warning) {
        QMetaObject::invokeMethod(
            qApp, [warning] { ui::messages().warning(warning); }, Qt::BlockingQueuedConnection);
    };
    // The task captures copies and shared pointers, and reaches the window only through onWindow
    // and the message calls.
    m_worker->post([=](db::Database& attachment) {
        QString failure;
        try {
            GenericImport import(attachment, *importTransaction, *lookupTransaction, sinks);
            std::unique_ptr<extdb::Source> source;
            // One source serves both steps, and it is opened only when at least one table was
            // chosen.
            if (!connection.isEmpty() && (!individualTable.isEmpty() || !followUpTable.isEmpty()))
                source = std::make_unique<extdb::Source>(connection); // opened on this thread
            import.importIndividuals(individualTable.isEmpty() ? nullptr : source.get(), individualTable,
                                     individualRows, cancelled.get());
            // A run stopped during the individuals does not begin the follow-ups.
            if (!*cancelled)
                import.importFollowUps(followUpTable.isEmpty() ? nullptr : source.get(), followUpTable, followUpRows,
                                       type, cancelled.get());
        } catch (const std::exception& error) {
            // The text goes to importEnded, where an empty one means success, so a message without
            // text becomes "?".
            failure = QString::fromUtf8(error.what());
            if (failure.isEmpty())
                failure = QStringLiteral("?");
        }
        const bool stopped = *cancelled;
        // Queued after every line and progress step of the run, so the log is complete when
        // importEnded starts.
        onWindow([failure, stopped](TFAM027D& w) { w.importEnded(failure, stopped); });
    });
}

// Runs on the window's thread after the worker's last step. A failure is shown and the transaction
// left open; otherwise the user's answer decides between commit and rollback.
void TFAM027D::importEnded(const QString& failure, bool cancelled)
{
    // Cleared first, because waitForImport loops on it and reject() refuses to close the window
    // while it is set.
    m_running = false;
    if (!failure.isEmpty()) {
        showError(failure);
        return;
    }
    const std::shared_ptr<db::Transaction> transaction = m_importTransaction;
    try {
        // A cancelled run is not put to the user; it goes straight to the rollback.
        const bool commit = !cancelled && ui::messages().confirm(ConfirmText);
        // The transaction belongs to the worker's connection, so it must be ended on that thread.
        const QString ended = runOnWorker([transaction, commit](db::Database&) {
            if (transaction->active())
                commit ? transaction->commit() : transaction->rollback();
        });
        if (!ended.isEmpty()) {
            showError(ended);
            return;
        }
        // Set only after the commit or rollback has succeeded; a failure there goes to showError
        // and leaves it unset.
        m_settled = true;
        addLine(commit ? SucceededLine : CancelledLine);
        btTerminer->show();
    } catch (const std::exception& error) {
        showError(QString::fromUtf8(error.what()));
    }
}

// Final state after a failure: the whole log turns red and "Annuler" is the only button left to
// leave with.
void TFAM027D::showError(const QString& failure)
{
    for (const QString& line : ErrorLines)
        addLine(line);
    QPalette palette = memInfo->palette();
    palette.setColor(QPalette::Text, Qt::red);
    memInfo->setPalette(palette);
    for (QPushButton* button : {btPremier, btDernier, btPrecedent, btSuivant, btTerminer, btAide})
        button->hide();
    btAnnuler->show();
    // The import transaction stays open until the wizard is cancelled.
    ui::messages().error(failure);
}

// importEnded clears the flag through a queued event, so the loop has to process events; a plain
// wait would never end.
void TFAM027D::waitForImport()
{
    while (m_running)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void TFAM027D::reject()
{
    // The first "Annuler" during a run only raises the flag and keeps the window open; it closes
    // on a later click, once the run has ended.
    if (m_running) {
        // "Annuler" during the run stops it between rows; the run then rolls back.
        *m_cancelled = true;
        return;
    }
    TRUOForm::reject();
}

// The order matters: stop the run, wait for its end, roll back on the worker, stop the worker, and
// only then release the lock.
TFAM027D::~TFAM027D()
{
    // Without this the wait below would last until the whole import had run through.
    if (m_cancelled)
        *m_cancelled = true;
    waitForImport();
    if (m_worker) {
        // The members are emptied and the transactions handed to the worker's task, which tests
        // each for null since the connection may never have been opened.
        std::shared_ptr<db::Transaction> import = std::move(m_importTransaction);
        std::shared_ptr<db::Transaction> lookup = std::move(m_lookupTransaction);
        // Whatever is still open is rolled back on the thread it belongs to.
        m_worker->post([import, lookup](db::Database&) mutable {
            for (db::Transaction* transaction : {import.get(), lookup.get()})
                if (transaction && transaction->active())
                    transaction->rollback();
            import.reset();
            lookup.reset();
        });
        m_worker->stop();
    }
    // Released last, so that another workstation, which clears the import identifiers when it
    // opens, is kept out until this import is over.
    if (m_locked)
        if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
            main->UnLock(kLockName, QString());
}
