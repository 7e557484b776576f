/*
 * Edits two trees of work items in one transaction: programmes with their actions and tasks, and
 * follow-ups with theirs. Posted rows, moves, deletions and merges stay pending in trSuivi until
 * btOkClick or btSaveClick commits them; done rolls them back otherwise. The dataset events drive
 * the window: beforePost fills defaults, afterScroll and afterPost refresh the details and the
 * menu entries. Merging a task into another redirects the planning elements before it deletes the
 * task. Export and import write and read an item's actions and tasks as XML, through code shared
 * by both trees and steered by a Flavour.
 */
#include "modules/planning/UAM030F.h"

#include "core/framework/UFormKit.h"
#include "core/framework/Session.h"
#include "core/framework/UFormServices.h"
#include "modules/dossiers/UAM024K.h"
#include "platform/text/latin1_xml_writer.h"
#include "platform/text/text_error.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/message_service.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/database_error.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Source of the insert and update statements built in buildData, so a column missing here is not
// saved. calc_TYPE stays out, being calculated and not stored.
const QStringList kColumns{
    QStringLiteral("NUM_ACTION_PRG"), QStringLiteral("MASTER_ACTION_PRG"), QStringLiteral("LIBELLE_PRG"),
    QStringLiteral("ICON_PRG"),       QStringLiteral("TYPE_PRG"),          QStringLiteral("OBS_PRG"),
    QStringLiteral("NUM_FISCAL_PRG"), QStringLiteral("COUT_FAC_PRG"),      QStringLiteral("ALLOUE_PRG"),
    QStringLiteral("ID_PRG"),         QStringLiteral("NIVEAU_PRG"),        QStringLiteral("ARCHIVE_PRG")};

// Stored by the beforePost handlers of both trees when a row has no fiscal value, which includes
// one cleared by an import.
constexpr int DefaultFiscal = 926003;
// The image numbers are also how the code tells an item's rank: they are stored in ICON_PRG and
// ICON_TPS, checked on moves and written as plain 2, 4 and 6 in the SQL of the merge menus. A new
// value would have to change there and in the stored rows too.
constexpr int ImageRoot = 0;
constexpr int ImageProgramme = 2;
constexpr int ImageAction = 4;
constexpr int ImageTask = 6;

// A kind outside the three, such as the root's "000", gives an empty text, so the type label stays
// blank.
QString kindLabel(const QString& kind)
{
    if (kind == QLatin1String("PRG"))
        return QStringLiteral("Programme");
    if (kind == QLatin1String("ACT"))
        return QStringLiteral("Action");
    if (kind == QLatin1String("TAC"))
        return QStringLiteral("Tâche");
    return {};
}

// The image a kind of item hangs under (-1: none).
int parentImageOf(int image)
{
    // Going up from a task: 6 gives 4, 4 gives 2, 2 gives 0. The root gives -1, which the move
    // checks read as an item with no possible parent.
    switch (image) {
    case ImageTask: return ImageAction;
    case ImageAction: return ImageProgramme;
    case ImageProgramme: return ImageRoot;
    default: return -1;
    }
}

QIcon treeIcon(int image)
{
    QStyle* style = QApplication::style();
    switch (image) {
    case ImageRoot: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case ImageProgramme: return style->standardIcon(QStyle::SP_DirIcon);
    case ImageAction: return style->standardIcon(QStyle::SP_FileIcon);
    case ImageTask: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    default: return {};
    }
}

} // namespace

// The data comes first because buildWindow binds its controls to the data sources. Nothing is read
// here; FormShow opens the trees.
TFAM030F::TFAM030F(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030F"));
    setWindowTitle(QStringLiteral("AM030F : Paramétrage du suivi d'action"));
    buildData();
    buildWindow();
    resize(860, 600);
}

// done already rolls back a cancelled window; this covers one destroyed with the transaction still
// open.
TFAM030F::~TFAM030F()
{
    if (trSuivi && trSuivi->active())
        trSuivi->rollback();
}

// Sets up the queries, write statements and event handlers of the programme tree, then those of
// the follow-up tree, which need trSuivi to exist.
void TFAM030F::buildData()
{
    const TFormKit kit(this);
    trSuivi = kit.transaction(QStringLiteral("trSuivi"));
    // Another administrator's lock fails at once instead of freezing the window.
    trSuivi->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QSuiviPrg = kit.query(QStringLiteral("QSuiviPrg"), trSuivi);
    // The archive and level conditions share one bracket; the rows numbered 0 and 1 and those of
    // level 0 come in beside it. On the first tab with archives hidden, PNIV is 1 and PALL 0: a
    // live level 1 row is read, a level 2 row is not, a level 0 row is. A null PNIV switches the
    // level test off.
    QSuiviPrg->setSql(
        QStringList{QStringLiteral("select *"), QStringLiteral("from REF_PLAN_TPS_PRG"),
                    QStringLiteral("where ((ARCHIVE_PRG=0 or cast(:PALL as integer)=1)"),
                    QStringLiteral("and (NIVEAU_PRG=cast(:PNIV as integer) or cast(:PNIV as integer) is null))"),
                    QStringLiteral("or NUM_ACTION_PRG in (0,1)"), QStringLiteral("or NIVEAU_PRG=0"),
                    QStringLiteral("order by LIBELLE_PRG")});
    // The number is drawn when the row is posted, so a new row has none until then. Code that
    // needs the number as a parent has to post first.
    QSuiviPrg->setGenerator(QStringLiteral("NUM_ACTION_PRG"), QStringLiteral("INC_NUM_PLAN_TPS_PRG"),
                            db::GeneratorMode::OnPost);
    UpdSuiviPrg = kit.updateSql(QStringLiteral("UpdSuiviPrg"));
    QStringList sets, values;
    // LIBELLE_PRG gives "LIBELLE_PRG = :LIBELLE_PRG" for the update and ":LIBELLE_PRG" for the
    // insert. Both lists follow the order of kColumns, which keeps the insert's columns and values
    // in step.
    for (const QString& column : kColumns) {
        sets << column + QStringLiteral(" = :") + column;
        values << u':' + column;
    }
    UpdSuiviPrg->setInsertSQL(
        QStringLiteral("insert into REF_PLAN_TPS_PRG (%1) values (%2)").arg(kColumns.join(u','), values.join(u',')));
    UpdSuiviPrg->setModifySQL(
        QStringLiteral("update REF_PLAN_TPS_PRG set %1 where NUM_ACTION_PRG = :OLD_NUM_ACTION_PRG")
            .arg(sets.join(QStringLiteral(", "))));
    UpdSuiviPrg->setDeleteSQL(
        QStringLiteral("delete from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = :OLD_NUM_ACTION_PRG"));
    // Rows are edited without their record lock: a row another administrator
    // changed meanwhile is refused rather than overwritten.
    UpdSuiviPrg->setCheckOldValues(true);
    QSuiviPrg->setUpdateObject(UpdSuiviPrg);
    QSuiviPrg->addField(QStringLiteral("calc_TYPE"), db::FieldType::String, 20, db::FieldKind::Calculated);
    QSuiviPrg->events.onCalcFields = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("calc_TYPE"))
            ->setValue(kindLabel(data.fieldByName(QStringLiteral("TYPE_PRG"))->asString()));
    };
    // The formats are set again after each opening, because the tree is closed and opened anew on
    // a tab change, a save or the archive button.
    QSuiviPrg->events.afterOpen = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_ACTION_PRG"))->setDisplayFormat(QStringLiteral("N° ####"));
        data.fieldByName(QStringLiteral("COUT_FAC_PRG"))->setDisplayFormat(QStringLiteral("# ###.## €"));
        data.fieldByName(QStringLiteral("ALLOUE_PRG"))->setDisplayFormat(QStringLiteral("# ###.## H"));
    };
    QSuiviPrg->events.beforePost = [this](db::DataSet&) { beforePost(); };
    // Moving to another row and posting one both refresh the details; after a post the row has its
    // number and possibly another level.
    QSuiviPrg->events.afterScroll = [this](db::DataSet&) { currentRowChanged(); };
    QSuiviPrg->events.afterPost = [this](db::DataSet&) { currentRowChanged(); };
    DSSuiviPrg = kit.dataSource(QStringLiteral("DSSuiviPrg"), QSuiviPrg);

    QFiscalPrg = kit.query(QStringLiteral("QFiscalPrg"), trSuivi);
    QFiscalPrg->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                                   QStringLiteral("where NUM_CAT_REF_SP=926"),
                                   QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QFiscalPrg->setReadOnly(true);
    DSFiscalPrg = kit.dataSource(QStringLiteral("DSFiscalPrg"), QFiscalPrg);
    buildIndivData();
}

