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

const QStringList kColumns{
    QStringLiteral("NUM_ACTION_PRG"), QStringLiteral("MASTER_ACTION_PRG"), QStringLiteral("LIBELLE_PRG"),
    QStringLiteral("ICON_PRG"),       QStringLiteral("TYPE_PRG"),          QStringLiteral("OBS_PRG"),
    QStringLiteral("NUM_FISCAL_PRG"), QStringLiteral("COUT_FAC_PRG"),      QStringLiteral("ALLOUE_PRG"),
    QStringLiteral("ID_PRG"),         QStringLiteral("NIVEAU_PRG"),        QStringLiteral("ARCHIVE_PRG")};

constexpr int DefaultFiscal = 926003;
constexpr int ImageRoot = 0;
constexpr int ImageProgramme = 2;
constexpr int ImageAction = 4;
constexpr int ImageTask = 6;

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

TFAM030F::TFAM030F(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030F"));
    setWindowTitle(QStringLiteral("AM030F : Paramétrage du suivi d'action"));
    buildData();
    buildWindow();
    resize(860, 600);
}

TFAM030F::~TFAM030F()
{
    if (trSuivi && trSuivi->active())
        trSuivi->rollback();
}

void TFAM030F::buildData()
{
    const TFormKit kit(this);
    trSuivi = kit.transaction(QStringLiteral("trSuivi"));
    // Another administrator's lock fails at once instead of freezing the window.
    trSuivi->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QSuiviPrg = kit.query(QStringLiteral("QSuiviPrg"), trSuivi);
    QSuiviPrg->setSql(
        QStringList{QStringLiteral("select *"), QStringLiteral("from REF_PLAN_TPS_PRG"),
                    QStringLiteral("where ((ARCHIVE_PRG=0 or cast(:PALL as integer)=1)"),
                    QStringLiteral("and (NIVEAU_PRG=cast(:PNIV as integer) or cast(:PNIV as integer) is null))"),
                    QStringLiteral("or NUM_ACTION_PRG in (0,1)"), QStringLiteral("or NIVEAU_PRG=0"),
                    QStringLiteral("order by LIBELLE_PRG")});
    QSuiviPrg->setGenerator(QStringLiteral("NUM_ACTION_PRG"), QStringLiteral("INC_NUM_PLAN_TPS_PRG"),
                            db::GeneratorMode::OnPost);
    UpdSuiviPrg = kit.updateSql(QStringLiteral("UpdSuiviPrg"));
    QStringList sets, values;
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
    QSuiviPrg->events.afterOpen = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_ACTION_PRG"))->setDisplayFormat(QStringLiteral("N° ####"));
        data.fieldByName(QStringLiteral("COUT_FAC_PRG"))->setDisplayFormat(QStringLiteral("# ###.## €"));
        data.fieldByName(QStringLiteral("ALLOUE_PRG"))->setDisplayFormat(QStringLiteral("# ###.## H"));
    };
    QSuiviPrg->events.beforePost = [this](db::DataSet&) { beforePost(); };
    QSuiviPrg->events.afterScroll = [this](db::DataSet&) { currentRowChanged(); };
    QSuiviPrg->events.afterPost = [this](db::DataSet&) { currentRowChanged(); };
    DSSuiviPrg = kit.dataSource(QStringLiteral("DSSuiviPrg"), QSuiviPrg);

    QFiscalPrg = kit.query(QStringLiteral("QFiscalPrg"), trSuivi);
    QFiscalPrg->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                                   QStringLiteral("where NUM_CAT_REF_SP=926"),
                                   QStringLiteral("order by ORDER_REF_SP, LIBELLE_REF_SP")});
    QFiscalPrg->setReadOnly(true);
    DSFiscalPrg = kit.dataSource(QStringLiteral("DSFiscalPrg"), QFiscalPrg);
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
    auto* pageSuivi = new QWidget(pgSuivi);
    pgSuivi->addTab(pageSuivi, QStringLiteral("Actions des suivis"));
    pgSuivi->setTabVisible(1, false);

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
    connect(DBTreePRG, &ui::DataTree::dragStarted, this, [this](const QVariant&) { m_moveFlag = true; });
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
    connect(popTreePrg, &QMenu::aboutToShow, this, [this] { buildMergeMenu(); });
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

QVariant TFAM030F::tabLevel() const
{
    switch (pgPrgSelection->currentIndex()) {
    case 0: return 1;
    case 1: return 2;
    default: return QVariant();
    }
}

