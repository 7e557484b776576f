/*
 * Edits analysis domains, their axes and the axes' cube definitions in three grids, and can also
 * add a domain generated for a follow-up type or merge one from an XML file. The datasets come
 * from FDatasets and work under trDomaine: btOKClick posts and commits, while done rolls back on
 * any other result. trGenerer serves the reads of reference tables and views during generation.
 * FormShow has to run first, as it starts the transaction and opens the datasets. Long axis SQL is
 * edited in a panel over the axis grid, and its text reaches QAxe through btValiderSqlClick.
 */
#include "modules/analysis/UAM022D.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/ULookupDialog.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/analysis/FollowUpBaseSelection.h"
#include "modules/analysis/domainfile/AnalysisDomainDatasets.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "modules/analysis/domainfile/AnalysisDomainMerger.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/os_error.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSizeGrip>
#include <QVBoxLayout>

namespace {

const QString kSqlFilter = QStringLiteral("Fichier SQL (*.sql)|*.sql|Fichier Texte (*.txt)|*.txt");
const QString kXmlFilter = QStringLiteral("Fichier XML (*.xml)|*.xml");
// The height the panel opens with, and also the free room placeSqlPanel asks for below the cell.
// The user can then drag it down to the minimum.
constexpr int kSqlPanelHeight = 200;
constexpr int kSqlPanelMinimumHeight = 100;

// One grid column: field is read as Latin-1, title as UTF-8, and characters is a width counted in
// digits.
struct GridColumn {
    const char* field;
    const char* title;
    int characters;
};

// Appends the columns in list order, which fixes their indexes. Widths follow the grid's font:
// with digits 7 pixels wide, 6 characters give 6 * 7 + 4 = 46 pixels.
void addColumns(TBMDBGrid* grid, std::initializer_list<GridColumn> columns)
{
    for (const GridColumn& column : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(grid->fontMetrics().horizontalAdvance(u'0') * column.characters + 4);
    }
}

// Adds editing and delete confirmation to the grid's default options instead of replacing them.
// The columns are left to addColumns.
TBMDBGrid* editingGrid(QWidget* parent, const QString& name, db::DataSource* source)
{
    auto* grid = new TBMDBGrid(parent);
    grid->setObjectName(name);
    TDBGridOptions options = grid->Options();
    options += dgEditing;
    options += dgConfirmDelete;
    grid->SetOptions(options);
    grid->SetDataSource(source);
    return grid;
}

// Does nothing on a closed dataset or one that is not being edited, so callers can use it before
// an append or a read without testing first.
void postIfEditing(db::DataSet* dataSet)
{
    if (dataSet->active() && dataSet->isEditing())
        dataSet->post();
}

} // namespace

TFAM022D::TFAM022D(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM022D"));
    setWindowTitle(Caption);
    templateFolder = QCoreApplication::applicationDirPath();
    // The two choosers are replaceable callables; the dialogs below are their defaults. A negative
    // type number or an empty path means that the user gave up.
    chooseFollowUpType = [this] { return defaultFollowUpType(); };
    chooseDomainFile = [this](bool forSaving, const QString& proposedName) {
        return defaultDomainFile(forSaving, proposedName);
    };
    // The order matters: the grids need the data sources from buildData, and the SQL panel is a
    // child of the axis grid made by buildAxisGroup.
    buildData();
    buildDomainGroup();
    buildAxisGroup();
    buildSqlPanel();

    const TFormKit kit(this);
    lbAide = kit.label(this, QStringLiteral("lbAide"),
                       QStringLiteral("Utilisez (CTRL+SUPP) pour supprimer des lignes dans les grilles"));
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&OK"), 120);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbDomaine, 1);
    layout->addWidget(gbAxe, 2);
    layout->addWidget(lbAide);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOK}));
    resize(1000, 640);
}

TFAM022D::~TFAM022D() = default;