void TFAM030F::buildWindow()
{
    const TFormKit kit(this);
    auto* header1 = kit.label(this, QStringLiteral("lbEntete1"),
                              QStringLiteral("Utilisez les programmes pour définir des actions de temps de travaux "
                                             "et les actions de suivis"));
    auto* header2 = kit.label(this, QStringLiteral("lbEntete2"),
                              QStringLiteral("pour affiner le détail des actions au sein d'une prestation."));

    pgSuivi = own(new QTabWidget(this));
    pgSuivi->setObjectName(QStringLiteral("pgSuivi"));
    auto* pagePrg = new QWidget(pgSuivi);
    pgSuivi->addTab(pagePrg, QStringLiteral("Programmes"));
    // The follow-up actions' page stays hidden: nothing in the system shows it.
    tsSuiviIndiv = buildIndivPage(pgSuivi);
    pgSuivi->addTab(tsSuiviIndiv, QStringLiteral("Actions des suivis"));
    // Just the tab is hidden. The page's controls and query are live, and postIfEditing,
    // closeTrees and done treat them like the programme tree's.
    pgSuivi->setTabVisible(1, false);

    // The tab positions stand for levels: tabLevel reads 0 as level 1, 1 as level 2 and the third
    // as no level. Reordering the tabs means changing tabLevel and the titles set in FormShow.
    pgPrgSelection = own(new QTabBar(pagePrg));
    pgPrgSelection->setObjectName(QStringLiteral("pgPrgSelection"));
    pgPrgSelection->addTab(QStringLiteral("Programmes I"));
    pgPrgSelection->addTab(QStringLiteral("Programmes II"));
    pgPrgSelection->addTab(QStringLiteral("Tous les programmes"));
    pgPrgSelection->setTabVisible(2, false);
    connect(pgPrgSelection, &QTabBar::currentChanged, this, [this](int index) { setLevelTab(index); });

    DBTreePRG = own(new ui::DataTree(pagePrg));
    DBTreePRG->setObjectName(QStringLiteral("DBTreePRG"));
    DBTreePRG->iconForIndex = treeIcon;
    DBTreePRG->setTopValue(0);
    DBTreePRG->setKeyField(QStringLiteral("NUM_ACTION_PRG"));
    DBTreePRG->setParentField(QStringLiteral("MASTER_ACTION_PRG"));
    DBTreePRG->setListField(QStringLiteral("LIBELLE_PRG"));
    DBTreePRG->setImageField(QStringLiteral("ICON_PRG"));
    DBTreePRG->setEditable(true);
    DBTreePRG->setDragReparent(true);
    DBTreePRG->setDataSource(DSSuiviPrg);
    DBTreePRG->setContextMenuPolicy(Qt::CustomContextMenu);
    DBTreePRG->canRename = [this](const QVariant&, const QString& label) {
        return canRenameLabel(*QSuiviPrg, QStringLiteral("LIBELLE_PRG"), label);
    };
    connect(DBTreePRG, &ui::DataTree::dragStarted, this, [this](const QVariant&) { m_moveFlag = true; });
    // By the time nodeMoved arrives the row already has its new parent; checkMove either lets that
    // stand or writes the old parent back.
    connect(DBTreePRG, &ui::DataTree::nodeMoved, this,
            [this](const QVariant& key, const QVariant& oldParent, const QVariant& newParent) {
                m_moveFlag = true;
                checkMove(key, oldParent, newParent);
            });

    popTreePrg = own(new QMenu(this));
    popTreePrg->setObjectName(QStringLiteral("popTreePrg"));
    acSupprimer = TFormKit::menuEntry(popTreePrg, QStringLiteral("acSupprimer"), QStringLiteral("Supprimer"));
    acRenommer = TFormKit::menuEntry(popTreePrg, QStringLiteral("acRenommer"), QStringLiteral("Renommer"));
    popTreePrg->addSeparator();
    acAjoutPrg = TFormKit::menuEntry(popTreePrg, QStringLiteral("acAjoutPrg"), QStringLiteral("Ajouter un Programme"));
    acAjoutAction =
        TFormKit::menuEntry(popTreePrg, QStringLiteral("acAjoutAction"), QStringLiteral("Ajouter une Action"));
    acAjoutTache = TFormKit::menuEntry(popTreePrg, QStringLiteral("acAjoutTache"), QStringLiteral("Ajouter une Tâche"));
    popTreePrg->addSeparator();
    mnDeplacer = popTreePrg->addMenu(QStringLiteral("Déplacer la tâche vers"));
    mnDeplacer->setObjectName(QStringLiteral("mnDeplacer"));
    connect(acSupprimer, &QAction::triggered, this, [this] { deleteCurrent(); });
    connect(acRenommer, &QAction::triggered, this, [this] { renameCurrent(); });
    connect(acAjoutPrg, &QAction::triggered, this, [this] { addItem(QStringLiteral("PRG")); });
    connect(acAjoutAction, &QAction::triggered, this, [this] { addItem(QStringLiteral("ACT")); });
    connect(acAjoutTache, &QAction::triggered, this, [this] { addItem(QStringLiteral("TAC")); });
    // The targets are built as the menu opens, because tasks may have been added, renamed or
    // removed since the last time.
    connect(popTreePrg, &QMenu::aboutToShow, this, [this] { buildMergeMenu(); });
    // The position comes in viewport coordinates, as for other Qt scroll areas, so it is mapped
    // from the viewport and not from the tree widget, whose frame or header would shift it.
    connect(DBTreePRG, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popTreePrg->popup(DBTreePRG->viewport()->mapToGlobal(at)); });

    auto* treeRow = new QHBoxLayout;
    treeRow->addWidget(DBTreePRG, 1);
    treeRow->addWidget(buildDetail(), 1);
    auto* pageLayout = new QVBoxLayout(pagePrg);
    pageLayout->addWidget(pgPrgSelection);
    pageLayout->addLayout(treeRow, 1);

    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&OK"), 120);
    btSave = kit.button(this, QStringLiteral("btSave"), QStringLiteral("&Enregistrer"), 51);
    // Its checked state is what openTrees passes as PALL; a click toggles it before btAllClick
    // runs.
    btAll = kit.button(this, QStringLiteral("btAll"), QStringLiteral("Voir les tâches archivées"), -1);
    btAll->setCheckable(true);
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(btAll, &QPushButton::clicked, this, [this] { btAllClick(); });
    auto* footer = kit.label(this, QStringLiteral("lbPied"),
                             QStringLiteral(" Pour compléter ou modifier la liste de gauche, sélectionnez l'élément "
                                            "et utilisez le click droit de la souris"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header1);
    layout->addWidget(header2);
    layout->addWidget(pgSuivi, 1);
    auto* buttons = TFormKit::buttonRow({btAll, btAnnuler, btOk, btSave});
    layout->addLayout(buttons);
    layout->addWidget(footer);
}

QWidget* TFAM030F::buildDetail()
{
    const TFormKit kit(this);
    auto* group = own(new QGroupBox(QStringLiteral("Element de temps de travaux sélectionné "), this));
    group->setObjectName(QStringLiteral("gbDetail"));
    // The label and the number are read-only in this pane: a label is changed by renaming in the
    // tree, which checks its length, and the number comes from the generator.
    const auto edit = [&](const QString& name, const QString& column, bool readOnly) {
        auto* control = own(new ui::DBEdit(group));
        control->setObjectName(name);
        control->setDataSource(DSSuiviPrg);
        control->setDataField(column);
        control->setReadOnly(readOnly);
        return control;
    };
    lbType = kit.label(group, QStringLiteral("lbType"), QString());
    edLibelle = edit(QStringLiteral("edLibelle"), QStringLiteral("LIBELLE_PRG"), true);
    edId = edit(QStringLiteral("edId"), QStringLiteral("ID_PRG"), false);
    edNum = edit(QStringLiteral("edNum"), QStringLiteral("NUM_ACTION_PRG"), true);
    // Not bound to the data source like the controls around it. currentRowChanged copies
    // NIVEAU_PRG into it and levelBoxChanged writes the user's choice back.
    cbNiveau = own(new QComboBox(group));
    cbNiveau->setObjectName(QStringLiteral("cbNiveau"));
    cbNiveau->addItem(QStringLiteral("Niveau I et II"), 0);
    cbNiveau->addItem(QStringLiteral("Niveau I"), 1);
    cbNiveau->addItem(QStringLiteral("Niveau II"), 2);
    connect(cbNiveau, &QComboBox::activated, this, [this](int index) { levelBoxChanged(index); });
    edCout = edit(QStringLiteral("edCout"), QStringLiteral("COUT_FAC_PRG"), false);
    cbFiscal = own(new ui::DBLookupComboBox(group));
    cbFiscal->setObjectName(QStringLiteral("cbFiscal"));
    cbFiscal->setListSource(DSFiscalPrg);
    cbFiscal->setKeyField(QStringLiteral("NUM_REF_SP"));
    cbFiscal->setListField(QStringLiteral("LIBELLE_REF_SP"));
    cbFiscal->setDataSource(DSSuiviPrg);
    cbFiscal->setDataField(QStringLiteral("NUM_FISCAL_PRG"));
    edObs = edit(QStringLiteral("edObs"), QStringLiteral("OBS_PRG"), false);
    ckArchive = own(new ui::DBCheckBox(QStringLiteral("Archivé"), group));
    ckArchive->setObjectName(QStringLiteral("ckArchive"));
    ckArchive->setDataSource(DSSuiviPrg);
    ckArchive->setDataField(QStringLiteral("ARCHIVE_PRG"));
    lbUtilisation = kit.label(group, QStringLiteral("lbUtilisation"), QString());
    lbUtilisation->setWordWrap(true);
    btExport = kit.button(group, QStringLiteral("btExport"), QStringLiteral("Exporter le programme selectionné"), -1);
    btImport =
        kit.button(group, QStringLiteral("btImport"), QStringLiteral("Importer dans le programme selectionné"), -1);
    btConsulter = kit.button(group, QStringLiteral("btConsulter"), QStringLiteral("Consulter un fichier d'import"), -1);
    // Off until currentRowChanged finds a programme selected; consulting a file needs no selection
    // and stays on.
    btExport->setEnabled(false);
    btImport->setEnabled(false);
    connect(btExport, &QPushButton::clicked, this, [this] { btExportPRGClick(); });
    connect(btImport, &QPushButton::clicked, this, [this] { btImportPRGClick(); });
    connect(btConsulter, &QPushButton::clicked, this, [this] { btConsultClick(); });

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Type"), lbType);
    form->addRow(QStringLiteral("Nom"), edLibelle);
    form->addRow(QStringLiteral("ID"), edId);
    form->addRow(QString(), edNum);
    form->addRow(QStringLiteral("Niveau de saisie du programme"), cbNiveau);
    form->addRow(QStringLiteral("Coût horaire facturé"), edCout);
    form->addRow(QStringLiteral("Régime fiscal"), cbFiscal);
    form->addRow(QStringLiteral("Observations"), edObs);
    form->addRow(QString(), ckArchive);
    form->addRow(QStringLiteral("Utilisation"), lbUtilisation);
    form->addRow(btExport);
    form->addRow(btImport);
    form->addRow(btConsulter);
    return group;
}

// The null value for the third tab reaches the query as PNIV, where it drops the level filter.
// beforePost also tests it, to know whether the tab names a level.
QVariant TFAM030F::tabLevel() const
{
    switch (pgPrgSelection->currentIndex()) {
    case 0: return 1;
    case 1: return 2;
    default: return QVariant();
    }
}

