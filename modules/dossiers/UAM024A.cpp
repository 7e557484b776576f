/*
 * Edits the definition of a follow-up type: its settings, its items on three levels, deadline
 * models and extraction queries, with import, export and the run that brings the storage in line.
 * The current row of QActivite is the chosen type, and the other data sets follow it. Edits are
 * posted into trMod and become lasting only when a button, an added or deleted type or an import
 * commits it. openTypes, fillChooser and typeChanged load the window, in that order. accept and
 * reject both lead to done, which drops pending work and runs the generator once.
 */
#include "modules/dossiers/UAM024A.h"

#include "core/framework/InstallationSettings.h"
#include "core/framework/Session.h"
#include "core/framework/UAttribTableGenerator.h"
#include "core/framework/UFollowUpTypeNumber.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/dossiers/UAM024K.h"
#include "modules/dossiers/UAM024L.h"
#include "modules/dossiers/UAttribTableJob.h"
#include "modules/dossiers/UFollowUpTypeFile.h"
#include "modules/dossiers/UFollowUpTypeSettings.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/job/local_job.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_data_link.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSizeGrip>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Rules = TFollowUpTypeSettings;

const QString kItemNumber = QStringLiteral("NUM_MOD_DON");
const QString kKind = QStringLiteral("TYPE_MOD_DON");
// Calculated in onCalcFields and absent from kItemColumns, so it is shown in the grid but not
// written to the table.
const QString kChoiceCaption = QStringLiteral("calc_LISTE");

const QStringList kItemColumns{
    QStringLiteral("NUM_MOD_DON"),        QStringLiteral("ACTIVITE_MOD_DON"), QStringLiteral("NUM_PARENT_MOD_DON"),
    QStringLiteral("LIB_MOD_DON"),        QStringLiteral("TYPE_MOD_DON"),     QStringLiteral("ORDER_MOD_DON"),
    QStringLiteral("UNITE_MOD_DON"),      QStringLiteral("ONGLET_MOD_DON"),   QStringLiteral("CODE_DEP_DON"),
    QStringLiteral("CODE_REG_DON"),       QStringLiteral("CODE_NAT_DON"),     QStringLiteral("VISIBLE_DON"),
    QStringLiteral("NUM_CAT_REF_MOD_DON")};

// The 11 fixed columns are followed by LIB_COMM_1_SUIV to LIB_COMM_10_SUIV, which makes 21. The
// count of 10 has to agree with the edits of buildCommentsPage: a column left out here would be
// shown but not saved.
QStringList settingsColumns()
{
    QStringList columns{
        QStringLiteral("NUM_ACT_SUIV"),   QStringLiteral("ONG_DONNEE"),      QStringLiteral("ONG_DOSSIER"),
        QStringLiteral("ONG_COMMISSION"), QStringLiteral("ONG_COMMENTAIRE"), QStringLiteral("ONG_ECHEANCE"),
        QStringLiteral("ONG_DOCUMENT"),   QStringLiteral("CODE_REG_SUIV"),   QStringLiteral("CODE_NAT_SUIV"),
        QStringLiteral("CODE_DEP_SUIV"),  QStringLiteral("OBS_SUIV")};
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("LIB_COMM_%1_SUIV").arg(i);
    return columns;
}

// The update object of a table: every column written, rows found by their old key.
void setStatements(db::UpdateSQL* update, const QString& table, const QStringList& columns, const QStringList& keys)
{
    // For the key NUM_SQL and the columns NUM_SQL and ORDER_SQL the update reads: update
    // REF_MODELE_SQL set NUM_SQL = :NUM_SQL, ORDER_SQL = :ORDER_SQL where NUM_SQL = :OLD_NUM_SQL.
    // The OLD_ parameter carries the value before the edit, so the row is still found when a key
    // column itself was changed, as happens when a choice gets another label.
    QStringList sets, values, where;
    for (const QString& column : columns) {
        sets << column + QStringLiteral(" = :") + column;
        values << u':' + column;
    }
    for (const QString& key : keys)
        where << key + QStringLiteral(" = :OLD_") + key;
    update->setInsertSQL(
        QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), values.join(u',')));
    update->setModifySQL(QStringLiteral("update %1 set %2 where %3")
                             .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))));
    update->setDeleteSQL(QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))));
    // Two administrators may edit one type: a row the other changed and
    // committed meanwhile is refused, never overwritten.
    update->setCheckOldValues(true);
}

struct GridColumn {
    const char* field;
    const char* title;
    int characters;
};

void addColumns(TBMDBGrid* grid, std::initializer_list<GridColumn> columns)
{
    for (const GridColumn& column : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        // Widths follow the font: where a zero is 7 pixels wide, 10 characters give 78 pixels.
        added->SetWidth(grid->fontMetrics().horizontalAdvance(u'0') * column.characters + 8);
    }
}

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

// Does nothing on a closed set or one without a pending edit, so callers need not check first. The
// post runs the set's beforePost handler, so defaults are filled in here and a kind change can be
// refused here.
void postIfEditing(db::DataSet* dataSet)
{
    if (dataSet->active() && dataSet->isEditing())
        dataSet->post();
}

QFrame* sidePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->hide();
    return panel;
}

QString quotedCaption(const QString& start, const QString& label)
{
    return start + u'"' + label + u'"' + QStringLiteral(" :");
}

} // namespace

const QString TFAM024A::HeaderText = QString::fromUtf8(
    "\r\n  Cette fiche vous permet de paramétrer les dossiers et leurs données attributaires\r\n  Vous pourrez "
    "ensuite saisir les informations dans les dossiers concernés.");
const QString TFAM024A::SqlFilter = QStringLiteral("Fichier SQL (*.sql)|*.sql|Fichier Texte (*.txt)|*.txt");

TFAM024A::TFAM024A(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM024A"));
    setWindowTitle(QStringLiteral("AM024A : Paramétrage des dossiers"));
    // The index has to be set first, because buildLevelData picks names and SQL by it. The data
    // comes before the window, whose controls bind to the sources made there. Nothing is opened
    // until FormShow.
    for (int i = 0; i < 3; ++i)
        levels[i].index = i;
    buildData();
    buildWindow();
    resize(1100, 700);
}

TFAM024A::~TFAM024A()
{
    // Closing without a showing still ends trMod with its rollback.
    if (trMod && trMod->active())
        trMod->rollback();
}

// ---------------------------------------------------------------- data