void TFAM022D::buildData()
{
    const TFormKit kit(this);
    trDomaine = kit.transaction(QStringLiteral("trDomaine"));
    trGenerer = kit.transaction(QStringLiteral("trGenerer"));
    // The dataset members below are the ones held by FDatasets, so rows merged from a file by
    // btChargerClick go into the same datasets the grids show.
    FDatasets = new analysis::AnalysisDomainDatasets(kit.database(), trDomaine, this);
    QDomaine = FDatasets->domains();
    QAxe = FDatasets->axes();
    QCubeDef = FDatasets->cubes();
    DSDomaine = FDatasets->domainSource();
    DSAxe = FDatasets->axisSource();
    DSCubeDef = FDatasets->cubeSource();

    QDroits = kit.query(QStringLiteral("QDroits"), trDomaine);
    QDroits->setSql(QStringLiteral("select ID_DR, LIBELLE_DR from REF_DROITS order by LIBELLE_DR"));
    QDroits->setFetchOnDemand(false);
    DSDroits = kit.dataSource(QStringLiteral("DSDroits"), QDroits);
    // LIB_DROIT is not a stored column: it shows the LIBELLE_DR of the right whose ID_DR equals
    // the domain's DROIT_DOM. A domain with DROIT_DOM SUIV_12 shows the label of right SUIV_12.
    QDomaine->addField(QStringLiteral("LIB_DROIT"), db::FieldType::String, 100, db::FieldKind::Lookup)
        ->setLookup(QDroits, QStringLiteral("DROIT_DOM"), QStringLiteral("ID_DR"), QStringLiteral("LIBELLE_DR"));

    // Scrolling changes the current domain and posting can change its label; the axis group's
    // title shows that label, so both refresh it.
    TFormKit::addHandler(QDomaine->events.afterScroll, [this](db::DataSet&) { updateAxisGroupTitle(); });
    TFormKit::addHandler(QDomaine->events.afterPost, [this](db::DataSet&) { updateAxisGroupTitle(); });
    // Throwing Abort is what cancels the insert. The flag lets rows through while btChargerClick's
    // wrapper inserts the cube definitions of a file.
    QCubeDef->events.beforeInsert = [this](db::DataSet&) {
        // Cube definitions come from the data analyser's layouts; a blank one would open nothing.
        if (FLoadingDomainFile)
            return;
        ui::messages().warning(CubeInsertRefusal);
        throw db::Abort();
    };
}