// Expects a started transaction and a closed QSuiviPrg, since the parameters count at the opening.
// The fiscal list opens before the tree, so the fiscal box has its choices when the first row
// appears.
void TFAM030F::openTrees()
{
    QSuiviPrg->setParam(QStringLiteral("PALL"), btAll->isChecked() ? 1 : 0);
    QSuiviPrg->setParam(QStringLiteral("PNIV"), tabLevel());
    QFiscalPrg->open();
    QSuiviPrg->open();
    DBTreePRG->expandFirstNode();
    // setLevelTab closes the programme tree alone, so the follow-up tree can still be open here;
    // it is then left where it is, having no level to filter by. After closeTrees both are opened.
    if (!QSuiviIndiv->active()) {
        QSuiviIndiv->setParam(QStringLiteral("PALL"), btAll->isChecked() ? 1 : 0);
        QFiscalIndiv->open();
        QSuiviIndiv->open();
        dbTreeIndiv->expandFirstNode();
        indivRowChanged();
    }
    m_moveFlag = false;
    currentRowChanged();
}

void TFAM030F::closeTrees()
{
    QSuiviPrg->close();
    QFiscalPrg->close();
    QSuiviIndiv->close();
    QFiscalIndiv->close();
}

// A transaction left open is rolled back, so the window starts from what the database holds. The
// archive button is released by code, which emits no clicked signal, so the trees are read once,
// by openTrees at the end.
void TFAM030F::FormShow()
{
    if (trSuivi->active())
        trSuivi->rollback();
    btAll->setChecked(false);
    if (TFormServices* services = TFormKit::services()) {
        pgPrgSelection->setTabText(0,
                                   QStringLiteral("Niv I: ") + services->GetParam(QStringLiteral("PLAN_LABEL_PRGI")));
        pgPrgSelection->setTabText(1,
                                   QStringLiteral("Niv II: ") + services->GetParam(QStringLiteral("PLAN_LABEL_PRGII")));
    }
    trSuivi->ensureStarted();
    openTrees();
}

// Called before the trees are closed, committed, merged, exported or imported into, so that the
// user's last typing is kept. A row refused in beforePost stops the caller too, as the refusal can
// only leave by an exception.
void TFAM030F::postIfEditing()
{
    if (QSuiviPrg->active() && QSuiviPrg->isEditing())
        QSuiviPrg->post();
    if (QSuiviIndiv->active() && QSuiviIndiv->isEditing())
        QSuiviIndiv->post();
}

// Serves both a tab click and levelBoxChanged. With another index it just switches the tab, and
// the signal calls it again with the index now current; that second call posts, closes and reads
// the tree for the new level. With the current index the reading happens directly.
void TFAM030F::setLevelTab(int index)
{
    if (pgPrgSelection->currentIndex() != index) {
        pgPrgSelection->setCurrentIndex(index); // comes back here through the signal
        return;
    }
    if (!QSuiviPrg->active())
        return;
    postIfEditing();
    QSuiviPrg->close();
    openTrees();
}

// Runs before a programme row is written, whether the post comes from typing, a new item, a move
// or the import. Texts that are too long are refused first; then the gaps are filled.
void TFAM030F::beforePost()
{
    planning::refuseLongTexts(*QSuiviPrg, {{"LIBELLE_PRG", "Nom"}, {"ID_PRG", "ID"}, {"OBS_PRG", "Observations"}});
    if (QSuiviPrg->fieldByName(QStringLiteral("NUM_FISCAL_PRG"))->isNull())
        QSuiviPrg->fieldByName(QStringLiteral("NUM_FISCAL_PRG"))->setValue(DefaultFiscal);
    // A new row takes the level of the tab it is made on; an existing row keeps
    // the level its box gives, so "Niveau I et II" can be chosen and a rename
    // on the other tab does not move the row to that tab.
    db::Field* level = QSuiviPrg->fieldByName(QStringLiteral("NIVEAU_PRG"));
    // A new row made on the second tab gets level 2, even if another value was set before. With
    // the third tab, which names no level, a row without one gets 0, meaning both levels.
    if (QSuiviPrg->state() == db::DataSetState::Insert && tabLevel().isValid())
        level->setValue(tabLevel());
    else if (level->isNull())
        level->setValue(tabLevel().isValid() ? tabLevel() : QVariant(0));
}

// Shows the current row in the controls that are not bound to it: kind, usage, file buttons, level
// and menu entries. It runs from afterScroll and afterPost, and openTrees calls it once more when
// the trees are open.
void TFAM030F::currentRowChanged()
{
    // Set while the import runs through the rows; the post that follows the scan refreshes the
    // display.
    if (m_scanning)
        return;
    if (!QSuiviPrg->active() || QSuiviPrg->isEmpty()) {
        lbType->clear();
        lbUtilisation->clear();
        btExport->setEnabled(false);
        btImport->setEnabled(false);
        updateMenuState();
        return;
    }
    lbType->setText(QSuiviPrg->fieldByName(QStringLiteral("calc_TYPE"))->asString());
    const QVariant number = QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->value();
    if (!number.isNull() && QSuiviPrg->state() != db::DataSetState::Insert)
        lbUtilisation->setText(QStringLiteral("Ce programme/tâche est utilisée ")
                               + QString::number(usageCount(number.toInt()))
                               + QStringLiteral(" fois dans le planning."));
    else
        lbUtilisation->clear();
    // Item 1 cannot be archived here; it is also one of the two numbers the tree's query reads
    // regardless of its filters. A row without a number yet is treated as an ordinary one.
    ckArchive->setEnabled(number.toInt() != 1 || number.isNull());
    const bool programme = QSuiviPrg->fieldByName(QStringLiteral("TYPE_PRG"))->asString() == QLatin1String("PRG");
    btExport->setEnabled(programme);
    btImport->setEnabled(programme);
    // While the flag is up levelBoxChanged returns at once, so showing a level is not mistaken for
    // the user choosing one. A null level selects no entry, index -1.
    m_showingLevel = true;
    const QVariant level = QSuiviPrg->fieldByName(QStringLiteral("NIVEAU_PRG"))->value();
    cbNiveau->setCurrentIndex(level.isNull() ? -1 : cbNiveau->findData(level.toInt()));
    m_showingLevel = false;
    updateMenuState();
}

// A kind allows what may hang directly below it: the root "000" takes a programme, a programme an
// action, an action a task. Merging is for tasks. With no row, or an unknown kind, the entries are
// off and so is the level box.
void TFAM030F::updateMenuState()
{
    const QString kind = (QSuiviPrg->active() && !QSuiviPrg->isEmpty())
        ? QSuiviPrg->fieldByName(QStringLiteral("TYPE_PRG"))->asString()
        : QString();
    const bool root = kind == QLatin1String("000");
    const bool programme = kind == QLatin1String("PRG");
    const bool action = kind == QLatin1String("ACT");
    const bool task = kind == QLatin1String("TAC");
    acSupprimer->setEnabled(programme || action || task);
    acRenommer->setEnabled(programme || action || task);
    acAjoutPrg->setEnabled(root);
    acAjoutAction->setEnabled(programme);
    acAjoutTache->setEnabled(action);
    mnDeplacer->setEnabled(task);
    cbNiveau->setEnabled(programme);
}

// Counts inside trSuivi, so the result includes a merge not yet committed. count(*) returns one
// row even for zero uses; the 0 at the end covers a fetch that yields nothing.
int TFAM030F::usageCount(int item)
{
    trSuivi->ensureStarted();
    db::Statement count(trSuivi->database(), trSuivi);
    count.prepare(QStringLiteral("select count(*) nb from GEN_PLANNING where NUM_ACTION_PRG_PLAN = ?"));
    count.setParam(0, item);
    count.execute();
    return count.fetch() ? count.value(0).toInt() : 0;
}

// Hangs a new item under the current row; the menu entries enabled by updateMenuState keep the
// kind fitting that row. beforePost adds the level and the fiscal value, the generator the number.
void TFAM030F::addItem(const QString& kind)
{
    // The parent may itself be new: posting it first gives it the number that is read next. That
    // number has to be read before append, which makes the new row current.
    postIfEditing();
    const QVariant parent = QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->value();
    QSuiviPrg->append();
    QSuiviPrg->fieldByName(QStringLiteral("MASTER_ACTION_PRG"))->setValue(parent);
    struct New {
        const char* kind;
        const char* label;
        int image;
    };
    static const New kinds[] = {
        {"PRG", "Nouveau programme", ImageProgramme},
        {"ACT", "Nouvelle action", ImageAction},
        {"TAC", "Nouvelle tâche", ImageTask},
    };
    // Kind, image and default label come from one line of the table, so TYPE_PRG and ICON_PRG
    // agree; the menu entries go by the first, moves and merge targets by the second.
    for (const New& made : kinds) {
        if (kind != QLatin1String(made.kind))
            continue;
        QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QString::fromUtf8(made.label));
        QSuiviPrg->fieldByName(QStringLiteral("ICON_PRG"))->setValue(made.image);
        QSuiviPrg->fieldByName(QStringLiteral("TYPE_PRG"))->setValue(kind);
    }
    // Written explicitly: a null would fail ARCHIVE_PRG=0 in the tree's query, and a level 1 row
    // would not show after the next reading.
    QSuiviPrg->fieldByName(QStringLiteral("ARCHIVE_PRG"))->setValue(0);
    QSuiviPrg->post();
    if (QTreeWidgetItem* node = DBTreePRG->findNode(parent))
        node->setExpanded(true);
}

void TFAM030F::renameCurrent()
{
    DBTreePRG->startRename();
}

// A row not posted yet is just dropped; a stored one is deleted in the transaction, where
// "&Annuler" can still bring it back.
void TFAM030F::deleteCurrent()
{
    if (!QSuiviPrg->active() || QSuiviPrg->isEmpty())
        return;
    if (QSuiviPrg->state() == db::DataSetState::Insert) {
        QSuiviPrg->cancel();
        return;
    }
    QSuiviPrg->remove();
}