void TFAM024A::buildData()
{
    // trMod carries the edits of the window, so one rollback undoes what was posted since its last
    // commit. trAct carries the list of types and their deletion, and trView only the short check
    // of itemBeforeDelete.
    const TFormKit kit(this);
    trAct = kit.transaction(QStringLiteral("trAct"));
    trMod = kit.transaction(QStringLiteral("trMod"));
    trView = kit.transaction(QStringLiteral("trView"));
    // Another administrator's uncommitted change fails at once instead of
    // freezing the window; committed ones are seen.
    for (db::Transaction* transaction : {trAct, trMod, trView})
        transaction->setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    trMod->setDefaultAction(db::EndAction::Rollback);
    // Overrides what the loop has just set: trView only reads.
    trView->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});

    QActivite = kit.query(QStringLiteral("QActivite"), trAct);
    QActivite->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_Sp"),
                                  QStringLiteral("where NUM_CAT_REF_SP=900"),
                                  QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    QActivite->setReadOnly(true);
    QActivite->setKeyFields(QStringLiteral("NUM_REF_SP"));
    DSActivite = kit.dataSource(QStringLiteral("DSActivite"), QActivite);

    QOnglets = kit.query(QStringLiteral("QOnglets"), trMod);
    QOnglets->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_SUIVI"),
                                 QStringLiteral("where NUM_ACT_SUIV=:NUM_REF_SP")});
    // The master link fills :NUM_REF_SP from the current row of the type list. QMod, QModSQL and
    // the top-level items are bound the same way, so the position of QActivite decides which rows
    // they read when opened.
    QOnglets->setDataSource(DSActivite);
    UpdOnglets = kit.updateSql(QStringLiteral("UpdOnglets"));
    setStatements(UpdOnglets, QStringLiteral("REF_SUIVI"), settingsColumns(), {QStringLiteral("NUM_ACT_SUIV")});
    QOnglets->setUpdateObject(UpdOnglets);
    // The row is tied to the chosen type at each post. The code is raised to capitals again here
    // because the edit box does so only for typed text, not for a value set by setTypeCode.
    QOnglets->events.beforePost = [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_ACT_SUIV"))->setValue(chosenTypeNumber());
        db::Field* code = data.fieldByName(QStringLiteral("CODE_DEP_SUIV"));
        if (!code->isNull())
            code->setValue(code->asString().toUpper());
    };
    // A type without its settings row gets one on its first edit, with the
    // schema's defaults, so that merely looking at a type writes nothing.
    QOnglets->events.onNewRecord = [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NUM_ACT_SUIV"))->setValue(chosenTypeNumber());
        // ONG_DOSSIER and ONG_COMMISSION have no check box on the general page, so a new row keeps
        // the values given here.
        for (const char* tab : {"ONG_DONNEE", "ONG_DOSSIER", "ONG_COMMENTAIRE", "ONG_ECHEANCE", "ONG_DOCUMENT"})
            data.fieldByName(QLatin1String(tab))->setValue(1);
        data.fieldByName(QStringLiteral("ONG_COMMISSION"))->setValue(0);
    };
    DSOnglets = kit.dataSource(QStringLiteral("DSOnglets"), QOnglets);

    refTreeView = kit.query(QStringLiteral("refTreeView"), trMod);
    refTreeView->setSql(QStringList{QStringLiteral("select * from REF_CATEGORIE_SP"),
                                    QStringLiteral("order by MASTER_CAT,ICON_CAT,LIBELLE_CAT")});
    refTreeView->setReadOnly(true);

    // Each level takes the source of the one before as its master, so the calls have to stay in
    // this order: itemsSource of a level exists only once its own call has returned.
    buildLevelData(levels[0], DSActivite);
    buildLevelData(levels[1], levels[0].itemsSource);
    buildLevelData(levels[2], levels[1].itemsSource);
    // Second names for the same objects: closing QAttributTab closes levels[1].items.
    QAttribut = levels[0].items;
    QAttributTab = levels[1].items;
    QAttributTab2 = levels[2].items;
    QLstChoix = levels[0].choices;
    QLstChoixTab = levels[1].choices;
    QLstChoixTab2 = levels[2].choices;

    QMod = kit.query(QStringLiteral("QMod"), trMod);
    QMod->setSql(QStringList{QStringLiteral("select * "), QStringLiteral("from REF_MODELE_ECH"),
                             QStringLiteral("where ACTIVITE_ECH=:NUM_REF_SP"), QStringLiteral("order by ORDER_ECH")});
    QMod->setDataSource(DSActivite);
    // The number is drawn when the row is posted; until then NUM_ECH of a new row is null. The
    // items and extraction models get theirs the same way from generators of their own.
    QMod->setGenerator(QStringLiteral("NUM_ECH"), QStringLiteral("INC_NUM_MOD_ECH"), db::GeneratorMode::OnPost);
    UpdMod = kit.updateSql(QStringLiteral("UpdMod"));
    setStatements(UpdMod, QStringLiteral("REF_MODELE_ECH"),
                  {QStringLiteral("NUM_ECH"), QStringLiteral("ACTIVITE_ECH"), QStringLiteral("LIBELLE_ECH"),
                   QStringLiteral("OBSERVATION_ECH"), QStringLiteral("ORDER_ECH")},
                  {QStringLiteral("NUM_ECH")});
    QMod->setUpdateObject(UpdMod);
    // The grid shows neither the type nor the number of the model, so the type is filled in here.
    // An order left blank becomes 0 and so sorts before the positive ones.
    QMod->events.beforePost = [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("ACTIVITE_ECH"))->setValue(chosenTypeNumber());
        if (data.fieldByName(QStringLiteral("ORDER_ECH"))->isNull())
            data.fieldByName(QStringLiteral("ORDER_ECH"))->setValue(0);
    };
    DSMod = kit.dataSource(QStringLiteral("DSMod"), QMod);

    QModSQL = kit.query(QStringLiteral("QModSQL"), trMod);
    QModSQL->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM REF_MODELE_SQL"),
                                QStringLiteral("WHERE ACTIVITE_SQL =:NUM_REF_SP"),
                                QStringLiteral("ORDER BY ORDER_SQL")});
    QModSQL->setDataSource(DSActivite);
    QModSQL->setGenerator(QStringLiteral("NUM_SQL"), QStringLiteral("INC_NUM_MODELE_SQL"), db::GeneratorMode::OnPost);
    UpdModSQL = kit.updateSql(QStringLiteral("UpdModSQL"));
    setStatements(UpdModSQL, QStringLiteral("REF_MODELE_SQL"),
                  {QStringLiteral("NUM_SQL"), QStringLiteral("ACTIVITE_SQL"), QStringLiteral("LIBELLE_SQL"),
                   QStringLiteral("CODE_SQL"), QStringLiteral("ORDER_SQL")},
                  {QStringLiteral("NUM_SQL")});
    QModSQL->setUpdateObject(UpdModSQL);
    QModSQL->events.beforePost = [this](db::DataSet& data) {
        data.fieldByName(QStringLiteral("ACTIVITE_SQL"))->setValue(chosenTypeNumber());
        if (data.fieldByName(QStringLiteral("ORDER_SQL"))->isNull())
            data.fieldByName(QStringLiteral("ORDER_SQL"))->setValue(0);
    };
    DSModSQL = kit.dataSource(QStringLiteral("DSModSQL"), QModSQL);
}

// Builds the items, choices and category tree of one level. The three levels share the tables and
// differ in their master and in the suffix of their object names: none, Tab or Tab2.
void TFAM024A::buildLevelData(Level& level, db::DataSource* master)
{
    const TFormKit kit(this);
    const QString suffix = level.index == 0 ? QString()
        : level.index == 1                  ? QStringLiteral("Tab")
                                            : QStringLiteral("Tab2");
    level.items = kit.query(QStringLiteral("QAttribut") + suffix, trMod);
    // The top level takes the items without a parent. The others take the children of the item
    // current in the level above: with item 12 of type 3 current there, they read the rows whose
    // ACTIVITE_MOD_DON is 3 and NUM_PARENT_MOD_DON is 12.
    if (level.index == 0)
        level.items->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_MODELE_DON"),
                                        QStringLiteral("where ACTIVITE_MOD_DON=:NUM_REF_SP"),
                                        QStringLiteral("and NUM_PARENT_MOD_DON is null"),
                                        QStringLiteral("order by ORDER_MOD_DON,LIB_MOD_DON")});
    else
        level.items->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_MODELE_DON"),
                                        QStringLiteral("where ACTIVITE_MOD_DON=:ACTIVITE_MOD_DON"),
                                        QStringLiteral("and NUM_PARENT_MOD_DON =:NUM_MOD_DON"),
                                        QStringLiteral("order by ORDER_MOD_DON,LIB_MOD_DON")});
    level.items->setDataSource(master);
    level.items->setKeyFields(kItemNumber);
    level.items->setGenerator(kItemNumber, QStringLiteral("INC_NUM_MOD_DON"), db::GeneratorMode::OnPost);
    level.itemsUpdate = kit.updateSql(QStringLiteral("UpdAttribut") + suffix);
    setStatements(level.itemsUpdate, QStringLiteral("REF_MODELE_DON"), kItemColumns, {kItemNumber});
    level.items->setUpdateObject(level.itemsUpdate);
    level.items->addField(kChoiceCaption, db::FieldType::String, 60, db::FieldKind::Calculated);
    // The handlers keep this pointer, so levels must stay where it is in memory as long as the
    // queries live.
    Level* self = &level;
    // Runs row by row, so it looks things up in m_categories and m_itemsWithChoices instead of
    // querying. Both have to be filled before the items are opened or refreshed, or the caption
    // shows an older state. A category that is null or unknown leaves categoryLabel empty.
    level.items->events.onCalcFields = [this, self](db::DataSet& data) {
        const QString kind = data.fieldByName(kKind)->asString();
        const db::Field* category = data.fieldByName(QStringLiteral("NUM_CAT_REF_MOD_DON"));
        std::optional<QString> categoryLabel;
        if (!category->isNull() && m_categories.contains(category->asInteger()))
            categoryLabel = m_categories.value(category->asInteger()).first;
        data.fieldByName(kChoiceCaption)
            ->setValue(Rules::choiceCaption(self->index, kind,
                                            m_itemsWithChoices.contains(data.fieldByName(kItemNumber)->asInteger()),
                                            categoryLabel));
    };
    level.items->events.beforePost = [this, self](db::DataSet&) { itemBeforePost(*self); };
    level.items->events.beforeDelete = [this, self](db::DataSet&) { itemBeforeDelete(*self); };
    level.items->events.afterScroll = [this, self](db::DataSet&) { itemScrolled(*self); };
    // The remembered kind change ends with the edit, whether it is given up or saved. A post that
    // fails keeps it, so the next attempt is checked again.
    level.items->events.afterCancel = [self](db::DataSet&) { self->changedKindItem = 0; };
    level.items->events.afterPost = [self](db::DataSet&) { self->changedKindItem = 0; };
    level.itemsSource = kit.dataSource(QStringLiteral("DSAttribut") + suffix, level.items);

    level.choices = kit.query(QStringLiteral("QLstChoix") + suffix, trMod);
    level.choices->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_MODELE_DON_CHOIX"),
                                      QStringLiteral("where NUM_MOD_DON_CH=:NUM_MOD_DON"),
                                      QStringLiteral("order by ORDER_MOD_DON_CH,LIB_MOD_DON_CH")});
    level.choicesUpdate = kit.updateSql(QStringLiteral("UpdLstChoix") + suffix);
    // The key is the item together with the label, so renaming a choice changes its key and the
    // row is found by the old label.
    setStatements(
        level.choicesUpdate, QStringLiteral("REF_MODELE_DON_CHOIX"),
        {QStringLiteral("NUM_MOD_DON_CH"), QStringLiteral("LIB_MOD_DON_CH"), QStringLiteral("ORDER_MOD_DON_CH")},
        {QStringLiteral("NUM_MOD_DON_CH"), QStringLiteral("LIB_MOD_DON_CH")});
    level.choices->setUpdateObject(level.choicesUpdate);
    // The choices follow the level's item only while their panel is open.
    level.choices->events.beforePost = [self](db::DataSet& data) {
        // The item must have been posted before, since its number is drawn at its post;
        // choiceButton sees to that before it opens the choices.
        data.fieldByName(QStringLiteral("NUM_MOD_DON_CH"))->setValue(self->items->fieldByName(kItemNumber)->value());
        if (data.fieldByName(QStringLiteral("ORDER_MOD_DON_CH"))->isNull())
            data.fieldByName(QStringLiteral("ORDER_MOD_DON_CH"))->setValue(0);
    };
    // The first or last choice of an item changes its caption, so the set of owners is reread
    // before the refresh recalculates it. While the item itself is being edited the refresh is
    // left out, so as not to disturb the edit.
    const auto choicesChanged = [this, self](db::DataSet&) {
        loadChoiceOwners();
        if (self->items->active() && !self->items->isEditing())
            self->items->refresh();
    };
    level.choices->events.afterPost = choicesChanged;
    level.choices->events.afterDelete = choicesChanged;
    level.choices->setDataSource(level.itemsSource);
    level.choicesSource = kit.dataSource(QStringLiteral("DSLstChoix") + suffix, level.choices);

    level.tree = kit.query(QStringLiteral("QTreeview") + suffix, trMod);
    level.tree->setSql(QStringList{QStringLiteral("select * from REF_CATEGORIE_SP"),
                                   QStringLiteral("order by MASTER_CAT,ICON_CAT,LIBELLE_CAT")});
    level.tree->setReadOnly(true);
    level.treeSource = kit.dataSource(QStringLiteral("DSTreeview") + suffix, level.tree);
}