void TFAM022D::buildDomainGroup()
{
    const TFormKit kit(this);
    gbDomaine = new QGroupBox(QStringLiteral("Domaines d'analyse "), this);
    gbDomaine->setObjectName(QStringLiteral("gbDomaine"));
    dbgDomaine = own(editingGrid(gbDomaine, QStringLiteral("dbgDomaine"), DSDomaine));
    addColumns(dbgDomaine,
               {{"ORDER_DOM", "Ordre", 6},
                {"LIBELLE_DOM", "Libellé du domaine", 40},
                {"LIB_DROIT", "Droits nécessaires", 30}});
    // Lets eventFilter see the grid lose the focus, which posts the row being edited.
    dbgDomaine->installEventFilter(this);
    btGenerer = kit.button(gbDomaine, QStringLiteral("btGenerer"), QStringLiteral("Générer un domaine pour un suivi"),
                           TFormKit::kNoImage);
    btSauver = kit.button(gbDomaine, QStringLiteral("btSauver"), QStringLiteral("Sauvegarder dans un fichier"),
                          TFormKit::kNoImage);
    btCharger = kit.button(gbDomaine, QStringLiteral("btCharger"), QStringLiteral("Charger depuis un fichier"),
                           TFormKit::kNoImage);
    connect(btGenerer, &QPushButton::clicked, this, [this] { btGenererClick(); });
    connect(btSauver, &QPushButton::clicked, this, [this] { btSauverClick(); });
    connect(btCharger, &QPushButton::clicked, this, [this] { btChargerClick(); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btGenerer);
    buttons->addWidget(btSauver);
    buttons->addWidget(btCharger);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(gbDomaine);
    layout->addWidget(dbgDomaine, 1);
    layout->addLayout(buttons);
}

void TFAM022D::buildAxisGroup()
{
    gbAxe = new QGroupBox(this);
    gbAxe->setObjectName(QStringLiteral("gbAxe"));
    dbgAxe = own(editingGrid(gbAxe, QStringLiteral("dbgAxe"), DSAxe));
    // The SQL cell is wide enough for the editor that opens under it.
    addColumns(dbgAxe,
               {{"ORDER_AXE", "Ordre", 6},
                {"LIBELLE_AXE", "Libellé de l'axe d'analyse", 26},
                {"SQL_AXE", "Code SQL de la requête", 56}});
    // Index 2 is SQL_AXE, the third column added above; a change in the order of that list must be
    // followed here.
    dbgAxe->Columns()[2]->setButtonStyle(cbsEllipsis);
    dbgAxe->installEventFilter(this);
    dbgAxe->OnEditButtonClick = [this](TCustomMDBGrid*) { ShowSqlEditor(); };
    // The panel is placed for the SQL cell, so it closes when another column is entered. This just
    // hides it: the editor's text is copied to the row by btValiderSqlClick alone.
    dbgAxe->OnColEnter = [this](TCustomMDBGrid*) {
        if (pnSQL->isVisible())
            pnSQL->hide();
    };
    gbCubeDef = new QGroupBox(QStringLiteral("Schémas en accès rapide"), gbAxe);
    gbCubeDef->setObjectName(QStringLiteral("gbCubeDef"));
    dbgCubeDef = own(editingGrid(gbCubeDef, QStringLiteral("dbgCubeDef"), DSCubeDef));
    addColumns(dbgCubeDef, {{"LIB_CUBE_DEF", "Schémas en accès rapide", 30}});
    (new QVBoxLayout(gbCubeDef))->addWidget(dbgCubeDef);
    gbCubeDef->setMaximumWidth(240);

    auto* layout = new QHBoxLayout(gbAxe);
    layout->addWidget(dbgAxe, 2);
    layout->addWidget(gbCubeDef, 1);
    updateAxisGroupTitle();
}

void TFAM022D::buildSqlPanel()
{
    const TFormKit kit(this);
    // As a child of the grid, the panel is positioned in the grid's own coordinates, the ones
    // placeSqlPanel computes with.
    pnSQL = new QFrame(dbgAxe);
    pnSQL->setObjectName(QStringLiteral("pnSQL"));
    static_cast<QFrame*>(pnSQL)->setFrameShape(QFrame::Panel);
    pnSQL->setAutoFillBackground(true);
    edSQL = new ui::CodeEditor(pnSQL);
    edSQL->setObjectName(QStringLiteral("edSQL"));
    edSQL->setLanguage(ui::CodeEditor::Language::Sql);
    // Bound in the editor, Escape validates the SQL; left to the dialog, the key would reject the
    // whole form and roll the edits back.
    edSQL->bindKey(QKeySequence(Qt::Key_Escape), [this] { btValiderSqlClick(); });
    edSQL->installEventFilter(this);
    lbEchap = kit.label(pnSQL, QStringLiteral("lbEchap"), QStringLiteral("Echap : valider"));
    btValiderSql =
        kit.button(pnSQL, QStringLiteral("btValiderSql"), QStringLiteral("Valider et fermer"), TFormKit::kNoImage);
    btEnregistrerSql = kit.button(pnSQL, QStringLiteral("btEnregistrerSql"),
                                  QStringLiteral("Enregistrer dans un fichier"), TFormKit::kNoImage);
    btChargerSql = kit.button(pnSQL, QStringLiteral("btChargerSql"), QStringLiteral("Charger à partir d'un fichier"),
                              TFormKit::kNoImage);
    // Saving and loading SQL files works on the editor's text, not on QAxe: a loaded text still
    // has to be validated to reach the axis.
    FSqlFiles = new ui::CodeEditorFiles(kSqlFilter, QStringLiteral("sql"), this);
    connect(btValiderSql, &QPushButton::clicked, this, [this] { btValiderSqlClick(); });
    connect(btEnregistrerSql, &QPushButton::clicked, this, [this] { FSqlFiles->saveFrom(*edSQL); });
    connect(btChargerSql, &QPushButton::clicked, this, [this] { FSqlFiles->openInto(*edSQL); });

    // The buttons get a row of their own: the panel is only as wide as the SQL cell.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btValiderSql);
    buttons->addWidget(btEnregistrerSql);
    buttons->addWidget(btChargerSql);
    auto* footer = new QHBoxLayout;
    footer->addWidget(lbEchap);
    footer->addStretch(1);
    // Only the height changes; the width follows the SQL cell.
    footer->addWidget(new QSizeGrip(pnSQL), 0, Qt::AlignBottom | Qt::AlignRight);
    auto* layout = new QVBoxLayout(pnSQL);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(edSQL, 1);
    layout->addLayout(buttons);
    layout->addLayout(footer);
    pnSQL->setMinimumHeight(kSqlPanelMinimumHeight);
    pnSQL->hide();
}

// Starts the transaction before anything is read, and opens the rights before the domains, whose
// LIB_DROIT looks its labels up there.
void TFAM022D::FormShow()
{
    FLoadingDomainFile = false;
    trDomaine->ensureStarted();
    QDroits->open();
    FDatasets->open();
    updateAxisGroupTitle();
}

// With no open dataset or no domain, the title ends after its fixed part.
QString TFAM022D::axisGroupTitle() const
{
    QString label;
    if (QDomaine->active() && !QDomaine->isEmpty())
        label = QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))->asString();
    return QStringLiteral("Axes d'analyse du domaine ") + label;
}