// A move stands if the new parent is of the kind directly above the item. A task (6) wants 4:
// dropped on an action it stays, dropped on a programme (2) it goes back with a warning. An item
// that can have no parent goes back without one.
void TFAM030F::checkMove(const QVariant& key, const QVariant& oldParent, const QVariant& newParent)
{
    // Writing the old parent back must not be checked as a new move.
    if (m_undoing)
        return;
    const int image = QSuiviPrg->lookup(QStringLiteral("NUM_ACTION_PRG"), {key}, QStringLiteral("ICON_PRG")).toInt();
    const QVariant parentImage =
        QSuiviPrg->lookup(QStringLiteral("NUM_ACTION_PRG"), {newParent}, QStringLiteral("ICON_PRG"));
    const int wanted = parentImageOf(image);
    // If the new parent is not among the loaded rows, its rank is unknown. The move is undone in
    // that case as well, but without the warning.
    const bool parentLoaded = parentImage.isValid() && !parentImage.isNull();
    if (wanted >= 0 && parentLoaded && parentImage.toInt() == wanted)
        return; // the move stands, pending with the rest
    // Only the move is undone: the other pending changes of the window stay.
    m_undoing = true;
    // The flag must drop on an error too; left up, it would switch off the check for later moves.
    try {
        if (QSuiviPrg->locate(QStringLiteral("NUM_ACTION_PRG"), key)) {
            QSuiviPrg->edit();
            QSuiviPrg->fieldByName(QStringLiteral("MASTER_ACTION_PRG"))->setValue(oldParent);
            QSuiviPrg->post();
        }
    } catch (...) {
        m_undoing = false;
        throw;
    }
    m_undoing = false;
    if (wanted >= 0 && parentLoaded) {
        ui::messages().warning(QStringLiteral("Vous ne pouvez pas déplacer cet élément ici"));
    } else {
        m_moveFlag = false;
    }
}

void TFAM030F::levelBoxChanged(int index)
{
    if (m_showingLevel || !QSuiviPrg->active() || QSuiviPrg->isEmpty())
        return;
    QSuiviPrg->edit();
    QSuiviPrg->fieldByName(QStringLiteral("NIVEAU_PRG"))->setValue(cbNiveau->itemData(index));
    // As a tab change: the row is written, the tree shows the tab's rows again.
    setLevelTab(pgPrgSelection->currentIndex());
}

// Builds three steps of menus: programme, action, task. Choosing a task merges the current one
// into it. An action without another task still shows, as an empty submenu.
void TFAM030F::buildMergeMenu()
{
    mnDeplacer->clear();
    if (!QSuiviPrg->active() || QSuiviPrg->isEmpty())
        return;
    // The current task is left out as a target: merging it into itself would move nothing and then
    // delete the row the elements point to.
    const int current = QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->asInteger();
    trSuivi->ensureStarted();
    // Every programme (archived and both levels included), its actions and
    // their tasks, as they stand in the window's transaction.
    struct Item {
        int number;
        int parent;
        QString label;
        int image;
    };
    // Read whole before the menus are built, so the statement is finished and the nested loops
    // work in memory. The rows come by label, and the loops keep that order on each level.
    std::vector<Item> items;
    {
        db::Statement read(trSuivi->database(), trSuivi);
        read.prepare(QStringLiteral("select NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, ICON_PRG from "
                                    "REF_PLAN_TPS_PRG where ICON_PRG in (2, 4, 6) order by LIBELLE_PRG"));
        read.execute();
        while (read.fetch())
            items.push_back(
                {read.value(0).toInt(), read.value(1).toInt(), read.value(2).toString(), read.value(3).toInt()});
    }
    for (const Item& programme : items) {
        if (programme.image != ImageProgramme)
            continue;
        QMenu* programmeMenu = mnDeplacer->addMenu(treeIcon(ImageProgramme), programme.label);
        for (const Item& action : items) {
            if (action.image != ImageAction || action.parent != programme.number)
                continue;
            QMenu* actionMenu = programmeMenu->addMenu(treeIcon(ImageAction), action.label);
            for (const Item& task : items) {
                if (task.image != ImageTask || task.parent != action.number || task.number == current)
                    continue;
                QAction* entry = actionMenu->addAction(treeIcon(ImageTask), task.label);
                entry->setData(task.number);
                // Number and caption are copied into the handler, since the list of items is gone
                // by the time the user clicks.
                const int target = task.number;
                const QString caption = task.label;
                connect(entry, &QAction::triggered, this, [this, target, caption] { mergeInto(target, caption); });
            }
        }
    }
}

// The pending row is posted first, so that label and number are those of a stored row when
// runMerge removes it. Two columns of GEN_PLANNING are redirected, as an element can name a
// programme task in either.
void TFAM030F::mergeInto(int targetTask, const QString& caption)
{
    postIfEditing();
    const QString current = QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->asString();
    const int source = QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->asInteger();
    if (!ui::messages().confirm(QStringLiteral("Attention, tous les éléments de la tache ") + current
                                + QStringLiteral("\r\n") + QStringLiteral("seront déplacer vers la tache ") + caption
                                + QStringLiteral(".") + QStringLiteral("\r\n")
                                + QStringLiteral("Voulez-vous continuer ?")))
        return;
    runMerge(QSuiviPrg, {QStringLiteral("NUM_ACTION_PRG_PLAN"), QStringLiteral("NUM_ACTION_PRG2_PLAN")}, source,
             targetTask);
}

QString TFAM030F::mergeHeldText()
{
    return QStringLiteral("Un élément du planning de cette tâche est en cours de modification par un autre "
                          "utilisateur : la tâche n'a pas été déplacée.\r\n\r\nRéessayez une fois son planning "
                          "enregistré ; vos autres modifications sont conservées.");
}

// Points the planning elements from source to target, then deletes the source. The tree must stand
// on the source row, because remove takes the current one. Merging 12 into 15, elements with 12 in
// a listed column get 15 there, and item 12 goes. Nothing is committed here.
void TFAM030F::runMerge(db::Query* tree, const QStringList& columns, int source, int target)
{
    trSuivi->ensureStarted();
    const auto run = [this](const QString& sql) {
        db::Statement statement(trSuivi->database(), trSuivi);
        statement.prepare(sql);
        statement.execute();
    };
    // The window's other pending changes stay whatever happens to the merge.
    run(QStringLiteral("savepoint MERGE_TASK"));
    try {
        for (const QString& column : columns) {
            db::Statement update(trSuivi->database(), trSuivi);
            // A column name cannot be a parameter, so it is put into the text, in both places,
            // from the callers' fixed lists; the two numbers go in as parameters.
            update.prepare(QStringLiteral("update GEN_PLANNING set %1 = ? where %1 = ?").arg(column));
            update.setParam(0, target);
            update.setParam(1, source);
            update.execute();
        }
        // Done last, so that the listed columns no longer name the item when it is deleted. It is
        // inside the savepoint, so a refused deletion also takes the redirected elements back.
        tree->remove();
    } catch (const db::DatabaseError& error) {
        // Undoes the columns already updated. The savepoint outlives a rollback to it and is
        // therefore released separately; ONLY limits the release to this one.
        run(QStringLiteral("rollback to savepoint MERGE_TASK"));
        run(QStringLiteral("release savepoint MERGE_TASK only"));
        // Planning elements held by another attachment (an adviser editing
        // them): the transaction does not wait, the server says so in English.
        constexpr long kLockConflict = 335544345;
        constexpr long kDeadlock = 335544336;
        constexpr long kUpdateConflict = 335544451;
        // These three codes get the French text and keep their numbers for the caller; another
        // database error goes on unchanged.
        if (error.firebirdCode() == kLockConflict || error.firebirdCode() == kDeadlock
            || error.firebirdCode() == kUpdateConflict)
            throw db::DatabaseError(mergeHeldText(), error.firebirdCode(), error.sqlCode());
        throw;
    }
    run(QStringLiteral("release savepoint MERGE_TASK only"));
}

// Counts code points, so a sign outside the basic plane, which takes two units in a QString,
// counts once. A length of 0 or less is taken as no known limit, and the label passes.
bool TFAM030F::canRenameLabel(db::DataSet& data, const QString& column, const QString& label)
{
    const int length = planning::columnLength(data, column);
    if (length > 0 && label.toUcs4().size() > length) {
        ui::messages().warning(planning::tooLongText(QStringLiteral("Nom"), length));
        return false;
    }
    return true;
}

// The button has already toggled, so openTrees reads the new state. Both trees are closed, since
// both queries use PALL.
void TFAM030F::btAllClick()
{
    postIfEditing();
    closeTrees();
    openTrees();
}

// A post that fails leaves by an exception before the commit, so the window stays open with the
// user's changes. accept ends in done, which skips the rollback for an accepted result.
void TFAM030F::btOkClick()
{
    postIfEditing();
    if (trSuivi->active())
        trSuivi->commit();
    accept();
}

void TFAM030F::btSaveClick()
{
    const TFormKit::CursorOverride hourglass;
    btSave->setFocus(); // a control being edited hands its value over
    postIfEditing();
    if (trSuivi->active())
        trSuivi->commit();
    // After a save the archived rows are hidden again. setChecked does not emit clicked, so
    // btAllClick does not read the trees a second time.
    btAll->setChecked(false);
    closeTrees();
    // The commit ended the transaction, and the trees need a new one before they are read.
    trSuivi->ensureStarted();
    openTrees();
}

void TFAM030F::btAnnulerClick()
{
    reject();
}

// The common way out for accept and reject, the Escape key included. Unless the result is
// accepted, rows being edited are cancelled first and the transaction is rolled back after, so no
// edit outlives the data it belongs to.
void TFAM030F::done(int result)
{
    if (result != QDialog::Accepted && trSuivi->active()) {
        if (QSuiviPrg->isEditing())
            QSuiviPrg->cancel();
        if (QSuiviIndiv->isEditing())
            QSuiviIndiv->cancel();
        trSuivi->rollback();
    }
    TRUOForm::done(result);
}

// ---------------------------------------------------------------- follow-up actions