void TFAM030F::openTrees()
{
    QSuiviPrg->setParam(QStringLiteral("PALL"), btAll->isChecked() ? 1 : 0);
    QSuiviPrg->setParam(QStringLiteral("PNIV"), tabLevel());
    QFiscalPrg->open();
    QSuiviPrg->open();
    DBTreePRG->expandFirstNode();
    m_moveFlag = false;
    currentRowChanged();
}

void TFAM030F::closeTrees()
{
    QSuiviPrg->close();
    QFiscalPrg->close();
}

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

void TFAM030F::postIfEditing()
{
    if (QSuiviPrg->active() && QSuiviPrg->isEditing())
        QSuiviPrg->post();
}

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

void TFAM030F::beforePost()
{
    if (QSuiviPrg->fieldByName(QStringLiteral("NUM_FISCAL_PRG"))->isNull())
        QSuiviPrg->fieldByName(QStringLiteral("NUM_FISCAL_PRG"))->setValue(DefaultFiscal);
    // A new row takes the level of the tab it is made on; an existing row keeps
    // the level its box gives, so "Niveau I et II" can be chosen and a rename
    // on the other tab does not move the row to that tab.
    db::Field* level = QSuiviPrg->fieldByName(QStringLiteral("NIVEAU_PRG"));
    if (QSuiviPrg->state() == db::DataSetState::Insert && tabLevel().isValid())
        level->setValue(tabLevel());
    else if (level->isNull())
        level->setValue(tabLevel().isValid() ? tabLevel() : QVariant(0));
}

void TFAM030F::currentRowChanged()
{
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
    ckArchive->setEnabled(number.toInt() != 1 || number.isNull());
    const bool programme = QSuiviPrg->fieldByName(QStringLiteral("TYPE_PRG"))->asString() == QLatin1String("PRG");
    btExport->setEnabled(programme);
    btImport->setEnabled(programme);
    m_showingLevel = true;
    const QVariant level = QSuiviPrg->fieldByName(QStringLiteral("NIVEAU_PRG"))->value();
    cbNiveau->setCurrentIndex(level.isNull() ? -1 : cbNiveau->findData(level.toInt()));
    m_showingLevel = false;
    updateMenuState();
}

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

int TFAM030F::usageCount(int item)
{
    trSuivi->ensureStarted();
    db::Statement count(trSuivi->database(), trSuivi);
    count.prepare(QStringLiteral("select count(*) nb from GEN_PLANNING where NUM_ACTION_PRG_PLAN = ?"));
    count.setParam(0, item);
    count.execute();
    return count.fetch() ? count.value(0).toInt() : 0;
}

void TFAM030F::addItem(const QString& kind)
{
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
    for (const New& made : kinds) {
        if (kind != QLatin1String(made.kind))
            continue;
        QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->setValue(QString::fromUtf8(made.label));
        QSuiviPrg->fieldByName(QStringLiteral("ICON_PRG"))->setValue(made.image);
        QSuiviPrg->fieldByName(QStringLiteral("TYPE_PRG"))->setValue(kind);
    }
    QSuiviPrg->fieldByName(QStringLiteral("ARCHIVE_PRG"))->setValue(0);
    QSuiviPrg->post();
    if (QTreeWidgetItem* node = DBTreePRG->findNode(parent))
        node->setExpanded(true);
}

void TFAM030F::renameCurrent()
{
    DBTreePRG->startRename();
}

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

void TFAM030F::checkMove(const QVariant& key, const QVariant& oldParent, const QVariant& newParent)
{
    if (m_undoing)
        return;
    const int image = QSuiviPrg->lookup(QStringLiteral("NUM_ACTION_PRG"), {key}, QStringLiteral("ICON_PRG")).toInt();
    const QVariant parentImage =
        QSuiviPrg->lookup(QStringLiteral("NUM_ACTION_PRG"), {newParent}, QStringLiteral("ICON_PRG"));
    const int wanted = parentImageOf(image);
    const bool parentLoaded = parentImage.isValid() && !parentImage.isNull();
    if (wanted >= 0 && parentLoaded && parentImage.toInt() == wanted)
        return; // the move stands, pending with the rest
    // Only the move is undone: the other pending changes of the window stay.
    m_undoing = true;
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

void TFAM030F::buildMergeMenu()
{
    mnDeplacer->clear();
    if (!QSuiviPrg->active() || QSuiviPrg->isEmpty())
        return;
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
                const int target = task.number;
                const QString caption = task.label;
                connect(entry, &QAction::triggered, this, [this, target, caption] { mergeInto(target, caption); });
            }
        }
    }
}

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
    trSuivi->ensureStarted();
    for (const char* column : {"NUM_ACTION_PRG_PLAN", "NUM_ACTION_PRG2_PLAN"}) {
        db::Statement update(trSuivi->database(), trSuivi);
        update.prepare(QStringLiteral("update GEN_PLANNING set %1 = ? where %1 = ?").arg(QLatin1String(column)));
        update.setParam(0, targetTask);
        update.setParam(1, source);
        update.execute();
    }
    QSuiviPrg->remove();
}