void TFAM022D::updateAxisGroupTitle()
{
    // The handlers that call this are installed before buildAxisGroup creates the box, hence the
    // test.
    if (gbAxe)
        gbAxe->setTitle(axisGroupTitle());
}

// Posts a row when its grid loses the focus and puts the axis into edit mode when the SQL editor
// gains it. Events are observed, not consumed: they go on to the base class.
bool TFAM022D::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == dbgDomaine || watched == dbgAxe))
        postOnLeaving(static_cast<TBMDBGrid*>(watched));
    // Typing in the editor edits the axis; its text is written back on validation.
    if (watched == edSQL && event->type() == QEvent::FocusIn && QAxe->active() && !QAxe->isEmpty()
        && !QAxe->isEditing())
        QAxe->edit();
    return TRUOForm::eventFilter(watched, event);
}

void TFAM022D::postOnLeaving(TBMDBGrid* grid)
{
    // Focus going to the grid's own cell editor, or from the axes to their SQL editor, stays in the row.
    const QWidget* next = QApplication::focusWidget();
    // When the focus leaves the application, next is null; that counts as leaving, and the row is
    // posted.
    if (next && (grid->isAncestorOf(next) || (grid == dbgAxe && pnSQL->isAncestorOf(next))))
        return;
    postIfEditing(grid == dbgDomaine ? static_cast<db::DataSet*>(QDomaine) : QAxe);
}

// Opens the panel on the current axis, or does nothing when there is none. A pending edit is
// posted first, so the editor starts from the posted value of the row.
void TFAM022D::ShowSqlEditor()
{
    postIfEditing(QAxe);
    if (!QAxe->active() || QAxe->isEmpty())
        return;
    edSQL->loadText(QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString());
    placeSqlPanel();
    pnSQL->show();
    pnSQL->raise();
    // Comes after show, since a hidden widget cannot take the focus. The resulting FocusIn makes
    // eventFilter put QAxe into edit mode, without which btValiderSqlClick would write nothing.
    edSQL->setFocus();
}

void TFAM022D::placeSqlPanel()
{
    const QRect cell = dbgAxe->cellRect(dbgAxe->col(), dbgAxe->row());
    // As wide as the SQL cell, and never narrower than its buttons' captions;
    // a panel wider than the cell moves left to stay inside the grid.
    const int width = qMax(cell.width() + 2, pnSQL->minimumSizeHint().width());
    // With the width fixed, dragging the size grip changes the height alone.
    pnSQL->setFixedWidth(width);
    pnSQL->setMaximumHeight(QWIDGETSIZE_MAX);
    pnSQL->resize(width, kSqlPanelHeight);
    // In a grid 300 high, a cell ending at 60 leaves 240, enough for the 200 of the panel; a cell
    // ending at 270 leaves 30, which is not.
    const bool roomBelow = dbgAxe->height() - cell.bottom() >= kSqlPanelHeight;
    // Without room below, the panel goes above the cell: a cell starting at 250 puts it at 50, and
    // one starting at 180 puts it at 0, where it covers part of the cell instead of leaving the
    // grid.
    const int top = roomBelow ? cell.bottom() + 1 : qMax(0, cell.top() - kSqlPanelHeight);
    // In a grid 600 wide, a panel of 400 for a cell starting at 300 moves left to 200. A panel
    // wider than the grid starts at 0.
    pnSQL->move(qMax(0, qMin(cell.left(), dbgAxe->width() - width)), top);
}