namespace {

// Like kColumns, but with the follow-up type NUM_ACTIVITE_TPS and without a level: this tree is
// not split by tabs.
const QStringList kIndivColumns{
    QStringLiteral("NUM_ACTION_TPS"), QStringLiteral("MASTER_ACTION_TPS"), QStringLiteral("LIBELLE_TPS"),
    QStringLiteral("ICON_TPS"),       QStringLiteral("TYPE_TPS"),          QStringLiteral("OBS_TPS"),
    QStringLiteral("NUM_FISCAL_TPS"), QStringLiteral("COUT_FAC_TPS"),      QStringLiteral("ALLOUE_TPS"),
    QStringLiteral("ID_TPS"),         QStringLiteral("ARCHIVE_TPS"),       QStringLiteral("NUM_ACTIVITE_TPS")};

// The follow-up tree's "Type" box: its 'PRG' rows are the follow-ups.
QString indivKindLabel(const QString& kind)
{
    if (kind == QLatin1String("PRG"))
        return QStringLiteral("Suivi");
    return kindLabel(kind);
}

// indivBeforePost uses it to give a new row its kind: image 4 gives "ACT". An unknown image gives
// an empty text, and the kind is then left as it was.
QString kindOfImage(int image)
{
    switch (image) {
    case ImageRoot: return QStringLiteral("000");
    case ImageProgramme: return QStringLiteral("PRG");
    case ImageAction: return QStringLiteral("ACT");
    case ImageTask: return QStringLiteral("TAC");
    default: return {};
    }
}

// Two empty values are the same; an empty one and a number, 0 included, are not; otherwise whole
// numbers are compared. This matches the "is not distinct from" that buildIndivMergeMenu uses on
// the same column.
bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || !a.isValid() || b.isNull() || !b.isValid())
        return (a.isNull() || !a.isValid()) == (b.isNull() || !b.isValid());
    return a.toLongLong() == b.toLongLong();
}

} // namespace

QString TFAM030F::renameFollowUpText()
{
    return QStringLiteral("Vous ne pouvez pas renommer un suivi dans ce module !\r\n\r\nSi vous souhaitez réellement "
                          "effectuer cette opération faites le \r\nà partir du référentiel général.");
}

// Mirrors buildData for the follow-up tree, in the same transaction, so one commit or rollback
// covers both trees.
void TFAM030F::buildIndivData()
{
    const TFormKit kit(this);
    QSuiviIndiv = kit.query(QStringLiteral("QSuiviIndiv"), trSuivi);
    // There is no level condition here, and no rows are let in beside the archive flag: PALL 0
    // reads the live rows, PALL 1 the archived ones as well.
    QSuiviIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_PLAN_TPS_SUIVI"),
                                    QStringLiteral("where ARCHIVE_TPS=0 or cast(:PALL as integer)=1"),
                                    QStringLiteral("order by LIBELLE_TPS")});
    QSuiviIndiv->setGenerator(QStringLiteral("NUM_ACTION_TPS"), QStringLiteral("INC_NUM_PLAN_TPS_SUIVI"),
                              db::GeneratorMode::OnPost);
    UpdSuiviIndiv = kit.updateSql(QStringLiteral("UpdSuiviIndiv"));
    QStringList sets, values;
    for (const QString& column : kIndivColumns) {
        sets << column + QStringLiteral(" = :") + column;
        values << u':' + column;
    }
    UpdSuiviIndiv->setInsertSQL(QStringLiteral("insert into REF_PLAN_TPS_SUIVI (%1) values (%2)")
                                    .arg(kIndivColumns.join(u','), values.join(u',')));
    UpdSuiviIndiv->setModifySQL(
        QStringLiteral("update REF_PLAN_TPS_SUIVI set %1 where NUM_ACTION_TPS = :OLD_NUM_ACTION_TPS")
            .arg(sets.join(QStringLiteral(", "))));
    UpdSuiviIndiv->setDeleteSQL(
        QStringLiteral("delete from REF_PLAN_TPS_SUIVI where NUM_ACTION_TPS = :OLD_NUM_ACTION_TPS"));
    // As the programme tree: a row another administrator changed is refused.
    UpdSuiviIndiv->setCheckOldValues(true);
    QSuiviIndiv->setUpdateObject(UpdSuiviIndiv);
    QSuiviIndiv->addField(QStringLiteral("calc_TYPE"), db::FieldType::String, 20, db::FieldKind::Calculated);
    QSuiviIndiv->events.onCalcFields = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("calc_TYPE"))
            ->setValue(indivKindLabel(data.fieldByName(QStringLiteral("TYPE_TPS"))->asString()));
    };
    QSuiviIndiv->events.afterOpen = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_ACTION_TPS"))->setDisplayFormat(QStringLiteral("N° ####"));
        data.fieldByName(QStringLiteral("COUT_FAC_TPS"))->setDisplayFormat(QStringLiteral("# ###.## €"));
        data.fieldByName(QStringLiteral("ALLOUE_TPS"))->setDisplayFormat(QStringLiteral("# ###.## H"));
    };
    QSuiviIndiv->events.beforePost = [this](db::DataSet&) { indivBeforePost(); };
    QSuiviIndiv->events.afterScroll = [this](db::DataSet&) { indivRowChanged(); };
    QSuiviIndiv->events.afterPost = [this](db::DataSet&) { indivRowChanged(); };
    DSSuiviIndiv = kit.dataSource(QStringLiteral("DSSuiviIndiv"), QSuiviIndiv);

    QFiscalIndiv = kit.query(QStringLiteral("QFiscalIndiv"), trSuivi);
    QFiscalIndiv->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                                     QStringLiteral("where NUM_CAT_REF_SP=926"),
                                     QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QFiscalIndiv->setReadOnly(true);
    DSFiscalIndiv = kit.dataSource(QStringLiteral("DSFiscalIndiv"), QFiscalIndiv);
}

// Called after buildData, as the controls bind to DSSuiviIndiv and DSFiscalIndiv. The caller adds
// the returned page to its tabs.
QWidget* TFAM030F::buildIndivPage(QWidget* parent)
{
    const TFormKit kit(this);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tsSuiviIndiv"));
    dbTreeIndiv = own(new ui::DataTree(page));
    dbTreeIndiv->setObjectName(QStringLiteral("dbTreeIndiv"));
    dbTreeIndiv->iconForIndex = treeIcon;
    dbTreeIndiv->setTopValue(0);
    dbTreeIndiv->setKeyField(QStringLiteral("NUM_ACTION_TPS"));
    dbTreeIndiv->setParentField(QStringLiteral("MASTER_ACTION_TPS"));
    dbTreeIndiv->setListField(QStringLiteral("LIBELLE_TPS"));
    dbTreeIndiv->setImageField(QStringLiteral("ICON_TPS"));
    dbTreeIndiv->setEditable(true);
    dbTreeIndiv->setDragReparent(true);
    dbTreeIndiv->setDataSource(DSSuiviIndiv);
    dbTreeIndiv->setContextMenuPolicy(Qt::CustomContextMenu);
    // A follow-up's label is the follow-up type's, kept by the general reference lists.
    dbTreeIndiv->canRename = [this](const QVariant& key, const QString& label) {
        // The kind is looked up by the key of the node being renamed, so the check does not depend
        // on which row is current.
        const QString kind =
            QSuiviIndiv->lookup(QStringLiteral("NUM_ACTION_TPS"), {key}, QStringLiteral("TYPE_TPS")).toString();
        if (kind == QLatin1String("PRG")) {
            ui::messages().warning(renameFollowUpText());
            return false;
        }
        return canRenameLabel(*QSuiviIndiv, QStringLiteral("LIBELLE_TPS"), label);
    };
    connect(dbTreeIndiv, &ui::DataTree::dragStarted, this, [this](const QVariant&) { m_moveFlag = true; });
    connect(dbTreeIndiv, &ui::DataTree::nodeMoved, this,
            [this](const QVariant& key, const QVariant& oldParent, const QVariant& newParent) {
                m_moveFlag = true;
                checkIndivMove(key, oldParent, newParent);
            });

    popTreeIndiv = own(new QMenu(this));
    popTreeIndiv->setObjectName(QStringLiteral("popTreeIndiv"));
    acSupprimerIndiv =
        TFormKit::menuEntry(popTreeIndiv, QStringLiteral("acSupprimerIndiv"), QStringLiteral("Supprimer"));
    acRenommerIndiv = TFormKit::menuEntry(popTreeIndiv, QStringLiteral("acRenommerIndiv"), QStringLiteral("Renommer"));
    popTreeIndiv->addSeparator();
    // There is no entry for adding a follow-up, and updateIndivMenuState bars deleting or renaming
    // one: on this page follow-ups are given, and their actions and tasks are edited.
    acAjoutActionIndiv =
        TFormKit::menuEntry(popTreeIndiv, QStringLiteral("acAjoutActionIndiv"), QStringLiteral("Ajouter une action"));
    acAjoutTacheIndiv =
        TFormKit::menuEntry(popTreeIndiv, QStringLiteral("acAjoutTacheIndiv"), QStringLiteral("Ajouter une tâche"));
    popTreeIndiv->addSeparator();
    mnDeplacerIndiv = popTreeIndiv->addMenu(QStringLiteral("Déplacer la tâche vers"));
    mnDeplacerIndiv->setObjectName(QStringLiteral("mnDeplacerIndiv"));
    connect(acSupprimerIndiv, &QAction::triggered, this, [this] { deleteIndivCurrent(); });
    connect(acRenommerIndiv, &QAction::triggered, this, [this] { renameIndivCurrent(); });
    connect(acAjoutActionIndiv, &QAction::triggered, this, [this] { addIndivItem(QStringLiteral("ACT")); });
    connect(acAjoutTacheIndiv, &QAction::triggered, this, [this] { addIndivItem(QStringLiteral("TAC")); });
    connect(popTreeIndiv, &QMenu::aboutToShow, this, [this] { buildIndivMergeMenu(); });
    connect(dbTreeIndiv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popTreeIndiv->popup(dbTreeIndiv->viewport()->mapToGlobal(at)); });

    auto* group = own(new QGroupBox(QStringLiteral("Element de temps de travaux sélectionné "), page));
    group->setObjectName(QStringLiteral("gbDetailIndiv"));
    // Binds an edit box to one column of the current follow-up row. Name and number are shown
    // read-only, as in buildDetail.
    const auto edit = [&](const QString& name, const QString& column, bool readOnly) {
        auto* control = own(new ui::DBEdit(group));
        control->setObjectName(name);
        control->setDataSource(DSSuiviIndiv);
        control->setDataField(column);
        control->setReadOnly(readOnly);
        return control;
    };
    lbTypeIndiv = kit.label(group, QStringLiteral("lbTypeIndiv"), QString());
    edLibelleIndiv = edit(QStringLiteral("edLibelleIndiv"), QStringLiteral("LIBELLE_TPS"), true);
    edObsIndiv = edit(QStringLiteral("edObsIndiv"), QStringLiteral("OBS_TPS"), false);
    cbFiscalIndiv = own(new ui::DBLookupComboBox(group));
    cbFiscalIndiv->setObjectName(QStringLiteral("cbFiscalIndiv"));
    cbFiscalIndiv->setListSource(DSFiscalIndiv);
    cbFiscalIndiv->setKeyField(QStringLiteral("NUM_REF_SP"));
    cbFiscalIndiv->setListField(QStringLiteral("LIBELLE_REF_SP"));
    cbFiscalIndiv->setDataSource(DSSuiviIndiv);
    cbFiscalIndiv->setDataField(QStringLiteral("NUM_FISCAL_TPS"));
    edCoutIndiv = edit(QStringLiteral("edCoutIndiv"), QStringLiteral("COUT_FAC_TPS"), false);
    edAlloueIndiv = edit(QStringLiteral("edAlloueIndiv"), QStringLiteral("ALLOUE_TPS"), false);
    edIdIndiv = edit(QStringLiteral("edIdIndiv"), QStringLiteral("ID_TPS"), false);
    edNumIndiv = edit(QStringLiteral("edNumIndiv"), QStringLiteral("NUM_ACTION_TPS"), true);
    ckArchiveIndiv = own(new ui::DBCheckBox(QStringLiteral("Archivé"), group));
    ckArchiveIndiv->setObjectName(QStringLiteral("ckArchiveIndiv"));
    ckArchiveIndiv->setDataSource(DSSuiviIndiv);
    ckArchiveIndiv->setDataField(QStringLiteral("ARCHIVE_TPS"));
    lbUtilisationIndiv = kit.label(group, QStringLiteral("lbUtilisationIndiv"), QString());
    lbUtilisationIndiv->setWordWrap(true);
    btExportIndiv =
        kit.button(group, QStringLiteral("btExportIndiv"), QStringLiteral("Exporter le suivi selectionné"), -1);
    btImportIndiv =
        kit.button(group, QStringLiteral("btImportIndiv"), QStringLiteral("Importer dans le suivi selectionné"), -1);
    btConsultIndiv =
        kit.button(group, QStringLiteral("btConsultIndiv"), QStringLiteral("Consulter un fichier d'import"), -1);
    btExportIndiv->setEnabled(false);
    btImportIndiv->setEnabled(false);
    connect(btExportIndiv, &QPushButton::clicked, this, [this] { btExportClick(); });
    connect(btImportIndiv, &QPushButton::clicked, this, [this] { btImportClick(); });
    connect(btConsultIndiv, &QPushButton::clicked, this, [this] { btConsultIndivClick(); });

    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Type"), lbTypeIndiv);
    form->addRow(QStringLiteral("Nom"), edLibelleIndiv);
    form->addRow(QStringLiteral("Observations"), edObsIndiv);
    form->addRow(QStringLiteral("Régime fiscal"), cbFiscalIndiv);
    form->addRow(QStringLiteral("Coût horaire facturé"), edCoutIndiv);
    form->addRow(QStringLiteral("Temps alloué par défaut"), edAlloueIndiv);
    form->addRow(QStringLiteral("ID"), edIdIndiv);
    form->addRow(QString(), edNumIndiv);
    form->addRow(QString(), ckArchiveIndiv);
    form->addRow(QStringLiteral("Utilisation"), lbUtilisationIndiv);
    form->addRow(btExportIndiv);
    form->addRow(btImportIndiv);
    form->addRow(btConsultIndiv);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(dbTreeIndiv, 1);
    layout->addWidget(group, 1);
    return page;
}