// ---------------------------------------------------------------- window

void TFAM024A::buildWindow()
{
    const TFormKit kit(this);
    lbHeader = kit.label(this, QStringLiteral("lbHeader"), HeaderText);
    lbClient = kit.label(this, QStringLiteral("lbClient"), QString());
    lbClient->setTextFormat(Qt::RichText);
    cbActivite = own(new QComboBox(this));
    cbActivite->setObjectName(QStringLiteral("cbActivite"));
    cbActivite->setMinimumWidth(260);
    // currentIndexChanged is also sent when code moves the index. m_fillingChooser is set around
    // those moves, so only a choice by the user reaches chooseType; an index of -1 means an empty
    // box.
    connect(cbActivite, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_fillingChooser && index >= 0)
            chooseType(cbActivite->itemData(index).toInt());
    });
    btAddAct = kit.button(this, QStringLiteral("btAddAct"), QStringLiteral("Ajouter"), TFormKit::kNoImage);
    btSupprAct = kit.button(this, QStringLiteral("btSupprAct"), QStringLiteral("Supprimer"), TFormKit::kNoImage);
    connect(btAddAct, &QPushButton::clicked, this, [this] { btAddActClick(); });
    connect(btSupprAct, &QPushButton::clicked, this, [this] { btSupprActClick(); });
    AdvGlowButton6 = own(new QToolButton(this));
    AdvGlowButton6->setObjectName(QStringLiteral("AdvGlowButton6"));
    AdvGlowButton6->setText(QStringLiteral("Import/Export"));
    AdvGlowButton6->setPopupMode(QToolButton::InstantPopup);
    pmImportExport = new QMenu(this);
    pmImportExport->setObjectName(QStringLiteral("pmImportExport"));
    acExporter = TFormKit::menuEntry(pmImportExport, QStringLiteral("acExporter"), QStringLiteral("Exporter"));
    acConsulter = TFormKit::menuEntry(pmImportExport, QStringLiteral("acConsulter"), QStringLiteral("Consulter"));
    acImporter = TFormKit::menuEntry(pmImportExport, QStringLiteral("acImporter"), QStringLiteral("Importer"));
    connect(acExporter, &QAction::triggered, this, [this] { exportType(); });
    connect(acConsulter, &QAction::triggered, this, [this] { consultFile(); });
    connect(acImporter, &QAction::triggered, this, [this] { importFile(); });
    AdvGlowButton6->setMenu(pmImportExport);

    pgDefs = own(new QTabWidget(this));
    pgDefs->setObjectName(QStringLiteral("pgDefs"));
    pgDefs->addTab(buildGeneralPage(), QString::fromUtf8("Général"));
    pgDefs->addTab(buildItemsPage(), QString::fromUtf8("Données attributaires"));
    pgDefs->addTab(buildDeadlinesPage(), QString::fromUtf8("Modèles d'échéances"));
    pgDefs->addTab(buildCommentsPage(), QStringLiteral("Commentaires"));
    pgDefs->addTab(buildExtractionsPage(), QString::fromUtf8("Modèles d'extractions"));

    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    btEnregistre = kit.button(this, QStringLiteral("btEnregistre"), QStringLiteral("&Enregistrer"), 51);
    // btFermer, captioned Annuler, drops what was not yet committed; btOk commits and closes;
    // btEnregistre commits and goes on with the same type. The first two lead to done and so to
    // the generator, the third does not run it.
    connect(btFermer, &QPushButton::clicked, this, [this] { btFermerClick(); });
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(btEnregistre, &QPushButton::clicked, this, [this] { btEnregistreClick(); });

    auto* chooserRow = new QHBoxLayout;
    chooserRow->addWidget(new QLabel(QStringLiteral("Type de suivi"), this));
    chooserRow->addWidget(cbActivite);
    chooserRow->addWidget(btAddAct);
    chooserRow->addWidget(btSupprAct);
    chooserRow->addStretch(1);
    chooserRow->addWidget(AdvGlowButton6);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    layout->addLayout(chooserRow);
    layout->addWidget(lbClient);
    layout->addWidget(pgDefs, 1);
    layout->addLayout(TFormKit::buttonRow({btFermer, btOk, btEnregistre}));
}

QWidget* TFAM024A::buildGeneralPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsGeneral"));
    auto* tabs = new QGroupBox(QStringLiteral(" Onglets visibles pour les suivis de ce type "), page);
    const auto box = [&](const char* name, const QString& text, const char* field) {
        auto* check = own(new ui::DBCheckBox(text, tabs));
        check->setObjectName(QLatin1String(name));
        check->setDataSource(DSOnglets);
        check->setDataField(QLatin1String(field));
        return check;
    };
    ckDonnee = box("ckDonnee", QString::fromUtf8("Données attributaires"), "ONG_DONNEE");
    ckCommentaire = box("ckCommentaire", QStringLiteral("Commentaires"), "ONG_COMMENTAIRE");
    ckEcheance = box("ckEcheance", QString::fromUtf8("Echéances"), "ONG_ECHEANCE");
    ckDocument = box("ckDocument", QStringLiteral("Documents"), "ONG_DOCUMENT");
    auto* tabsLayout = new QVBoxLayout(tabs);
    for (QWidget* check : {static_cast<QWidget*>(ckDonnee), static_cast<QWidget*>(ckCommentaire),
                           static_cast<QWidget*>(ckEcheance), static_cast<QWidget*>(ckDocument)})
        tabsLayout->addWidget(check);

    auto* identity = new QGroupBox(QStringLiteral("Identification du suivi "), page);
    edCodeDep = own(new ui::DBEdit(identity));
    edCodeDep->setObjectName(QStringLiteral("edCodeDep"));
    edCodeDep->setDataSource(DSOnglets);
    edCodeDep->setDataField(QStringLiteral("CODE_DEP_SUIV"));
    // The code is a part of view names: letters, digits and the underscore only.
    edCodeDep->setValidChars(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"));
    // textEdited is sent for typing only, so the setText below does not call this handler again.
    // setText moves the cursor to the end, hence the restore: typing b between A and C gives AbC
    // with the cursor at 2, then ABC with the cursor again at 2.
    connect(edCodeDep, &QLineEdit::textEdited, edCodeDep, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int cursor = edCodeDep->cursorPosition();
            edCodeDep->setText(text.toUpper());
            edCodeDep->setCursorPosition(cursor);
        }
    });
    auto* identityLayout = new QVBoxLayout(identity);
    identityLayout->addWidget(
        new QLabel(QString::fromUtf8("Codification (caractères spéciaux et espaces non autorisé)"), identity));
    identityLayout->addWidget(edCodeDep);
    identityLayout->addStretch(1);

    auto* description = new QGroupBox(QStringLiteral(" Commentaires et description "), page);
    mmObs = own(new ui::DBMemo(description));
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setDataSource(DSOnglets);
    mmObs->setDataField(QStringLiteral("OBS_SUIV"));
    (new QVBoxLayout(description))->addWidget(mmObs);

    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(tabs);
    top->addWidget(identity, 1);
    layout->addLayout(top);
    layout->addWidget(description, 1);
    return page;
}