// Copies the editor's text into the row and closes the panel. The row stays in edit mode; it is
// posted later, when the focus leaves the grid, when the editor is opened again or on OK.
void TFAM022D::btValiderSqlClick()
{
    if (QAxe->active() && QAxe->isEditing()) {
        const QString text = edSQL->text();
        db::Field* sql = QAxe->fieldByName(QStringLiteral("SQL_AXE"));
        // An empty text clears the field instead of storing an empty string.
        text.isEmpty() ? sql->clear() : sql->setValue(text);
    }
    pnSQL->hide();
    dbgAxe->setFocus();
}

// Pending edits are posted before the commit, or they would not be part of it. If a post throws,
// nothing is committed and the dialog stays open.
void TFAM022D::btOKClick()
{
    FDatasets->postPendingEdits();
    if (trDomaine->active())
        trDomaine->commit();
    accept();
}

// Cancelling and closing the dialog end up here as well as accepting it. After btOKClick the
// commit is already done; on another result, what is still uncommitted under trDomaine is undone.
// trGenerer has only been read through, so committing it merely ends it.
void TFAM022D::done(int result)
{
    if (result != QDialog::Accepted && trDomaine->active())
        trDomaine->rollback();
    if (trGenerer->active())
        trGenerer->commit();
    TRUOForm::done(result);
}

// ---------------------------------------------------------------- generation

int TFAM022D::defaultFollowUpType()
{
    // Gives -1 both when the dialog is cancelled and when the chosen key is not a number.
    TFLookupDialog dialog(this);
    dialog.SetDialog(QStringLiteral("select * from REF_SP where NUM_CAT_REF_SP=900 order by VUE_REF_SP "
                                    "DESC,ORDER_REF_SP,LIBELLE_REF_SP"),
                     QStringLiteral("LIBELLE_REF_SP"), QStringLiteral("NUM_REF_SP"),
                     QStringLiteral("Sélection du suivi"));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    bool isNumber = false;
    // The flag is needed because a failed conversion yields 0, which btGenererClick would take for
    // a type number.
    const int key = dialog.result().toInt(&isNumber);
    return isNumber ? key : -1;
}

void TFAM022D::btGenererClick()
{
    if (!ui::messages().confirm(GenerateQuestion))
        return;
    const int typeNumber = chooseFollowUpType();
    if (typeNumber < 0)
        return;
    // False means that the type does not exist. True does not promise that all axes were made:
    // buildAxis reports a view it cannot read by itself, and generation goes on.
    if (!generateFor(typeNumber)) {
        ui::messages().warning(MissingTypeMessage);
        return;
    }
    ui::messages().information(GeneratedMessage);
}

// Reads the attributes of a type in number order, with codes trimmed of padding. trGenerer must
// already be started, as generateFor does; the indexes follow the order of the select list.
QList<analysis::AttributeDefinition> TFAM022D::attributeDefinitions(int typeNumber)
{
    db::Statement statement(trGenerer->database(), trGenerer);
    statement.prepare(QStringLiteral("select NUM_MOD_DON, CODE_DEP_DON, LIB_MOD_DON from REF_MODELE_DON "
                                     "where ACTIVITE_MOD_DON = :TYPE order by NUM_MOD_DON"));
    statement.setParam(QStringLiteral("TYPE"), typeNumber);
    statement.execute();
    QList<analysis::AttributeDefinition> attributes;
    while (statement.fetch())
        attributes.append(
            {statement.value(0).toInt(), statement.value(1).toString().trimmed(), statement.value(2).toString()});
    return attributes;
}