// Runs before a follow-up row is written. Unlike the programme side there is no level to set, but
// the kind may have to be derived.
void TFAM030F::indivBeforePost()
{
    planning::refuseLongTexts(*QSuiviIndiv, {{"LIBELLE_TPS", "Nom"}, {"ID_TPS", "ID"}, {"OBS_TPS", "Observations"}});
    if (QSuiviIndiv->fieldByName(QStringLiteral("NUM_FISCAL_TPS"))->isNull())
        QSuiviIndiv->fieldByName(QStringLiteral("NUM_FISCAL_TPS"))->setValue(DefaultFiscal);
    // A row given only its image (a new action or task) takes the kind of that
    // image, which the menus and the "Type" box read.
    db::Field* kind = QSuiviIndiv->fieldByName(QStringLiteral("TYPE_TPS"));
    // A kind already present is kept. addIndivItem sets image 6 for a task and no kind, so the row
    // gets "TAC" here.
    if (kind->isNull() || kind->asString().isEmpty()) {
        const QString fromImage = kindOfImage(QSuiviIndiv->fieldByName(QStringLiteral("ICON_TPS"))->asInteger());
        if (!fromImage.isEmpty())
            kind->setValue(fromImage);
    }
}

// The follow-up side of currentRowChanged, without a level to show. Export and import work on a
// whole follow-up, so their buttons are on just for a row of kind "PRG".
void TFAM030F::indivRowChanged()
{
    if (m_scanning)
        return;
    if (!QSuiviIndiv->active() || QSuiviIndiv->isEmpty()) {
        lbTypeIndiv->clear();
        lbUtilisationIndiv->clear();
        btExportIndiv->setEnabled(false);
        btImportIndiv->setEnabled(false);
        updateIndivMenuState();
        return;
    }
    lbTypeIndiv->setText(QSuiviIndiv->fieldByName(QStringLiteral("calc_TYPE"))->asString());
    const QVariant number = QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTION_TPS"))->value();
    if (!number.isNull() && QSuiviIndiv->state() != db::DataSetState::Insert)
        lbUtilisationIndiv->setText(QStringLiteral("Cette action/tâche est utilisée ")
                                    + QString::number(indivUsageCount(number.toInt()))
                                    + QStringLiteral(" fois dans le planning."));
    else
        lbUtilisationIndiv->clear();
    ckArchiveIndiv->setEnabled(number.toInt() != 1 || number.isNull());
    const bool followUp = QSuiviIndiv->fieldByName(QStringLiteral("TYPE_TPS"))->asString() == QLatin1String("PRG");
    btExportIndiv->setEnabled(followUp);
    btImportIndiv->setEnabled(followUp);
    updateIndivMenuState();
}

// A follow-up row allows adding an action and nothing else; an action can be deleted, renamed or
// given a task; a task can be deleted, renamed or merged.
void TFAM030F::updateIndivMenuState()
{
    const QString kind = (QSuiviIndiv->active() && !QSuiviIndiv->isEmpty())
        ? QSuiviIndiv->fieldByName(QStringLiteral("TYPE_TPS"))->asString()
        : QString();
    const bool followUp = kind == QLatin1String("PRG");
    const bool action = kind == QLatin1String("ACT");
    const bool task = kind == QLatin1String("TAC");
    acSupprimerIndiv->setEnabled(action || task);
    acRenommerIndiv->setEnabled(action || task);
    acAjoutActionIndiv->setEnabled(followUp);
    acAjoutTacheIndiv->setEnabled(action);
    mnDeplacerIndiv->setEnabled(task);
}

// Counts on NUM_ACTION_TPS_PLAN, the column mergeIndivInto redirects, inside the window's
// transaction; after a merge the target shows the joined count even before the commit.
int TFAM030F::indivUsageCount(int item)
{
    trSuivi->ensureStarted();
    db::Statement count(trSuivi->database(), trSuivi);
    count.prepare(QStringLiteral("select count(*) nb from GEN_PLANNING where NUM_ACTION_TPS_PLAN = ?"));
    count.setParam(0, item);
    count.execute();
    return count.fetch() ? count.value(0).toInt() : 0;
}

void TFAM030F::addIndivItem(const QString& kind)
{
    postIfEditing();
    if (!QSuiviIndiv->active() || QSuiviIndiv->isEmpty())
        return;
    // Both are read before append, which makes the new row current. The follow-up type is passed
    // down so that the new item passes the move check and turns up in the merge menu of its own
    // follow-up.
    const QVariant parent = QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTION_TPS"))->value();
    const QVariant activity = QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTIVITE_TPS"))->value();
    QSuiviIndiv->append();
    QSuiviIndiv->fieldByName(QStringLiteral("MASTER_ACTION_TPS"))->setValue(parent);
    QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTIVITE_TPS"))->setValue(activity);
    const bool task = kind == QLatin1String("TAC");
    QSuiviIndiv->fieldByName(QStringLiteral("LIBELLE_TPS"))
        ->setValue(task ? QStringLiteral("Nouvelle tâche") : QStringLiteral("Nouvelle action"));
    QSuiviIndiv->fieldByName(QStringLiteral("ICON_TPS"))->setValue(task ? ImageTask : ImageAction);
    QSuiviIndiv->fieldByName(QStringLiteral("ARCHIVE_TPS"))->setValue(0);
    QSuiviIndiv->post();
    if (QTreeWidgetItem* node = dbTreeIndiv->findNode(parent))
        node->setExpanded(true);
}

void TFAM030F::renameIndivCurrent()
{
    dbTreeIndiv->startRename();
}

void TFAM030F::deleteIndivCurrent()
{
    if (!QSuiviIndiv->active() || QSuiviIndiv->isEmpty())
        return;
    if (QSuiviIndiv->state() == db::DataSetState::Insert) {
        QSuiviIndiv->cancel();
        return;
    }
    QSuiviIndiv->remove();
}