void TFAM030F::btAllClick()
{
    postIfEditing();
    closeTrees();
    openTrees();
}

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
    btAll->setChecked(false);
    closeTrees();
    trSuivi->ensureStarted();
    openTrees();
}

void TFAM030F::btAnnulerClick()
{
    reject();
}

void TFAM030F::done(int result)
{
    if (result != QDialog::Accepted && trSuivi->active()) {
        if (QSuiviPrg->isEditing())
            QSuiviPrg->cancel();
        trSuivi->rollback();
    }
    TRUOForm::done(result);
}

// ---------------------------------------------------------------- programme files

namespace {

// A column's text as the files hold it: empty for null, numbers with a
// point and no grouping.
QString fileText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

const std::pair<const char*, const char*> kFileAttributes[] = {
    {"libelle", "LIBELLE_PRG"}, {"observation", "OBS_PRG"}, {"fiscal", "NUM_FISCAL_PRG"},
    {"cout", "COUT_FAC_PRG"},   {"alloue", "ALLOUE_PRG"},   {"id", "ID_PRG"},
};

} // namespace

QString TFAM030F::defaultExportName() const
{
    return QStringLiteral("Site A0") + Session::current().departmentCode + QStringLiteral(" - Structure du programme ")
        + QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->asString();
}

QByteArray TFAM030F::programmeDocument()
{
    postIfEditing();
    trSuivi->ensureStarted();
    const int programme = QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->asInteger();
    text::Latin1XmlWriter writer;
    writer.startElement(QStringLiteral("Tamro"));
    writer.writeTextElement(QStringLiteral("VERSION"), QStringLiteral("4.2"));
    writer.writeTextElement(QStringLiteral("SITE"), Session::current().departmentCode);
    writer.writeTextElement(QStringLiteral("ID_XML"), ProgrammeFileId);
    writer.startElement(QStringLiteral("PROGRAMME"));
    writer.writeAttribute(QStringLiteral("field"), QSuiviPrg->fieldByName(QStringLiteral("ID_PRG"))->asString());
    writer.writeAttribute(QStringLiteral("libelle"), QSuiviPrg->fieldByName(QStringLiteral("LIBELLE_PRG"))->asString());
    // Children of an item with an image, archived ones included, by label.
    const auto children = [this](int parent, int image) {
        std::vector<std::vector<QVariant>> rows;
        db::Statement read(trSuivi->database(), trSuivi);
        read.prepare(QStringLiteral("select NUM_ACTION_PRG, LIBELLE_PRG, OBS_PRG, NUM_FISCAL_PRG, COUT_FAC_PRG, "
                                    "ALLOUE_PRG, ID_PRG from REF_PLAN_TPS_PRG where MASTER_ACTION_PRG = ? and "
                                    "ICON_PRG = ? order by LIBELLE_PRG"));
        read.setParam(0, parent);
        read.setParam(1, image);
        read.execute();
        while (read.fetch()) {
            std::vector<QVariant> row;
            for (int column = 0; column < 7; ++column)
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
    for (const auto& action : children(programme, ImageAction)) {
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
    const QByteArray document = programmeDocument();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(document) != document.size())
        throw text::TextError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file.errorString()));
    file.close();
    ui::messages().information(QStringLiteral("Export terminé"));
}