// Adds a domain for the type, one main axis, and one further axis per table item. The new rows are
// posted but not committed, so they last only if the user confirms the form.
bool TFAM022D::generateFor(int typeNumber)
{
    // A fresh transaction lets each run see the views and reference rows as they are now.
    if (trGenerer->active())
        trGenerer->commit();
    trGenerer->start();
    db::Statement type(trGenerer->database(), trGenerer);
    // A type without its settings row has views named after its number, as one with an empty code.
    type.prepare(QStringLiteral("select s.CODE_DEP_SUIV, p.LIBELLE_REF_SP from REF_SP p "
                                "left join REF_SUIVI s on s.NUM_ACT_SUIV = p.NUM_REF_SP where p.NUM_REF_SP = :TYPE"));
    type.setParam(QStringLiteral("TYPE"), typeNumber);
    type.execute();
    // Nothing has been added yet at this point, so an unknown type leaves the domains untouched.
    if (!type.fetch())
        return false;
    const QString typeCode = type.value(0).toString().trimmed();
    const QString typeLabel = type.value(1).toString();
    type.close();

    postIfEditing(QDomaine);
    QDomaine->append();
    QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))
        ->setValue(analysis::AxisSqlBuilder::fittedLabel(QStringLiteral("Suivi "), typeLabel));
    QDomaine->fieldByName(QStringLiteral("DROIT_DOM"))->setValue(QStringLiteral("SUIV_") + QString::number(typeNumber));
    // Posted before any axis is appended, so that the axes have a current domain row to belong to.
    QDomaine->post();

    // The attributes of the whole type are used for the main axis and for the table axes alike.
    const QList<analysis::AttributeDefinition> attributes = attributeDefinitions(typeNumber);
    buildAxis(analysis::FollowUpBaseSelection::kText, analysis::AxisSqlBuilder::typeViewName(typeCode, typeNumber),
              QStringLiteral("Données principales"), attributes);

    db::Statement tables(trGenerer->database(), trGenerer);
    tables.prepare(QStringLiteral("select NUM_MOD_DON, CODE_DEP_DON, LIB_MOD_DON from REF_MODELE_DON "
                                  "where ACTIVITE_MOD_DON = :TYPE and TYPE_MOD_DON = 'Tableau' order by NUM_MOD_DON"));
    tables.setParam(QStringLiteral("TYPE"), typeNumber);
    tables.execute();
    QList<analysis::AttributeDefinition> tableItems;
    while (tables.fetch())
        tableItems.append({tables.value(0).toInt(), tables.value(1).toString().trimmed(), tables.value(2).toString()});
    for (const analysis::AttributeDefinition& item : tableItems) {
        // The template is needed only if the type has table items. If reading it fails, the
        // exception ends the generation; the domain and the axes already posted remain,
        // uncommitted, until OK or cancel.
        const QString base =
            ui::CodeEditorFiles::readFile(QDir(templateFolder).filePath(TemplateFileName)); // raises os::OsError
        buildAxis(base, analysis::AxisSqlBuilder::tableItemViewName(typeCode, typeNumber, item),
                  analysis::AxisSqlBuilder::fittedLabel(QStringLiteral("Tableau "), item.label), attributes);
    }
    return true;
}

// Adds one axis to the current domain, with SQL built from the base selection, the view's columns
// and the attributes. If the view cannot be read, it reports this and adds no row.
void TFAM022D::buildAxis(const QString& baseSelection, const QString& viewName, const QString& label,
                         const QList<analysis::AttributeDefinition>& attributes)
{
    QStringList columns;
    bool viewExists = !viewName.isEmpty();
    if (viewExists) {
        try {
            db::Statement view(trGenerer->database(), trGenerer);
            // The view is prepared but not executed, as just its column names are needed. Its name
            // is joined into the text because a parameter cannot stand for a table or view.
            view.prepare(QStringLiteral("select * from ") + viewName);
            for (int i = 0; i < view.columnCount(); ++i)
                columns.append(view.column(i).name);
        } catch (const db::DatabaseError&) {
            // A database error while preparing is treated like an empty view name.
            viewExists = false;
        }
    }
    if (!viewExists) {
        ui::messages().error(MissingViewMessage);
        return;
    }
    postIfEditing(QAxe);
    QAxe->append();
    QAxe->fieldByName(QStringLiteral("LIBELLE_AXE"))->setValue(label);
    // Generated axes all get order 0; the user can number them in the grid.
    QAxe->fieldByName(QStringLiteral("ORDER_AXE"))->setValue(0);
    QAxe->fieldByName(QStringLiteral("SQL_AXE"))
        ->setValue(analysis::AxisSqlBuilder::build(baseSelection, viewName, columns, attributes));
    QAxe->post();
}

// ---------------------------------------------------------------- domain files