// Works as checkMove with one more condition: the new parent has to carry the same follow-up type.
// An action (4) of type 7 dropped on a follow-up (2) of type 7 stays; dropped on one of type 8 it
// goes back with the warning.
void TFAM030F::checkIndivMove(const QVariant& key, const QVariant& oldParent, const QVariant& newParent)
{
    if (m_undoing)
        return;
    // Reads a column of a row found by its number, whichever row is current.
    const auto value = [this](const QVariant& row, const char* column) {
        return QSuiviIndiv->lookup(QStringLiteral("NUM_ACTION_TPS"), {row}, QLatin1String(column));
    };
    const int image = value(key, "ICON_TPS").toInt();
    const QVariant parentImage = value(newParent, "ICON_TPS");
    const int wanted = parentImageOf(image);
    const bool parentLoaded = parentImage.isValid() && !parentImage.isNull();
    // A follow-up's actions and tasks stay within its follow-up type.
    if (wanted >= 0 && parentLoaded && parentImage.toInt() == wanted
        && sameValue(value(newParent, "NUM_ACTIVITE_TPS"), value(key, "NUM_ACTIVITE_TPS")))
        return;
    m_undoing = true;
    try {
        if (QSuiviIndiv->locate(QStringLiteral("NUM_ACTION_TPS"), key)) {
            QSuiviIndiv->edit();
            QSuiviIndiv->fieldByName(QStringLiteral("MASTER_ACTION_TPS"))->setValue(oldParent);
            QSuiviIndiv->post();
        }
    } catch (...) {
        m_undoing = false;
        throw;
    }
    m_undoing = false;
    if (wanted >= 0 && parentLoaded)
        ui::messages().warning(QStringLiteral("Vous ne pouvez pas déplacer cet élément ici"));
    else
        m_moveFlag = false;
}

// One step less than buildMergeMenu: the actions are the top level, as the menu is limited to one
// follow-up type. The current task is not offered as its own target.
void TFAM030F::buildIndivMergeMenu()
{
    mnDeplacerIndiv->clear();
    if (!QSuiviIndiv->active() || QSuiviIndiv->isEmpty())
        return;
    const int current = QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTION_TPS"))->asInteger();
    const QVariant activity = QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTIVITE_TPS"))->value();
    trSuivi->ensureStarted();
    struct Item {
        int number;
        int parent;
        QString label;
        int image;
    };
    std::vector<Item> items;
    {
        // The actions of the current row's follow-up type and their tasks,
        // archived ones included, as they stand in the window's transaction.
        db::Statement read(trSuivi->database(), trSuivi);
        // With a plain "=" a null type would match nothing; "is not distinct from" lets rows
        // without a type find each other.
        read.prepare(QStringLiteral("select NUM_ACTION_TPS, MASTER_ACTION_TPS, LIBELLE_TPS, ICON_TPS from "
                                    "REF_PLAN_TPS_SUIVI where ICON_TPS in (4, 6) and NUM_ACTIVITE_TPS is not "
                                    "distinct from ? order by LIBELLE_TPS"));
        read.setParam(0, activity);
        read.execute();
        while (read.fetch())
            items.push_back(
                {read.value(0).toInt(), read.value(1).toInt(), read.value(2).toString(), read.value(3).toInt()});
    }
    for (const Item& action : items) {
        if (action.image != ImageAction)
            continue;
        QMenu* actionMenu = mnDeplacerIndiv->addMenu(treeIcon(ImageAction), action.label);
        for (const Item& task : items) {
            if (task.image != ImageTask || task.parent != action.number || task.number == current)
                continue;
            QAction* entry = actionMenu->addAction(treeIcon(ImageTask), task.label);
            entry->setData(task.number);
            const int target = task.number;
            const QString caption = task.label;
            connect(entry, &QAction::triggered, this, [this, target, caption] { mergeIndivInto(target, caption); });
        }
    }
}

// Takes the steps of mergeInto, with the single column in which a planning element names a
// follow-up item.
void TFAM030F::mergeIndivInto(int targetTask, const QString& caption)
{
    postIfEditing();
    const QString current = QSuiviIndiv->fieldByName(QStringLiteral("LIBELLE_TPS"))->asString();
    const int source = QSuiviIndiv->fieldByName(QStringLiteral("NUM_ACTION_TPS"))->asInteger();
    if (!ui::messages().confirm(QStringLiteral("Attention, tous les éléments de la tache ") + current
                                + QStringLiteral("\r\n") + QStringLiteral("seront déplacer vers la tache ") + caption
                                + QStringLiteral(".") + QStringLiteral("\r\n")
                                + QStringLiteral("Voulez-vous continuer ?")))
        return;
    runMerge(QSuiviIndiv, {QStringLiteral("NUM_ACTION_TPS_PLAN")}, source, targetTask);
}

// ---------------------------------------------------------------- programme and follow-up files

// The two kinds of file share their layout; they differ by their table's
// column suffix, their identifier, their container and their texts.
struct TFAM030F::Flavour {
    // Decides the table, the query and the tree, and whether rows carry a follow-up type.
    bool programme;
    // Ending of the table's column names: column("NUM_ACTION") gives NUM_ACTION_PRG or
    // NUM_ACTION_TPS.
    QString suffix;
    // Written as ID_XML and compared by accepted, which keeps programme files out of the follow-up
    // tree and the other way round.
    QString fileId;
    // Name of the element that document writes; the import goes by position and does not compare
    // it.
    QString container;
    QString nameText;
    // accepted picks between this text and the next by its forViewer argument.
    QString viewerWarning;
    QString importerWarning;
    QString column(const char* stem) const { return QLatin1String(stem) + u'_' + suffix; }
    QString table() const
    {
        return programme ? QStringLiteral("REF_PLAN_TPS_PRG") : QStringLiteral("REF_PLAN_TPS_SUIVI");
    }
};