TBMDBGrid* TFAM024A::buildItemGrid(Level& level, QWidget* parent, const QString& name)
{
    TBMDBGrid* grid = own(editingGrid(parent, name, level.itemsSource));
    addColumns(grid,
               {{"NUM_MOD_DON", "N°", 5},
                {"CODE_DEP_DON", "Codification", 10},
                {"ORDER_MOD_DON", "Ordre", 4},
                {"ONGLET_MOD_DON", "Onglet / Catégorie", 14},
                {"LIB_MOD_DON", "Libellé de la donnée", 24},
                {"TYPE_MOD_DON", "Type", 10},
                {"calc_LISTE", "Liste de choix", 16},
                {"UNITE_MOD_DON", "Unité", 6},
                {"VISIBLE_DON", "Visible", 4}});
    TDBGGridColumns& columns = grid->Columns();
    // The indexes follow the order of the list above: 0 the number, 5 the kind, 6 the choice, 8
    // the visibility. A column added or moved there shifts them. The number is read-only because
    // the generator supplies it.
    columns[0]->SetReadOnly(true);
    columns[5]->PickList() = Rules::kindsOffered(level.index);
    columns[6]->SetReadOnly(true);
    // The cell is calculated and cannot be typed into; its button is the way to the choices, the
    // sub-table or the category, through choiceButton.
    columns[6]->setButtonStyle(cbsEllipsis);
    columns[6]->setAlwaysShowEditButton(true);
    columns[8]->Checkbox()->setValueTrue(1);
    columns[8]->Checkbox()->setValueFalse(0);
    columns[8]->Checkbox()->setActive(true);
    const int levelIndex = level.index;
    grid->OnEditButtonClick = [this, levelIndex](TCustomMDBGrid*) { choiceButton(levelIndex); };
    grid->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont& font, QColor& background,
                                   ui::CellGrid::DrawState) {
        if (!column || column->FieldName() != kChoiceCaption)
            return;
        // While a cell is drawn the top-level items stand on the drawn row in
        // the top-level grid, and on the current item for the table grids.
        const QString kind =
            QAttribut->active() && !QAttribut->isEmpty() ? QAttribut->fieldByName(kKind)->asString() : QString();
        background = palette().color(Rules::choiceCellActive(kind) ? QPalette::Base : QPalette::Button);
        font.Color = Qt::black;
    };
    return grid;
}

// Each level has a panel for choices and one for categories, both hidden until choiceButton shows
// the one that fits the kind. The close buttons, itemScrolled and typeChanged close the data set
// along with its panel.
void TFAM024A::buildSidePanels(Level& level, QWidget* parent, const QString& suffix)
{
    const TFormKit kit(this);
    level.choicePanel = sidePanel(parent, QStringLiteral("pnChoix") + suffix);
    level.choiceCaption = kit.label(level.choicePanel, QStringLiteral("lbChoix") + suffix, QString());
    level.choiceGrid = own(editingGrid(level.choicePanel, QStringLiteral("dbgChoix") + suffix, level.choicesSource));
    addColumns(level.choiceGrid, {{"ORDER_MOD_DON_CH", "Ordre", 4}, {"LIB_MOD_DON_CH", "Choix", 24}});
    const char* choiceCloseNames[] = {"btClose", "AdvGlowButton1", "AdvGlowButton2"};
    level.choiceClose = kit.button(level.choicePanel, QLatin1String(choiceCloseNames[level.index]),
                                   QStringLiteral("Fermer"), TFormKit::kNoImage);
    Level* self = &level;
    // Posts the choice being typed before the set is closed, and closes the set so that it no
    // longer follows the item while the panel is hidden.
    connect(level.choiceClose, &QPushButton::clicked, this, [self] {
        postIfEditing(self->choices);
        self->choices->close();
        self->choicePanel->hide();
    });
    auto* choiceLayout = new QVBoxLayout(level.choicePanel);
    choiceLayout->addWidget(level.choiceCaption);
    choiceLayout->addWidget(level.choiceGrid, 1);
    choiceLayout->addWidget(level.choiceClose, 0, Qt::AlignRight);

    level.treePanel = sidePanel(parent, QStringLiteral("pnTree") + suffix);
    level.treeCaption = kit.label(level.treePanel, QStringLiteral("lbTree") + suffix, QString());
    level.categoryTree = own(new ui::DataTree(level.treePanel));
    level.categoryTree->setObjectName(QStringLiteral("TreeView") + suffix);
    level.categoryTree->setTopValue(0);
    level.categoryTree->setKeyField(QStringLiteral("NUM_CAT"));
    level.categoryTree->setParentField(QStringLiteral("MASTER_CAT"));
    level.categoryTree->setListField(QStringLiteral("LIBELLE_CAT"));
    level.categoryTree->setImageField(QStringLiteral("ICON_CAT"));
    level.categoryTree->iconForIndex = [](int index) {
        return QApplication::style()->standardIcon(index == 2 ? QStyle::SP_FileIcon : QStyle::SP_DirIcon);
    };
    level.categoryTree->setDataSource(level.treeSource);
    const int levelIndex = level.index;
    connect(level.categoryTree, &QTreeWidget::itemDoubleClicked, this, [this, self, levelIndex](QTreeWidgetItem* item) {
        chooseCategory(levelIndex, self->categoryTree->nodeKey(item));
    });
    const char* treeCloseNames[] = {"AdvGlowButton5", "AdvGlowButton4", "AdvGlowButton3"};
    level.treeClose = kit.button(level.treePanel, QLatin1String(treeCloseNames[level.index]), QStringLiteral("Fermer"),
                                 TFormKit::kNoImage);
    connect(level.treeClose, &QPushButton::clicked, this, [self] {
        self->tree->close();
        self->treePanel->hide();
    });
    auto* treeLayout = new QVBoxLayout(level.treePanel);
    treeLayout->addWidget(level.treeCaption);
    treeLayout->addWidget(level.categoryTree, 1);
    treeLayout->addWidget(level.treeClose, 0, Qt::AlignRight);
}

QWidget* TFAM024A::buildItemsPage()
{
    const TFormKit kit(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsDonnees"));
    lbWarning =
        kit.label(page, QStringLiteral("lbWarning"),
                  QString::fromUtf8("   Attention ! : une fois un type de donnée attribué, toute modification de "
                                    "celui-ci ne sera pas pris en compte"));
    lbWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    levels[0].grid = buildItemGrid(levels[0], page, QStringLiteral("dbgAttribut"));
    buildSidePanels(levels[0], page, QString());

    pgTableau = own(new QTabWidget(page));
    pgTableau->setObjectName(QStringLiteral("pgTableau"));
    for (int index = 1; index <= 2; ++index) {
        const QString suffix = index == 1 ? QStringLiteral("Tab") : QStringLiteral("Tab2");
        auto* tablePage = new QWidget(pgTableau);
        tablePage->setObjectName(index == 1 ? QStringLiteral("tsTableau") : QStringLiteral("tsTableau2"));
        QLabel* caption = kit.label(
            tablePage, QStringLiteral("lbTableau") + (index == 1 ? QString() : QStringLiteral("2")), QString());
        (index == 1 ? lbTableau : lbTableau2) = caption;
        levels[index].grid = buildItemGrid(levels[index], tablePage, QStringLiteral("dbgAttribut") + suffix);
        buildSidePanels(levels[index], tablePage, suffix);
        auto* row = new QHBoxLayout;
        row->addWidget(levels[index].grid, 1);
        row->addWidget(levels[index].choicePanel);
        row->addWidget(levels[index].treePanel);
        auto* pageLayout = new QVBoxLayout(tablePage);
        pageLayout->addWidget(caption);
        pageLayout->addLayout(row, 1);
        pgTableau->addTab(tablePage, index == 1 ? QStringLiteral("Tableau") : QStringLiteral("Tableau niveau 2"));
    }
    // Going back to the first table hides the tab of the second level, whose rows belong to one
    // item of the first; a pending row there is posted. choiceButton shows the tab again.
    connect(pgTableau, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && pgTableau->isTabVisible(1)) {
            pgTableau->setTabVisible(1, false);
            postIfEditing(QAttributTab2);
        }
    });

    auto* top = new QWidget(page);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(levels[0].grid, 1);
    topLayout->addWidget(levels[0].choicePanel);
    topLayout->addWidget(levels[0].treePanel);
    Splitter1 = own(new QSplitter(Qt::Vertical, page));
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(top);
    Splitter1->addWidget(pgTableau);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(lbWarning);
    layout->addWidget(Splitter1, 1);
    for (Level& level : levels) {
        level.choicePanel->setMinimumWidth(220);
        level.treePanel->setMinimumWidth(240);
    }
    return page;
}