QString TFAM022D::defaultDomainFile(bool forSaving, const QString& proposedName)
{
    const QString filter = ui::CodeEditorFiles::qtFilter(kXmlFilter);
    QFileDialog dialog(this, QString(), proposedName, filter);
    // One dialog serves both ways: saving accepts a name that does not exist yet, loading requires
    // an existing file.
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (forSaving)
        dialog.selectFile(proposedName);
    // An empty path tells both callers to stop.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Writes the current domain with its axes and their cube definitions to a file. Pending edits are
// posted first, so that the file holds what the grids show, committed or not.
void TFAM022D::btSauverClick()
{
    FDatasets->postPendingEdits();
    if (!QDomaine->active() || QDomaine->isEmpty())
        return;
    const QString label = QDomaine->fieldByName(QStringLiteral("LIBELLE_DOM"))->asString();
    const QString path = chooseDomainFile(true, QStringLiteral("Domaine d'analyse ") + label);
    if (path.isEmpty())
        return;
    analysis::AnalysisDomainDocument domain{label, QDomaine->fieldByName(QStringLiteral("DROIT_DOM"))->asString(), {}};
    // The loop below moves QAxe itself, so the user's place is kept here and the grids are
    // detached from the dataset meanwhile.
    const db::Bookmark axisPlace = QAxe->bookmark();
    QAxe->disableControls();
    try {
        for (QAxe->first(); !QAxe->eof(); QAxe->next()) {
            analysis::AxisEntry axis{QAxe->fieldByName(QStringLiteral("LIBELLE_AXE"))->asString(),
                                     QAxe->fieldByName(QStringLiteral("SQL_AXE"))->asString(),
                                     {}};
            // Relies on QCubeDef holding the definitions of the axis QAxe stands on, so it is
            // walked again from the start for each axis.
            for (QCubeDef->first(); !QCubeDef->eof(); QCubeDef->next())
                axis.cubes.append({QCubeDef->fieldByName(QStringLiteral("LIB_CUBE_DEF"))->asString(),
                                   QCubeDef->fieldByName(QStringLiteral("SCHEMA_CUBE_DEF"))->asString()});
            domain.axes.append(axis);
        }
    } catch (...) {
        // Controls must be enabled again on failure too, or the grids would stay frozen.
        QAxe->enableControls();
        throw;
    }
    // The test covers a bookmark that points to no row, as with a domain without axes.
    if (QAxe->bookmarkValid(axisPlace))
        QAxe->gotoBookmark(axisPlace);
    QAxe->enableControls();

    // QSaveFile writes to a temporary file and replaces the target on commit, so an existing file
    // survives a failed export. An error in write shows up as a failed commit, which is why its
    // result is not tested.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw os::OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    file.write(analysis::AnalysisDomainFile::write(domain, Session::current().departmentCode));
    if (!file.commit())
        throw os::OsError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    ui::messages().information(QStringLiteral("Export terminé"));
}

void TFAM022D::btChargerClick()
{
    FDatasets->postPendingEdits();
    const QString path = chooseDomainFile(false, QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::messages().error(QStringLiteral("Impossible de lire le fichier %1 : %2").arg(path, file.errorString()));
        return;
    }
    // Tested before readAll, so that an oversized file is never loaded into memory. The shift
    // turns megabytes into bytes, 2 giving 2 * 1048576 = 2097152; a file of exactly the limit is
    // accepted.
    if (file.size() > analysis::AnalysisDomainFile::kMaximumFileMegabytes << 20) {
        ui::messages().error(
            QStringLiteral("Le fichier %1 dépasse %2 Mo : ce n'est pas un fichier de domaine d'analyse.")
                .arg(path)
                .arg(analysis::AnalysisDomainFile::kMaximumFileMegabytes));
        return;
    }
    const QByteArray bytes = file.readAll();
    analysis::AnalysisDomainMerger merger(*FDatasets);
    // Opens the beforeInsert refusal of buildData just for the merger's own insert. The flag is
    // lowered on an exception as well, otherwise blank definitions could afterwards be added by
    // hand.
    merger.setCubeInsertWrapper([this](const std::function<void()>& insert) {
        FLoadingDomainFile = true;
        try {
            insert();
        } catch (...) {
            FLoadingDomainFile = false;
            throw;
        }
        FLoadingDomainFile = false;
    });
    // Outcomes other than the two tested below pass without a message.
    const auto outcome = merger.merge(bytes);
    if (outcome == analysis::AnalysisDomainMerger::Outcome::NotADomainFile)
        ui::messages().warning(analysis::AnalysisDomainMerger::messageFor(outcome));
    else if (outcome == analysis::AnalysisDomainMerger::Outcome::Failed)
        ui::messages().error(
            analysis::AnalysisDomainMerger::messageFor(outcome)
            + (merger.lastFailure().isEmpty() ? QString() : QStringLiteral(" : ") + merger.lastFailure()));
    // Runs whatever the outcome, since the merge may have changed which domain is current.
    updateAxisGroupTitle();
}