// Built on the first call and kept until the program ends, so callers may hold the reference.
const TFAM030F::Flavour& TFAM030F::programmeFlavour()
{
    static const Flavour flavour{true,
                                 QStringLiteral("PRG"),
                                 ProgrammeFileId,
                                 QStringLiteral("PROGRAMME"),
                                 QStringLiteral(" - Structure du programme "),
                                 QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de programme!"),
                                 QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de programme !")};
    return flavour;
}

const TFAM030F::Flavour& TFAM030F::followUpFlavour()
{
    static const Flavour flavour{false,
                                 QStringLiteral("TPS"),
                                 FollowUpFileId,
                                 QStringLiteral("SUIVIA"),
                                 QStringLiteral(" - Structure du suivi d'action "),
                                 QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi d'action!"),
                                 QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi individu!")};
    return flavour;
}

db::Query* TFAM030F::queryOf(const Flavour& flavour) const
{
    return flavour.programme ? QSuiviPrg : QSuiviIndiv;
}

namespace {

// A column's text as the files hold it: empty for null, numbers with a
// point and no grouping.
QString fileText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    // 12.5 is written as "12.5" whatever the user's language, and the import reads it back with
    // the same C locale. Fifteen digits keep 0.1 from turning into a longer binary expansion.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

// The attributes of an action or a task and the stems of their columns.
const std::pair<const char*, const char*> kFileAttributes[] = {
    {"libelle", "LIBELLE"}, {"observation", "OBS"}, {"fiscal", "NUM_FISCAL"},
    {"cout", "COUT_FAC"},   {"alloue", "ALLOUE"},   {"id", "ID"},
};

} // namespace

// With department code 12 and a programme "Accueil" the name is "Site A012 - Structure du
// programme Accueil". The export dialog supplies the extension.
QString TFAM030F::defaultExportName() const
{
    return QStringLiteral("Site A0") + Session::current().departmentCode + programmeFlavour().nameText
        + QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->asString();
}

QString TFAM030F::defaultIndivExportName() const
{
    return QStringLiteral("Site A0") + Session::current().departmentCode + followUpFlavour().nameText
        + QSuiviIndiv->fieldByName(QStringLiteral("LIBELLE_TPS"))->asString();
}

QByteArray TFAM030F::programmeDocument()
{
    return document(programmeFlavour());
}

QByteArray TFAM030F::followUpDocument()
{
    return document(followUpFlavour());
}

// Writes the current item, its actions and their tasks. Pending edits are posted first and the
// rows are read in the same transaction, so the file holds the window's changes even before they
// are saved.
QByteArray TFAM030F::document(const Flavour& flavour)
{
    db::Query* tree = queryOf(flavour);
    postIfEditing();
    trSuivi->ensureStarted();
    const int item = tree->fieldByName(flavour.column("NUM_ACTION"))->asInteger();
    text::Latin1XmlWriter writer;
    writer.startElement(QStringLiteral("Tamro"));
    writer.writeTextElement(QStringLiteral("VERSION"), QStringLiteral("4.2"));
    writer.writeTextElement(QStringLiteral("SITE"), Session::current().departmentCode);
    writer.writeTextElement(QStringLiteral("ID_XML"), flavour.fileId);
    writer.startElement(flavour.container);
    // At this level the item's code goes under "field"; actions and tasks have theirs under "id",
    // from kFileAttributes.
    writer.writeAttribute(QStringLiteral("field"), tree->fieldByName(flavour.column("ID"))->asString());
    writer.writeAttribute(QStringLiteral("libelle"), tree->fieldByName(flavour.column("LIBELLE"))->asString());
    // The number comes first and the attributes follow in the order of kFileAttributes.
    // writeAttributes relies on that: attribute i is at row[i + 1].
    QStringList columns{flavour.column("NUM_ACTION")};
    for (const auto& attribute : kFileAttributes)
        columns << flavour.column(attribute.second);
    // Children of an item with an image, archived ones included, by label.
    const QString sql = QStringLiteral("select %1 from %2 where %3 = ? and %4 = ? order by %5")
                            .arg(columns.join(QStringLiteral(", ")), flavour.table(), flavour.column("MASTER_ACTION"),
                                 flavour.column("ICON"), flavour.column("LIBELLE"));
    // Returns the rows as a finished list, so the statement for the actions is closed before the
    // one for their tasks is run. A null is kept as an empty value, which fileText turns into
    // empty text.
    const auto children = [this, &sql, &columns](int parent, int image) {
        std::vector<std::vector<QVariant>> rows;
        db::Statement read(trSuivi->database(), trSuivi);
        read.prepare(sql);
        read.setParam(0, parent);
        read.setParam(1, image);
        read.execute();
        while (read.fetch()) {
            std::vector<QVariant> row;
            for (int column = 0; column < columns.size(); ++column)
                row.push_back(read.isNull(column) ? QVariant() : read.value(column));
            rows.push_back(std::move(row));
        }
        return rows;
    };
    const auto writeAttributes = [&writer](const std::vector<QVariant>& row) {
        for (size_t i = 0; i < std::size(kFileAttributes); ++i)
            writer.writeAttribute(QLatin1String(kFileAttributes[i].first), fileText(row[i + 1]));
    };
    int actionIndex = 0;
    for (const auto& action : children(item, ImageAction)) {
        // Both indexes start at 0: the second task of the first action is TACHE_0_1. The task
        // index starts again for each action.
        writer.startElement(QStringLiteral("ACTION_%1").arg(actionIndex));
        writeAttributes(action);
        int taskIndex = 0;
        for (const auto& task : children(action[0].toInt(), ImageTask)) {
            writer.startElement(QStringLiteral("TACHE_%1_%2").arg(actionIndex).arg(taskIndex++));
            writeAttributes(task);
            writer.endElement();
        }
        writer.endElement();
        ++actionIndex;
    }
    writer.endElement();
    writer.endElement();
    return writer.document();
}

void TFAM030F::exportTo(const QString& path)
{
    writeDocument(programmeFlavour(), path);
}

void TFAM030F::exportIndivTo(const QString& path)
{
    writeDocument(followUpFlavour(), path);
}

// The document is built before the file is opened, since opening truncates it: an error while
// reading the rows leaves an existing file as it was.
void TFAM030F::writeDocument(const Flavour& flavour, const QString& path)
{
    const QByteArray bytes = document(flavour);
    QFile file(path);
    // Writing fewer bytes than given counts as a failure too; the message carries the file's own
    // error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw text::TextError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    file.close();
    ui::messages().information(QStringLiteral("Export terminé"));
}

std::optional<TFollowUpTypeFile::Element> TFAM030F::acceptedFile(const QString& path, bool forViewer)
{
    return accepted(programmeFlavour(), path, forViewer);
}

std::optional<TFollowUpTypeFile::Element> TFAM030F::acceptedIndivFile(const QString& path, bool forViewer)
{
    return accepted(followUpFlavour(), path, forViewer);
}

// Reads a file and checks that it is of this flavour. A missing ID_XML is handled like a wrong
// one: a warning and an empty result, on which the callers stop.
std::optional<TFollowUpTypeFile::Element> TFAM030F::accepted(const Flavour& flavour, const QString& path,
                                                             bool forViewer)
{
    TFollowUpTypeFile::Element root = TFollowUpTypeFile::readFile(path);
    const TFollowUpTypeFile::Element* id = root.child(QStringLiteral("ID_XML"));
    if (id && id->text == flavour.fileId)
        return root;
    ui::messages().warning(forViewer ? flavour.viewerWarning : flavour.importerWarning);
    return std::nullopt;
}

void TFAM030F::importDocument(const TFollowUpTypeFile::Element& root)
{
    import(programmeFlavour(), root);
}

void TFAM030F::importIndivDocument(const TFollowUpTypeFile::Element& root)
{
    import(followUpFlavour(), root);
}

// Brings the actions and tasks of a file under the current item. Rows of the tree that the file
// does not mention are left alone. The changes are posted to trSuivi and stay pending until the
// window is saved.
void TFAM030F::import(const Flavour& flavour, const TFollowUpTypeFile::Element& root)
{
    db::Query* tree = queryOf(flavour);
    ui::DataTree* view = flavour.programme ? DBTreePRG : dbTreeIndiv;
    // The container is whatever element follows ID_XML.
    const TFollowUpTypeFile::Element* container = nullptr;
    // Stopping one short of the end leaves room for the element after ID_XML. A file in which
    // ID_XML comes last has no container, and the import ends without a change.
    for (qsizetype i = 0; i + 1 < root.children.size() && !container; ++i)
        if (root.children.at(i).name == QLatin1String("ID_XML"))
            container = &root.children.at(i + 1);
    if (!container || !tree->active() || tree->isEmpty())
        return;
    postIfEditing();
    const TFormKit::CursorOverride hourglass;
    const QString keyColumn = flavour.column("NUM_ACTION");
    const QString parentColumn = flavour.column("MASTER_ACTION");
    const QString idColumn = flavour.column("ID");
    // The follow-up rows belong to the follow-up type of the item imported into,
    // which the move check and the merge menu compare.
    const QVariant activity =
        flavour.programme ? QVariant() : tree->fieldByName(QStringLiteral("NUM_ACTIVITE_TPS"))->value();
    // Writes one action or task under the given parent and returns its number, which the loop
    // below uses as the parent of the action's tasks.
    const auto importItem = [&](const TFollowUpTypeFile::Element& element, int parent, const QString& kind) {
        const QString id = element.attribute(QStringLiteral("id")).value_or(QString());
        // The row with that code under that parent among the loaded rows.
        // The scan reads no usage count for each row it passes.
        bool found = false;
        m_scanning = true;
        try {
            for (tree->first(); !tree->eof() && !found; tree->next())
                found = tree->fieldByName(idColumn)->asString() == id
                    && tree->fieldByName(parentColumn)->asInteger() == parent;
            if (found)
                tree->prior();
        } catch (...) {
            m_scanning = false;
            throw;
        }
        m_scanning = false;
        if (found) {
            tree->edit();
        } else {
            tree->append();
            // Set just for an added row: an existing row keeps its archive flag.
            tree->fieldByName(flavour.column("ARCHIVE"))->setValue(0);
        }
        try {
            tree->fieldByName(parentColumn)->setValue(parent);
            if (!flavour.programme)
                tree->fieldByName(QStringLiteral("NUM_ACTIVITE_TPS"))->setValue(activity);
            for (const auto& [attribute, stem] : kFileAttributes) {
                const QString value = element.attribute(QLatin1String(attribute)).value_or(QString());
                db::Field* field = tree->fieldByName(flavour.column(stem));
                // An empty or missing attribute clears the column, so the file's values replace
                // the row's and are not merged into them. A cleared fiscal value is then filled
                // with DefaultFiscal by the tree's beforePost handler.
                if (value.isEmpty()) {
                    field->clear();
                    continue;
                }
                const QString name = QLatin1String(attribute);
                if (name == QLatin1String("fiscal") || name == QLatin1String("cout")
                    || name == QLatin1String("alloue")) {
                    bool ok = false;
                    const double number = QLocale::c().toDouble(value, &ok);
                    // The fiscal value also has to be whole: "926003" passes, "926003.5" stops the
                    // import, as a text like "abc" does for the three numeric attributes. The C
                    // locale expects the point that fileText writes.
                    if (!ok || (name == QLatin1String("fiscal") && number != double(qint64(number))))
                        throw text::TextError(
                            QStringLiteral("Import interrompu : l'attribut %1 de l'élément %2 vaut « %3 », qui n'est "
                                           "pas un nombre.")
                                .arg(name, element.name, value));
                    field->setValue(name == QLatin1String("fiscal") ? QVariant(qint64(number)) : QVariant(number));
                } else {
                    field->setValue(value);
                }
            }
            // The tree, the move check and the merge menus know items by their
            // image, the menus and the "Type" box by their kind.
            tree->fieldByName(flavour.column("TYPE"))->setValue(kind);
            tree->fieldByName(flavour.column("ICON"))->setValue(kind == QLatin1String("ACT") ? ImageAction : ImageTask);
            tree->post();
        } catch (...) {
            // The half-filled row is dropped so that the tree is not left in edit; rows imported
            // before it stay posted in the transaction.
            if (tree->isEditing())
                tree->cancel();
            throw;
        }
        // Read after the post, when a new row has its number.
        return tree->fieldByName(keyColumn)->asInteger();
    };
    // Taken before the loop, because importItem changes the current row. It is the parent of the
    // actions and the item to return to at the end.
    const int item = tree->fieldByName(keyColumn)->asInteger();
    for (const TFollowUpTypeFile::Element& action : container->children) {
        const int actionNumber = importItem(action, item, QStringLiteral("ACT"));
        for (const TFollowUpTypeFile::Element& task : action.children)
            importItem(task, actionNumber, QStringLiteral("TAC"));
    }
    // Puts the selection back on the item imported into and opens it to show its actions.
    view->locate(item);
    if (QTreeWidgetItem* node = view->findNode(item))
        node->setExpanded(true);
    ui::messages().information(QStringLiteral("Import terminé avec succès"));
}

void TFAM030F::exportDialog(const Flavour& flavour)
{
    db::Query* tree = queryOf(flavour);
    if (!tree->active() || tree->isEmpty())
        return;
    QFileDialog dialog(this, QStringLiteral("Exporter vers..."), QString(), QStringLiteral("Fichier XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(flavour.programme ? defaultExportName() : defaultIndivExportName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    writeDocument(flavour, dialog.selectedFiles().constFirst());
}

// An empty path means the dialog was cancelled. A file of the wrong kind has already been reported
// by accepted, and the import is not reached.
void TFAM030F::importDialog(const Flavour& flavour)
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un fichier à Importer"), QString(),
                                                      QStringLiteral("Fichier XML (*.xml)"));
    if (path.isEmpty())
        return;
    if (const auto root = accepted(flavour, path, false))
        import(flavour, *root);
}

// Shows the file in a viewer without touching the tree, so it needs no selected item. The flavour
// serves to refuse a file of the other kind, with the viewer's wording.
void TFAM030F::consultDialog(const Flavour& flavour)
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un fichier à Importer"), QString(),
                                                      QStringLiteral("Fichier XML (*.xml)"));
    if (path.isEmpty())
        return;
    if (const auto root = accepted(flavour, path, true)) {
        TFAM024K viewer(this);
        viewer.ShowXMLDocument(*root, QStringLiteral("30F"));
        viewer.exec();
    }
}

// The button handlers from here on pass one flavour to the shared dialogs: the two PRG ones and
// btConsultClick serve programmes, the other three follow-ups.
void TFAM030F::btExportPRGClick()
{
    exportDialog(programmeFlavour());
}

void TFAM030F::btImportPRGClick()
{
    importDialog(programmeFlavour());
}

void TFAM030F::btConsultClick()
{
    consultDialog(programmeFlavour());
}

void TFAM030F::btExportClick()
{
    exportDialog(followUpFlavour());
}

void TFAM030F::btImportClick()
{
    importDialog(followUpFlavour());
}

void TFAM030F::btConsultIndivClick()
{
    consultDialog(followUpFlavour());
}