// Only the order and label can be edited here; the number comes from the generator and the type
// from the beforePost handler of QMod.
QWidget* TFAM024A::buildDeadlinesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsEcheances"));
    dbgMod = own(editingGrid(page, QStringLiteral("dbgMod"), DSMod));
    addColumns(dbgMod, {{"ORDER_ECH", "Ordre", 5}, {"LIBELLE_ECH", "Libellé de l'échéance", 50}});
    (new QVBoxLayout(page))->addWidget(dbgMod);
    return page;
}

QWidget* TFAM024A::buildCommentsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsCommentaires"));
    auto* form = new QFormLayout(page);
    // The edits are numbered from 0 and the columns from 1: edComm[0] shows LIB_COMM_1_SUIV and
    // edComm[9] LIB_COMM_10_SUIV. The ten belong to the settings row, like the fields of the
    // general page.
    for (int i = 0; i < 10; ++i) {
        edComm[i] = own(new ui::DBEdit(page));
        edComm[i]->setObjectName(QStringLiteral("edComm%1").arg(i + 1));
        edComm[i]->setDataSource(DSOnglets);
        edComm[i]->setDataField(QStringLiteral("LIB_COMM_%1_SUIV").arg(i + 1));
        form->addRow(QStringLiteral("Commentaire %1").arg(i + 1), edComm[i]);
    }
    return page;
}