std::optional<TFollowUpTypeFile::Element> TFAM030F::acceptedFile(const QString& path, bool forViewer)
{
    TFollowUpTypeFile::Element root = TFollowUpTypeFile::readFile(path);
    const TFollowUpTypeFile::Element* id = root.child(QStringLiteral("ID_XML"));
    if (id && id->text == ProgrammeFileId)
        return root;
    ui::messages().warning(forViewer ? QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de programme!")
                                     : QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de programme !"));
    return std::nullopt;
}

void TFAM030F::importDocument(const TFollowUpTypeFile::Element& root)
{
    // The container is whatever element follows ID_XML.
    const TFollowUpTypeFile::Element* container = nullptr;
    for (qsizetype i = 0; i + 1 < root.children.size() && !container; ++i)
        if (root.children.at(i).name == QLatin1String("ID_XML"))
            container = &root.children.at(i + 1);
    if (!container || !QSuiviPrg->active() || QSuiviPrg->isEmpty())
        return;
    postIfEditing();
    const TFormKit::CursorOverride hourglass;
    const auto importItem = [this](const TFollowUpTypeFile::Element& element, int parent, const QString& kind) {
        const QString id = element.attribute(QStringLiteral("id")).value_or(QString());
        // The row with that code under that parent among the loaded rows.
        bool found = false;
        for (QSuiviPrg->first(); !QSuiviPrg->eof() && !found; QSuiviPrg->next())
            found = QSuiviPrg->fieldByName(QStringLiteral("ID_PRG"))->asString() == id
                && QSuiviPrg->fieldByName(QStringLiteral("MASTER_ACTION_PRG"))->asInteger() == parent;
        if (found) {
            QSuiviPrg->prior();
            QSuiviPrg->edit();
        } else {
            QSuiviPrg->append();
            QSuiviPrg->fieldByName(QStringLiteral("ARCHIVE_PRG"))->setValue(0);
        }
        try {
            QSuiviPrg->fieldByName(QStringLiteral("MASTER_ACTION_PRG"))->setValue(parent);
            for (const auto& [attribute, column] : kFileAttributes) {
                const QString value = element.attribute(QLatin1String(attribute)).value_or(QString());
                db::Field* field = QSuiviPrg->fieldByName(QLatin1String(column));
                if (value.isEmpty()) {
                    field->clear();
                    continue;
                }
                const QString name = QLatin1String(attribute);
                if (name == QLatin1String("fiscal") || name == QLatin1String("cout")
                    || name == QLatin1String("alloue")) {
                    bool ok = false;
                    const double number = QLocale::c().toDouble(value, &ok);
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
            QSuiviPrg->fieldByName(QStringLiteral("TYPE_PRG"))->setValue(kind);
            // The tree, the move check and the merge menus know items by their image.
            QSuiviPrg->fieldByName(QStringLiteral("ICON_PRG"))
                ->setValue(kind == QLatin1String("ACT") ? ImageAction : ImageTask);
            QSuiviPrg->post();
        } catch (...) {
            if (QSuiviPrg->isEditing())
                QSuiviPrg->cancel();
            throw;
        }
        return QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->asInteger();
    };
    const int programme = QSuiviPrg->fieldByName(QStringLiteral("NUM_ACTION_PRG"))->asInteger();
    for (const TFollowUpTypeFile::Element& action : container->children) {
        const int actionNumber = importItem(action, programme, QStringLiteral("ACT"));
        for (const TFollowUpTypeFile::Element& task : action.children)
            importItem(task, actionNumber, QStringLiteral("TAC"));
    }
    DBTreePRG->locate(programme);
    if (QTreeWidgetItem* node = DBTreePRG->findNode(programme))
        node->setExpanded(true);
    ui::messages().information(QStringLiteral("Import terminé avec succès"));
}

void TFAM030F::btExportPRGClick()
{
    if (!QSuiviPrg->active() || QSuiviPrg->isEmpty())
        return;
    QFileDialog dialog(this, QStringLiteral("Exporter vers..."), QString(), QStringLiteral("Fichier XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(defaultExportName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    exportTo(dialog.selectedFiles().constFirst());
}

void TFAM030F::btImportPRGClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un fichier à Importer"), QString(),
                                                      QStringLiteral("Fichier XML (*.xml)"));
    if (path.isEmpty())
        return;
    if (const auto root = acceptedFile(path, false))
        importDocument(*root);
}

void TFAM030F::btConsultClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un fichier à Importer"), QString(),
                                                      QStringLiteral("Fichier XML (*.xml)"));
    if (path.isEmpty())
        return;
    if (const auto root = acceptedFile(path, true)) {
        TFAM024K viewer(this);
        viewer.ShowXMLDocument(*root, QStringLiteral("30F"));
        viewer.exec();
    }
}