QWidget* TFAM024A::buildExtractionsPage()
{
    const TFormKit kit(this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsExtractions"));
    dbgModSQL = own(editingGrid(page, QStringLiteral("dbgModSQL"), DSModSQL));
    addColumns(dbgModSQL,
               {{"LIBELLE_SQL", "Libellé", 30},
                {"CODE_SQL", "Requête d'extraction SQL  (utilisez la fenêtre ci-dessous pour le modifier)", 60},
                {"ORDER_SQL", "Ordre", 5}});
    dbgModSQL->Columns()[1]->setButtonStyle(cbsEllipsis);
    // A long text does not fit a cell, so the column is read-only and its button opens pnSQL to
    // edit it.
    dbgModSQL->Columns()[1]->SetReadOnly(true);
    dbgModSQL->OnEditButtonClick = [this](TCustomMDBGrid*) { showSqlMemo(); };
    dbgModSQL->OnColEnter = [this](TCustomMDBGrid*) { pnSQL->hide(); };
    dbgModSQL->OnColExit = [this](TCustomMDBGrid*) { pnSQL->hide(); };
    (new QVBoxLayout(page))->addWidget(dbgModSQL);

    // A child of the grid, so the cell rectangle used by showSqlMemo applies to it without
    // conversion.
    pnSQL = new QFrame(dbgModSQL);
    pnSQL->setObjectName(QStringLiteral("pnSQL"));
    pnSQL->setFrameShape(QFrame::Panel);
    pnSQL->setAutoFillBackground(true);
    lbSQLCaption =
        kit.label(pnSQL, QStringLiteral("lbSQLCaption"), QString::fromUtf8("Code SQL de l'extraction sélectionnée"));
    lbSQLCaption->setStyleSheet(QStringLiteral("background: palette(highlight); color: palette(highlighted-text);"));
    edSQL = new ui::CodeEditor(pnSQL);
    edSQL->setObjectName(QStringLiteral("edSQL"));
    edSQL->setLanguage(ui::CodeEditor::Language::Sql);
    edSQLLink = new ui::CodeEditorDataLink(edSQL);
    edSQLLink->setDataSource(DSModSQL);
    edSQLLink->setDataField(QStringLiteral("CODE_SQL"));
    edSQL->bindKey(QKeySequence(Qt::Key_Escape), [this] { closeSqlMemo(); });
    btOpenMemo = kit.button(pnSQL, QStringLiteral("btOpenMemo"), QString::fromUtf8("Charger à partir d'un fichier"),
                            TFormKit::kNoImage);
    btSaveMemo = kit.button(pnSQL, QStringLiteral("btSaveMemo"), QStringLiteral("Enregistrer dans un fichier"),
                            TFormKit::kNoImage);
    btCloseMemo = kit.button(pnSQL, QStringLiteral("btCloseMemo"), QStringLiteral("Fermer"), TFormKit::kNoImage);
    FSqlFiles = new ui::CodeEditorFiles(SqlFilter, QStringLiteral("sql"), this);
    connect(btOpenMemo, &QPushButton::clicked, this, [this] {
        // closeSqlMemo writes the text back only while the row is being edited, so the edit has to
        // be started before a file is loaded into the editor.
        if (QModSQL->active() && !QModSQL->isEmpty() && !QModSQL->isEditing())
            QModSQL->edit();
        FSqlFiles->openInto(*edSQL);
    });
    connect(btSaveMemo, &QPushButton::clicked, this, [this] { FSqlFiles->saveFrom(*edSQL); });
    connect(btCloseMemo, &QPushButton::clicked, this, [this] { closeSqlMemo(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btOpenMemo);
    buttons->addWidget(btSaveMemo);
    buttons->addStretch(1);
    buttons->addWidget(btCloseMemo);
    // Only the height is resized by the user; the width follows the cell.
    buttons->addWidget(new QSizeGrip(pnSQL), 0, Qt::AlignBottom | Qt::AlignRight);
    auto* memoLayout = new QVBoxLayout(pnSQL);
    memoLayout->setContentsMargins(2, 2, 2, 2);
    memoLayout->addWidget(lbSQLCaption);
    memoLayout->addWidget(edSQL, 1);
    memoLayout->addLayout(buttons);
    pnSQL->setMinimumHeight(Rules::MemoMinimumHeight);
    pnSQL->hide();
    return page;
}

// ---------------------------------------------------------------- types

void TFAM024A::FormShow()
{
    // The categories come first: opening the items in openTypes calculates captions from them.
    loadCategories();
    openTypes();
}

// Keeps the label and icon of each category under its number, read once per call of FormShow. The
// label serves the captions, the icon helps chooseCategory decide whether the category may be
// picked.
void TFAM024A::loadCategories()
{
    m_categories.clear();
    trMod->ensureStarted();
    refTreeView->open();
    for (refTreeView->first(); !refTreeView->eof(); refTreeView->next())
        m_categories.insert(refTreeView->fieldByName(QStringLiteral("NUM_CAT"))->asInteger(),
                            {refTreeView->fieldByName(QStringLiteral("LIBELLE_CAT"))->asString(),
                             refTreeView->fieldByName(QStringLiteral("ICON_CAT"))->asInteger()});
    refTreeView->close();
}

void TFAM024A::loadChoiceOwners()
{
    m_itemsWithChoices.clear();
    const int type = chosenTypeNumber();
    if (type == 0)
        return;
    trMod->ensureStarted();
    // Read in trMod, so choices posted but not yet committed count. The statement filters by type
    // only, so the set covers the items of all three levels.
    db::Query read(database(), trMod);
    read.setSql(QStringLiteral("select distinct c.NUM_MOD_DON_CH from REF_MODELE_DON_CHOIX c join REF_MODELE_DON d on "
                               "d.NUM_MOD_DON = c.NUM_MOD_DON_CH where d.ACTIVITE_MOD_DON = :TYPE"));
    read.setReadOnly(true);
    read.setParam(QStringLiteral("TYPE"), type);
    read.open();
    for (; !read.eof(); read.next())
        m_itemsWithChoices.insert(read.field(0)->asInteger());
    read.close();
}

db::Database* TFAM024A::database() const
{
    return QActivite->database();
}

// Reads the list afresh and stands on the first type. Callers that want another one keep its
// number and call chooseType afterwards. Both transactions are started here because a caller may
// have just committed them.
void TFAM024A::openTypes()
{
    hideTablePanel();
    trAct->ensureStarted();
    trMod->ensureStarted();
    if (QActivite->active())
        QActivite->close();
    QActivite->open();
    QActivite->first();
    fillChooser();
    typeChanged();
}

void TFAM024A::fillChooser()
{
    m_fillingChooser = true;
    cbActivite->clear();
    // The walk below moves the very row that defines the chosen type, so its number and place are
    // noted first and restored after. The controls are switched off so that bound views do not
    // follow each step.
    const int current = chosenTypeNumber();
    const db::Bookmark mark = QActivite->bookmark();
    QActivite->disableControls();
    for (QActivite->first(); !QActivite->eof(); QActivite->next())
        cbActivite->addItem(QActivite->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString(),
                            QActivite->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger());
    QActivite->gotoBookmark(mark);
    QActivite->enableControls();
    cbActivite->setCurrentIndex(cbActivite->findData(current));
    m_fillingChooser = false;
}

// The current row of QActivite decides, not the index of the combo box. 0 stands for no type, when
// the list is closed or empty, and callers such as exportType and loadChoiceOwners stop on it.
int TFAM024A::chosenTypeNumber() const
{
    if (!QActivite->active() || QActivite->isEmpty())
        return 0;
    return QActivite->fieldByName(QStringLiteral("NUM_REF_SP"))->asInteger();
}

QString TFAM024A::chosenLabel() const
{
    if (!QActivite->active() || QActivite->isEmpty())
        return {};
    return QActivite->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
}

void TFAM024A::postPending()
{
    // The table levels go from the deepest up: itemBeforePost takes the parent's number from the
    // level above, which still stands on that parent. Commits of trMod and changes of type come
    // after this call, or pending edits would not be part of them.
    for (db::DataSet* dataSet : {static_cast<db::DataSet*>(QMod), static_cast<db::DataSet*>(QAttributTab2),
                                 static_cast<db::DataSet*>(QAttributTab), static_cast<db::DataSet*>(QAttribut),
                                 static_cast<db::DataSet*>(QLstChoixTab2), static_cast<db::DataSet*>(QLstChoixTab),
                                 static_cast<db::DataSet*>(QLstChoix), static_cast<db::DataSet*>(QOnglets),
                                 static_cast<db::DataSet*>(QModSQL)})
        postIfEditing(dataSet);
}

void TFAM024A::chooseType(int type)
{
    // openTypes has already shown the first type, so asking for that one again does no second
    // load.
    if (type == chosenTypeNumber() && QAttribut->active())
        return;
    // The posts come before the move, because the handlers write the number of the current type:
    // after locate, a settings or deadline row of type 3 would be filed under the type just
    // chosen.
    postPending();
    QActivite->locate(QStringLiteral("NUM_REF_SP"), type);
    typeChanged();
}

void TFAM024A::typeChanged()
{
    hideTablePanel();
    for (Level& level : levels) {
        if (level.choices->active())
            level.choices->close();
        level.choicePanel->hide();
        if (level.tree->active())
            level.tree->close();
        level.treePanel->hide();
    }
    pnSQL->hide();
    // Has to precede the opening of the items, whose captions depend on the set.
    loadChoiceOwners();
    // Closed and opened again so that they read the rows of the new type; without a type they stay
    // closed. The table levels are not opened here, choiceButton does that when asked.
    for (db::DataSet* dataSet : {static_cast<db::DataSet*>(QMod), static_cast<db::DataSet*>(QAttribut),
                                 static_cast<db::DataSet*>(QOnglets), static_cast<db::DataSet*>(QModSQL)}) {
        if (dataSet->active())
            dataSet->close();
        if (chosenTypeNumber() != 0)
            dataSet->open();
    }
    // Without the flag this move of the index would call chooseType again.
    m_fillingChooser = true;
    cbActivite->setCurrentIndex(cbActivite->findData(chosenTypeNumber()));
    m_fillingChooser = false;
    // lbClient shows rich text, so a label with markup characters is escaped and appears as typed.
    lbClient->setText(QString::fromUtf8(" <b>Paramétrage du type de suivi ") + chosenLabel().toHtmlEscaped()
                      + QStringLiteral("</b>"));
    const bool hasType = chosenTypeNumber() != 0;
    btSupprAct->setEnabled(hasType);
    pgDefs->setEnabled(hasType);
    acExporter->setEnabled(hasType);
    acImporter->setEnabled(hasType);
}

void TFAM024A::btAddActClick()
{
    ui::MessageService& messages = ui::messages();
    if (!messages.confirm(Rules::AddTypeQuestion))
        return;
    const std::optional<QString> answer = messages.input(Rules::TypeLabelTitle, Rules::TypeLabelPrompt, QString());
    if (!answer || answer->isEmpty())
        return;
    postPending();
    // The label is bound, never spliced into the statement; two
    // administrators adding at once each get a number of their own.
    const int number = TFollowUpTypeNumber::insertType(*database(), *answer);
    // Both are committed before the generator runs, because its job opens a connection of its own,
    // which sees committed rows only. openTypes then starts them again, and chooseType moves to
    // the new type.
    if (trAct->active())
        trAct->commit();
    if (trMod->active())
        trMod->commit();
    runGenerator();
    openTypes();
    chooseType(number);
}

// Asks once, and a second time when dossiers of the type exist; either refusal comes before the
// first write.
void TFAM024A::btSupprActClick()
{
    const int type = chosenTypeNumber();
    if (type == 0)
        return;
    ui::MessageService& messages = ui::messages();
    if (!messages.confirm(Rules::deleteTypeQuestion(chosenLabel())))
        return;
    // The generator drops the type's table with every dossier's values at
    // the next close: with dossiers of the type, the user says so knowingly.
    const int dossiers = Rules::followUpCount(*database(), *trAct, type);
    if (dossiers > 0 && !messages.confirm(Rules::dossiersOfTypeQuestion(dossiers)))
        return;
    // The type's settings row may be written, uncommitted, in trMod, where
    // it would hold the type against its deletion: pending work is saved
    // first, as adding a type does.
    postPending();
    if (trMod->active())
        trMod->commit();
    {
        db::Statement remove(database(), trAct);
        remove.prepare(QStringLiteral("delete from ref_sp where (num_ref_sp = :NUM_REF_SP)"));
        remove.setParam(QStringLiteral("NUM_REF_SP"), type);
        remove.execute();
    }
    trAct->commit();
    openTypes();
}

// ---------------------------------------------------------------- items

void TFAM024A::itemBeforePost(Level& level)
{
    // Runs before each post of an item, at all three levels. It fills the columns left blank, may
    // refuse the post by throwing, and at last warns of a repeated code without stopping.
    db::Query* items = level.items;
    const int type = chosenTypeNumber();
    db::Field* activite = items->fieldByName(QStringLiteral("ACTIVITE_MOD_DON"));
    // A table item is given the chosen type at each post; a top-level item keeps one already set,
    // such as the number written by appendItem.
    if (level.index > 0 || activite->isNull())
        activite->setValue(type);
    if (items->fieldByName(QStringLiteral("VISIBLE_DON"))->isNull())
        items->fieldByName(QStringLiteral("VISIBLE_DON"))->setValue(1);
    if (items->fieldByName(QStringLiteral("ORDER_MOD_DON"))->isNull())
        items->fieldByName(QStringLiteral("ORDER_MOD_DON"))->setValue(0);
    int parent = 0;
    if (level.index > 0) {
        // The parent is the item current in the level above, the same one that selected the rows
        // of this level.
        parent = levels[level.index - 1].items->fieldByName(kItemNumber)->asInteger();
        items->fieldByName(QStringLiteral("NUM_PARENT_MOD_DON"))->setValue(parent);
    }

    // An item that has its column keeps its kind: the generator never
    // retypes a column, so the values would be read under the wrong kind.
    bool wasTable = false;
    // Only an edit can change a kind; a new item has no earlier one. wasTable notes a move away
    // from Tableau, whose storage is looked for in another place than a column.
    if (items->state() == db::DataSetState::Edit) {
        const db::Field* kind = items->fieldByName(kKind);
        if (kind->value() != kind->oldValue()) {
            level.changedKindItem = items->fieldByName(kItemNumber)->asInteger();
            wasTable = kind->oldValue().toString() == QLatin1String("Tableau");
        }
    }
    // A kind may change freely until storage exists. For item 12 of kind Texte the change is
    // refused once the table of its level has a column for 12; had it been Tableau, a table of its
    // own refuses it as well. refuseKindChange tells the user, and the throw stops the post.
    if (level.changedKindItem != 0) {
        const int item = level.changedKindItem;
        // A table item's storage is its own table, which another kind would
        // have the generator drop with every dossier's rows.
        const int storageType = items->fieldByName(QStringLiteral("ACTIVITE_MOD_DON"))->asInteger();
        if (Rules::hasStorageColumn(*database(), *trMod, Rules::levelTable(type, level.index, parent), item)
            || (wasTable && Rules::hasItemTable(*database(), *trMod, storageType, item))) {
            refuseKindChange(level, item);
            throw db::Abort();
        }
    }

    // Two items with one code break the type's attribute views.
    const db::Field* code = items->fieldByName(QStringLiteral("CODE_DEP_DON"));
    const QString codeText = code->asString().trimmed();
    // Checked for a new item or an altered code only, so posting another change does not repeat
    // the warning. A blank code is not compared, and during an import afterImport lists the
    // repeated ones at the end.
    if (!m_importing && !codeText.isEmpty()
        && (items->state() == db::DataSetState::Insert || code->value() != code->oldValue())) {
        // A new item may have no number yet; 0 then takes the place of the number that keeps an
        // item from being matched with itself.
        const int own = items->fieldByName(kItemNumber)->isNull() ? 0 : items->fieldByName(kItemNumber)->asInteger();
        const QList<int> others = Rules::itemsWithCode(*database(), *trMod, type, codeText, own);
        if (!others.isEmpty())
            ui::messages().warning(Rules::sameCodeWarning(codeText, others.constFirst()));
    }
}

void TFAM024A::refuseKindChange(Level& level, int item)
{
    ui::messages().warning(Rules::KindChangeRefused + QString::number(item) + Rules::KindChangeRefusedEnd);
    // The change has been dealt with; left set, it would have the next post of the level checked
    // against this item.
    level.changedKindItem = 0;
    // The edit is given up once the refused post has returned: the level's
    // items are read again, with the kind the column was made for.
    Level* self = &level;
    // The form is the context of the timer, so the call is dropped if the window is gone by then.
    QTimer::singleShot(0, this, [self, item] {
        if (self->items->isEditing())
            self->items->cancel();
        if (self->items->active()) {
            self->items->close();
            self->items->open();
            // All rows are fetched before locate, so the item is found even far down the list and
            // the user is back on it.
            self->items->fetchAll();
            self->items->locate(kItemNumber, item);
        }
    });
}

void TFAM024A::itemBeforeDelete(Level& level)
{
    Q_UNUSED(level);
    // The check asks for attribute views of the whole type, so it is the same for the items of
    // each level. Its transaction is ended before the message appears and does not stay open while
    // the user reads it; the throw keeps the row.
    trView->ensureStarted();
    const bool views = Rules::hasAttributeViews(*database(), *trView, chosenTypeNumber());
    trView->commit();
    if (views) {
        ui::messages().information(Rules::ViewsExistText);
        throw db::Abort();
    }
}

// Runs after the level has moved to another item. Its side panels showed the former item, so they
// are closed. A move at the top level closes both tables below, a move in the first table only the
// second one.
void TFAM024A::itemScrolled(Level& level)
{
    if (level.choices->active()) {
        postIfEditing(level.choices);
        level.choices->close();
    }
    level.choicePanel->hide();
    if (level.tree->active())
        level.tree->close();
    level.treePanel->hide();
    if (level.index == 0) {
        postIfEditing(QAttributTab2);
        postIfEditing(QAttributTab);
        hideTablePanel();
    } else if (level.index == 1 && pgTableau->isTabVisible(1)) {
        postIfEditing(QAttributTab2);
        if (QAttributTab2->active())
            QAttributTab2->close();
        pgTableau->setTabVisible(1, false);
    }
}

// Closes the sets and hides the tabs, but posts nothing: callers post pending rows first. Each
// level's choices go before its items, since they take their item number from them.
void TFAM024A::hideTablePanel()
{
    for (int index = 1; index <= 2; ++index) {
        Level& level = levels[index];
        if (level.choices->active())
            level.choices->close();
        if (level.items->active())
            level.items->close();
    }
    pgTableau->hide();
}

QString TFAM024A::choiceCaptionOf(int level) const
{
    const db::Query* items = levels[level].items;
    if (!items->active() || items->isEmpty())
        return {};
    return items->fieldByName(kChoiceCaption)->asString();
}

// Opens what the kind of the current item calls for: choices for Texte, the next level for
// Tableau, the category tree for Référentiel. Other kinds do nothing, and neither does Tableau at
// the last level, which has none below.
void TFAM024A::choiceButton(int levelIndex)
{
    Level& level = levels[levelIndex];
    db::Query* items = level.items;
    // An empty set counts only if its first row is being typed.
    if (!items->active() || (items->isEmpty() && !items->isEditing()))
        return;
    const QString kind = items->fieldByName(kKind)->asString();
    if (kind == QLatin1String("Texte")) {
        // A new item gets its number from this post, and the choices are read and saved by that
        // number.
        postIfEditing(items);
        if (level.choices->active())
            level.choices->close();
        level.choices->open();
        level.choiceCaption->setText(quotedCaption(QStringLiteral("Liste de choix pour "),
                                                   items->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString()));
        level.treePanel->hide();
        level.choicePanel->show();
    } else if (kind == QLatin1String("Tableau") && levelIndex <= 1) {
        postIfEditing(items);
        const QString caption = QString::fromUtf8("Tableau donnée attributaire n°")
            + items->fieldByName(kItemNumber)->asString() + QStringLiteral(" - ")
            + items->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString();
        pgTableau->show();
        if (levelIndex == 0) {
            lbTableau->setText(caption);
            // The second tab still belongs to the table shown before, so it is hidden until an
            // item of this table asks for it.
            pgTableau->setTabVisible(1, false);
            pgTableau->setCurrentIndex(0);
            if (QAttributTab->active())
                QAttributTab->close();
            QAttributTab->open();
        } else {
            lbTableau2->setText(caption);
            // The tab is made visible, then selected; the handler of currentChanged hides it again
            // when the user returns to the first.
            pgTableau->setTabVisible(1, true);
            pgTableau->setCurrentIndex(1);
            if (QAttributTab2->active())
                QAttributTab2->close();
            QAttributTab2->open();
        }
    } else if (kind == QString::fromUtf8("Référentiel")) {
        postIfEditing(items);
        if (level.tree->active())
            level.tree->close();
        level.tree->open();
        const db::Field* category = items->fieldByName(QStringLiteral("NUM_CAT_REF_MOD_DON"));
        if (!category->isNull())
            level.categoryTree->locate(category->asInteger());
        level.treeCaption->setText(quotedCaption(QString::fromUtf8("Catégorie pour "),
                                                 items->fieldByName(QStringLiteral("LIB_MOD_DON"))->asString()));
        level.choicePanel->hide();
        level.treePanel->show();
        level.categoryTree->setFocus();
    }
}

void TFAM024A::chooseCategory(int levelIndex, const QVariant& category)
{
    Level& level = levels[levelIndex];
    // A key that is not among the loaded categories, or that categoryChoosable rejects by its icon
    // and number, is ignored and the tree stays open for another choice.
    const auto found = m_categories.constFind(category.toInt());
    if (found == m_categories.constEnd() || !Rules::categoryChoosable(found->second, category.toInt()))
        return;
    if (!level.items->active() || level.items->isEmpty())
        return;
    // The category is only set in the edited row; the post comes later, for instance from
    // postPending.
    if (!level.items->isEditing())
        level.items->edit();
    level.items->fieldByName(QStringLiteral("NUM_CAT_REF_MOD_DON"))->setValue(category.toInt());
    level.tree->close();
    level.treePanel->hide();
}

// ---------------------------------------------------------------- SQL memo

void TFAM024A::showSqlMemo()
{
    postIfEditing(QModSQL);
    if (!QModSQL->active() || QModSQL->isEmpty())
        return;
    const QRect cell = dbgModSQL->cellRect(dbgModSQL->col(), dbgModSQL->row());
    const Rules::MemoPlace place = Rules::memoPlace(cell, dbgModSQL->height());
    auto* layout = static_cast<QVBoxLayout*>(pnSQL->layout());
    // Taken out before counting: of caption, editor and buttons two are left, so the caption goes
    // to index 2, the bottom, or to 0, the top.
    layout->removeWidget(lbSQLCaption);
    layout->insertWidget(place.captionAtBottom ? layout->count() : 0, lbSQLCaption);
    pnSQL->setFixedWidth(place.rect.width());
    pnSQL->setMaximumHeight(QWIDGETSIZE_MAX);
    pnSQL->setGeometry(place.rect);
    pnSQL->show();
    pnSQL->raise();
    edSQL->setFocus();
}

void TFAM024A::closeSqlMemo()
{
    // Looking at the text without changing it leaves the row alone. An empty editor stores null
    // and not an empty string. The row stays in edit, to be posted by postPending or showSqlMemo.
    if (QModSQL->active() && QModSQL->isEditing()) {
        const QString text = edSQL->text();
        db::Field* sql = QModSQL->fieldByName(QStringLiteral("CODE_SQL"));
        text.isEmpty() ? sql->clear() : sql->setValue(text);
    }
    pnSQL->hide();
    dbgModSQL->setFocus();
}

bool TFAM024A::eventFilter(QObject* watched, QEvent* event)
{
    return TRUOForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- saving and closing

void TFAM024A::btEnregistreClick()
{
    postPending();
    if (trMod->active())
        trMod->commit();
    // openTypes goes back to the first type, so the number is kept and chosen again. The commit
    // above means that a later Annuler cannot take back these edits.
    const int type = chosenTypeNumber();
    openTypes();
    chooseType(type);
}

void TFAM024A::btOkClick()
{
    // accept comes after the commit, because it leads through done to runClosing, which rolls back
    // what is left in trMod.
    postPending();
    if (trMod->active())
        trMod->commit();
    accept();
}

void TFAM024A::btFermerClick()
{
    // Nothing is posted: reject leads to runClosing, which cancels the open edits and rolls trMod
    // back.
    reject();
}

void TFAM024A::done(int result)
{
    // The flag is set before the work, so it is done once even if runClosing throws. An error of
    // the generator then leaves the window open, since TRUOForm::done is not reached, and the next
    // attempt closes it without a second run.
    if (!m_closingDone) {
        m_closingDone = true;
        runClosing();
    }
    TRUOForm::done(result);
}

void TFAM024A::runClosing()
{
    for (db::DataSet* dataSet : {static_cast<db::DataSet*>(QMod), static_cast<db::DataSet*>(QAttributTab2),
                                 static_cast<db::DataSet*>(QAttributTab), static_cast<db::DataSet*>(QAttribut),
                                 static_cast<db::DataSet*>(QLstChoixTab2), static_cast<db::DataSet*>(QLstChoixTab),
                                 static_cast<db::DataSet*>(QLstChoix), static_cast<db::DataSet*>(QOnglets),
                                 static_cast<db::DataSet*>(QModSQL)})
        if (dataSet->isEditing())
            dataSet->cancel();
    // Both transactions end before the generator starts on its own connection, so this window
    // holds no uncommitted rows against it. After btOk there is nothing left here to undo.
    if (trMod->active())
        trMod->rollback();
    if (trAct->active())
        trAct->commit();
    if (runGenerator())
        ui::messages().information(Rules::RestartText);
}

// Runs the structure job and waits for it; true means it changed something. m_generatorWork, if
// set, replaces the job and skips the password. The counter includes calls that stop early.
bool TFAM024A::runGenerator()
{
    ++m_generatorRuns;
    GeneratorWork work = m_generatorWork;
    TMainWindowInterface* mainWindow = TFormEnvironment::current().mainWindow;
    if (!work) {
        db::Database* run = database();
        if (!run)
            return false;
        // The administrator's password is asked here, on the window's
        // thread, as the main window's own run asks it; none typed: nothing
        // runs, and the next closing brings the structure in line.
        InstallationSettings& installation = Session::current().installation;
        // An empty host part means a local database, for which no password is asked; with an
        // administrator account already known the question is skipped too.
        const bool local = db::Services::hostPart(run->databaseName()).isEmpty();
        if (!local && !installation.hasServerAdminAccount() && !TGlobalFunction::askServerAdministratorPassword())
            return false;
        // The job opens its own connection from the name of the window's database and does not use
        // that of the window. run is a plain pointer, valid because this method waits for the job
        // before it returns.
        work = [run](job::Progress& progress) {
            db::Database administrator;
            administrator.setDatabaseName(run->databaseName());
            administrator.setParams(TGlobalFunction::administratorParams(true));
            administrator.connect();
            // Disconnects when the job returns and also when it throws.
            struct Closer {
                db::Database& database;
                ~Closer() { database.disconnect(); }
            } closer{administrator};
            const Session& session = Session::current();
            return TAttribTableJob::run(administrator, {session.installation.preLoginUser, session.resourcesFolder},
                                        progress);
        };
    }
    if (mainWindow)
        mainWindow->SetStatusPanel3(TAttribTableGenerator::StatusText);
    // Written by the job and read only after waitForFinished, so the two do not meet.
    bool changed = false;
    job::LocalJob generator([&](job::Progress& progress) { changed = work(progress); });
    ui::JobProgressDialog dialog(&generator, TAttribTableGenerator::StatusText, this);
    dialog.setMinimumDuration(300);
    generator.start();
    generator.waitForFinished();
    // The status text is cleared before an error is passed on, otherwise it would stay in the main
    // window.
    if (mainWindow)
        mainWindow->SetStatusPanel3(QString());
    if (generator.status() == job::Job::Status::Failed)
        generator.rethrowError();
    return changed;
}

// ---------------------------------------------------------------- files

void TFAM024A::exportType()
{
    const int type = chosenTypeNumber();
    if (type == 0)
        return;
    postPending();
    const QString departmentCode = Session::current().departmentCode;
    QFileDialog dialog(this, QStringLiteral("Exporter vers..."), QString(), QStringLiteral("Fichier XML (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    dialog.selectFile(TFollowUpTypeFile::proposedName(departmentCode, chosenLabel()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // QSaveFile writes beside the target and replaces it in commit, so a failed export leaves an
    // existing file as it was.
    QSaveFile file(dialog.selectedFiles().constFirst());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    file.write(TFollowUpTypeFile::write(TFollowUpTypeFile::read(*database(), type, departmentCode)));
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    ui::messages().information(QString::fromUtf8("Export terminé"));
}

// Only shows the file; neither the type nor a transaction is touched. The root element is checked
// before the viewer is opened.
void TFAM024A::consultFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QString::fromUtf8("Ouvrir un fichier à consulter"),
                                                      QString(), QStringLiteral("Fichier XML (*.xml)"));
    if (path.isEmpty())
        return;
    const TFollowUpTypeFile::Element root = TFollowUpTypeFile::readFile(path);
    if (!TFollowUpTypeFile::isFollowUpTypeFile(root)) {
        ui::messages().warning(TFollowUpTypeFile::NotATypeFileForViewer);
        return;
    }
    TFAM024K viewer(this);
    viewer.ShowXMLDocument(root, QStringLiteral("24A"));
    viewer.exec();
}

// Fills the chosen type from a file. Pending edits are posted before the importer gets this
// window, and afterImport runs however the importer was closed, as the result of exec is not
// looked at.
void TFAM024A::importFile()
{
    const int type = chosenTypeNumber();
    if (type == 0)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QString::fromUtf8("Ouvrir un fichier à Importer"),
                                                      QString(), QStringLiteral("Fichier XML (*.xml)"));
    if (path.isEmpty())
        return;
    const TFollowUpTypeFile::Element root = TFollowUpTypeFile::readFile(path);
    if (!TFollowUpTypeFile::isFollowUpTypeFile(root)) {
        ui::messages().warning(TFollowUpTypeFile::NotATypeFileForImport);
        return;
    }
    postPending();
    TFAM024L importer(this);
    importer.LoadXMLDocument(root, this);
    importer.exec();
    afterImport(type);
}

// Commits the import together with the edits posted before it, so Annuler no longer undoes them.
// The type is read again, and codes used twice are reported in one list, since itemBeforePost
// skipped them one by one.
void TFAM024A::afterImport(int type)
{
    if (trMod->active())
        trMod->commit();
    openTypes();
    chooseType(type);
    trMod->ensureStarted();
    const QList<Rules::RepeatedCode> repeated = Rules::repeatedCodes(*database(), *trMod, type);
    if (!repeated.isEmpty())
        ui::messages().warning(Rules::repeatedCodesWarning(repeated));
}

void TFAM024A::setTypeCode(const QString& column, const QString& value)
{
    // Copes with three states: without a settings row one is appended, with the defaults of
    // onNewRecord; a row at rest is put in edit; one already in edit is carried on. The post is
    // immediate.
    if (!QOnglets->active())
        QOnglets->open();
    if (QOnglets->isEmpty())
        QOnglets->append();
    else if (!QOnglets->isEditing())
        QOnglets->edit();
    QOnglets->fieldByName(column)->setValue(value);
    QOnglets->post();
}

int TFAM024A::appendItem(const QList<QPair<QString, QString>>& columns)
{
    // Imported items are written as they come, without the window's
    // per-post guards: they are new, so they have no column yet.
    db::Query* items = QAttribut;
    if (!items->active())
        items->open();
    items->append();
    // Columns the table does not have are skipped, and an empty text becomes null, which
    // itemBeforePost then replaces by a default for the order and the visibility.
    for (const auto& [name, value] : columns)
        if (db::Field* field = items->findField(name))
            value.isEmpty() ? field->clear() : field->setValue(value);
    // Set after the loop, so a type number that comes with the columns cannot win over the chosen
    // type.
    items->fieldByName(QStringLiteral("ACTIVITE_MOD_DON"))->setValue(chosenTypeNumber());
    // Repeated codes are listed once the import is over, not item by item.
    m_importing = true;
    // The flag has to fall on a failure too; left set, it would silence the warning of repeated
    // codes for later edits by hand.
    try {
        items->post();
    } catch (...) {
        m_importing = false;
        throw;
    }
    m_importing = false;
    // Known only after the post, which draws it; appendChoice needs such a number as its item.
    return items->fieldByName(kItemNumber)->asInteger();
}

// Writes straight to the table, past the choices set and its handler: order 3 is stored as 3,
// while an empty one stays null and does not become 0. It runs in trMod, where an item just
// appended is visible before the commit. The captions catch up when openTypes has the owners read
// again.
void TFAM024A::appendChoice(int item, const QString& label, const QString& order)
{
    trMod->ensureStarted();
    db::Statement insert(database(), trMod);
    insert.prepare(QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH, ORDER_MOD_DON_CH) "
                                  "values (:ITEM, :LABEL, :ORDER_CH)"));
    insert.setParam(QStringLiteral("ITEM"), item);
    insert.setParam(QStringLiteral("LABEL"), label);
    insert.setParam(QStringLiteral("ORDER_CH"), order.isEmpty() ? QVariant() : QVariant(order.toInt()));
    insert.execute();
}
