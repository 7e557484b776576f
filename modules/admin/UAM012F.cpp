/*
 * Edits one user group: its name and notes, its members, its permissions and its favourites. The
 * group record in QDetail drives the rest: the member, available-user, permission and favourite
 * queries take their :NUM_GRP from it through dsDetail, and share trDetail. Handlers set on the
 * datasets in buildData carry the rules, so a change made by a button, a drop or typing in a grid
 * follows the same path. Adding or removing a member reopens the list of available users, which
 * keeps the two member grids complementary. SetData loads the record first, then locks the
 * permissions when the group is number 1.
 */
#include "modules/admin/UAM012F.h"

#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "grid/RecordmarkList.h"
#include "platform/db/database_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_memo.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <stdexcept>

namespace {

// Drags between the two member grids carry no data: the source grid is the message.
const QString kMemberDragType = QStringLiteral("application/x-tamro-group-member");

// The three columns that can be switched, by a title click or by copying another group's rights.
// They are drawn as images, like ACTIVE_MOD, which cannot be changed here.
const QStringList PermissionFlags = {QStringLiteral("VOIR_GROUP_DR"), QStringLiteral("MODIF_GROUP_DR"),
                                     QStringLiteral("SUPP_GROUP_DR")};

TBMDBGrid* makeGrid(TFAM012F* form, QWidget* parent, const QString& name, db::DataSource* source,
                    std::initializer_list<std::pair<const char*, const char*>> columns)
{
    auto* grid = form->own(new TBMDBGrid(parent));
    grid->setObjectName(name);
    for (const auto& [field, title] : columns) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    TDBGridOptions options = grid->Options();
    options += dgAutoFitColumns;
    grid->SetOptions(options);
    grid->SetDataSource(source);
    return grid;
}

QWidget* addPage(QTabWidget* pages, const QString& name, const QString& title, int image)
{
    auto* page = new QWidget(pages);
    page->setObjectName(name);
    pages->addTab(page, ui::MenuImages::instance().icon(image), title);
    return page;
}

} // namespace

TFAM012F::TFAM012F(QWidget* parent) : TFMainDetData(parent)
{
    // Comes before the pages, because the grids and edits built there are bound to the data
    // sources made here.
    buildData();
    pgGroup = own(new QTabWidget(panForm));
    pgGroup->setObjectName(QStringLiteral("pgGroup"));
    pgGroup->setTabPosition(QTabWidget::West);
    tsGroupe = addPage(pgGroup, QStringLiteral("tsGroupe"), QStringLiteral("Groupe"), 7);
    tsMembres = addPage(pgGroup, QStringLiteral("tsMembres"), QStringLiteral("Membres"), 16);
    tsPermissions = addPage(pgGroup, QStringLiteral("tsPermissions"), QStringLiteral("Permissions"), 42);
    tsFavoris = addPage(pgGroup, QStringLiteral("tsFavoris"), QStringLiteral("Favoris"), 119);
    // The favourites are given to groups from the web window; the page stays for later.
    pgGroup->setTabVisible(pgGroup->indexOf(tsFavoris), false);
    buildGroupPage();
    buildMembersPage();
    buildPermissionsPage();
    buildFavouritesPage();
    // A new group is saved when its first page is left, so that the other pages have its number.
    connect(pgGroup, &QTabWidget::currentChanged, this, [this](int page) {
        // Returning to page 0 emits currentChanged again, but that second call stops at the first
        // test, so ChangePage is not asked twice.
        if (page != 0 && !ChangePage())
            pgGroup->setCurrentIndex(0);
    });
    (new QVBoxLayout(panForm))->addWidget(pgGroup);
    resize(720, 480);
}

TFAM012F::~TFAM012F() = default;

void TFAM012F::buildData()
{
    const TFormKit kit(this);
    QDetail->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from GEN_CONS_GROUP"),
                                QStringLiteral("where NUM_GRP=:NUM_GRP")});
    // The number is drawn from INC_NUM_GRP when the record is posted, so a new group has none to
    // give its members or rights until it is saved.
    QDetail->setGenerator(QStringLiteral("NUM_GRP"), QStringLiteral("INC_NUM_GRP"), db::GeneratorMode::OnPost);
    upDetail->setInsertSQL(QStringLiteral("insert into GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP, OBS_GRP) values "
                                          "(:NUM_GRP, :LIBELLE_GRP, :OBS_GRP)"));
    upDetail->setModifySQL(QStringLiteral("update GEN_CONS_GROUP set LIBELLE_GRP = :LIBELLE_GRP, OBS_GRP = :OBS_GRP "
                                          "where NUM_GRP = :OLD_NUM_GRP"));
    upDetail->setDeleteSQL(QStringLiteral("delete from GEN_CONS_GROUP where NUM_GRP = :OLD_NUM_GRP"));

    QAllCons = kit.query(QStringLiteral("QAllCons"), trDetail);
    QAllCons->setSql(QStringList{QStringLiteral("select NUM_CONS, FULL_NOM_CONS, NOM_CONS, PNOM_CONS"),
                                 QStringLiteral("from V_GEN_CONSEILLER"), QStringLiteral("order by NOM_CONS")});
    DSAllCons = kit.dataSource(QStringLiteral("DSAllCons"), QAllCons);

    QAffect = kit.query(QStringLiteral("QAffect"), trDetail);
    QAffect->setSql(QStringList{
        QStringLiteral("select L.NUM_CONS_LIA, L.NUM_GRP_LIA, C.NOM_CONS, C.PNOM_CONS"),
        QStringLiteral("from LIA_CONS_GRP L"), QStringLiteral("join V_GEN_CONSEILLER C on C.NUM_CONS = L.NUM_CONS_LIA"),
        QStringLiteral("where L.NUM_GRP_LIA = :NUM_GRP"), QStringLiteral("order by C.NOM_CONS, C.PNOM_CONS")});
    // Links the query to the group record: :NUM_GRP in its text is the record's column of that
    // name.
    QAffect->setDataSource(dsDetail);
    QAffect->setCachedUpdates(true);
    // MEMBRE is not a column of the query: it finds the QAllCons row whose NUM_CONS equals
    // NUM_CONS_LIA and shows its FULL_NOM_CONS. Choosing a name in the grid thus sets the user
    // number, the only part that UpdAffect stores.
    QAffect->addField(QStringLiteral("MEMBRE"), db::FieldType::String, 81, db::FieldKind::Lookup)
        ->setLookup(QAllCons, QStringLiteral("NUM_CONS_LIA"), QStringLiteral("NUM_CONS"),
                    QStringLiteral("FULL_NOM_CONS"));
    UpdAffect = kit.updateSql(QStringLiteral("UpdAffect"));
    // The link has no number of its own, so a row is found by both its columns. The OLD_ values
    // are needed because an update may change the user, which is part of that key.
    const QString memberKey = QStringLiteral("NUM_CONS_LIA = :OLD_NUM_CONS_LIA and NUM_GRP_LIA = :OLD_NUM_GRP_LIA");
    UpdAffect->setInsertSQL(
        QStringLiteral("insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (:NUM_CONS_LIA, :NUM_GRP_LIA)"));
    UpdAffect->setModifySQL(
        QStringLiteral("update LIA_CONS_GRP set NUM_CONS_LIA = :NUM_CONS_LIA, NUM_GRP_LIA = :NUM_GRP_LIA where ")
        + memberKey);
    UpdAffect->setDeleteSQL(QStringLiteral("delete from LIA_CONS_GRP where ") + memberKey);
    QAffect->setUpdateObject(UpdAffect);
    // Fills in the group on each post, so addMember and typing in the grid need to give only the
    // user.
    QAffect->events.beforePost = [this](db::DataSet& members) {
        members.fieldByName(QStringLiteral("NUM_GRP_LIA"))->setValue(groupNumber());
    };
    // The user just added leaves the available list; the selection stays near where it was.
    QAffect->setApplyEachChange(true);
    // The following user is noted before the reopening, which loses the position. With users 4, 7
    // and 9 listed and 4 just added, the list comes back with 7 and 9, standing on 7.
    QAffect->events.afterPost = [this](db::DataSet&) {
        QVariant next;
        if (QDispo->active() && !QDispo->isEmpty()) {
            QDispo->next();
            next = QDispo->fieldByName(QStringLiteral("NUM_CONS"))->value();
        }
        reopenAvailable(next);
    };
    // The removed user comes back into the available list, but the position stays on the user who
    // was current there.
    QAffect->events.afterDelete = [this](db::DataSet&) {
        const QVariant current = QDispo->active() && !QDispo->isEmpty()
            ? QDispo->fieldByName(QStringLiteral("NUM_CONS"))->value()
            : QVariant();
        reopenAvailable(current);
    };
    DSAffect = kit.dataSource(QStringLiteral("DSAffect"), QAffect);

    QDispo = kit.query(QStringLiteral("QDispo"), trDetail);
    QDispo->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONS_NOT_IN_GROUP"),
                               QStringLiteral("where NUM_GRP_CONS = :NUM_GRP"),
                               QStringLiteral("order by FULL_NOM_CONS")});
    // The view is filtered by NUM_GRP_CONS, so it holds the users still available for each group,
    // not one list common to all groups.
    QDispo->setDataSource(dsDetail);
    QDispo->setReadOnly(true);
    // Gives the multi-selection grid a selected row at each opening. GridDispo is made later, by
    // buildMembersPage, so the query must not be opened before that page exists.
    QDispo->events.afterOpen = [this](db::DataSet&) {
        if (!QDispo->isEmpty())
            GridDispo->SelectedRows().SetCurrentRowSelected(true);
    };
    DSDispo = kit.dataSource(QStringLiteral("DSDispo"), QDispo);

    // Rights without a description are not offered; a right named after a module shows the module's state.
    QDroits = kit.query(QStringLiteral("QDroits"), trDetail);
    // The inner join on REF_DROITS leaves out a right that has no entry there. The left join keeps
    // a right whose ID matches no module, and coalesce then gives it ACTIVE_MOD 1, so it is drawn
    // as active.
    QDroits->setSql(QStringList{
        QStringLiteral("select D.NUM_GROUP_DR, D.ID_GROUP_DR, D.VOIR_GROUP_DR, D.MODIF_GROUP_DR, D.SUPP_GROUP_DR,"),
        QStringLiteral("R.LIBELLE_DR, coalesce(M.ACTIVE_MOD, 1) as ACTIVE_MOD"),
        QStringLiteral("from GEN_CONS_GRP_DROITS D"), QStringLiteral("join REF_DROITS R on R.ID_DR = D.ID_GROUP_DR"),
        QStringLiteral("left join APP_MODULE M on M.ID_MOD = D.ID_GROUP_DR"),
        QStringLiteral("where D.NUM_GROUP_DR = :NUM_GRP"), QStringLiteral("order by D.ID_GROUP_DR")});
    QDroits->setDataSource(dsDetail);
    QDroits->setCachedUpdates(true);
    UpdDroits = kit.updateSql(QStringLiteral("UpdDroits"));
    // Only the three flags are written; the joined description and module state belong to other
    // tables. No insert or delete statement is needed, since the handlers below stop both.
    UpdDroits->setModifySQL(
        QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = :VOIR_GROUP_DR, MODIF_GROUP_DR = "
                       ":MODIF_GROUP_DR, SUPP_GROUP_DR = :SUPP_GROUP_DR where NUM_GROUP_DR = :OLD_NUM_GROUP_DR and "
                       "ID_GROUP_DR = :OLD_ID_GROUP_DR"));
    QDroits->setUpdateObject(UpdDroits);
    // The database gives every group its rows: the page neither adds nor removes any.
    QDroits->events.beforeInsert = [](db::DataSet&) { throw db::Abort(); };
    QDroits->events.beforeDelete = [](db::DataSet&) { throw db::Abort(); };
    // Tests mSupervisors at each edit, not when the handler is set, so it follows the group that
    // SetData last loaded.
    QDroits->events.beforeEdit = [this](db::DataSet&) {
        if (mSupervisors)
            throw db::Abort();
    };
    // Posts are the only changes to apply here. QAffect and QFav, whose rows can also be deleted,
    // use setApplyEachChange instead.
    QDroits->setApplyEachPost(true);
    DSDroits = kit.dataSource(QStringLiteral("DSDroits"), QDroits);

    QWebFav = kit.query(QStringLiteral("QWebFav"), trDetail);
    // The favourites on offer are the REF_WEB_FAV rows with NUM_CONS 1, whichever group is open.
    QWebFav->setSql(QStringList{QStringLiteral("select NUM_FAV, NOM_FAV, ADR_FAV"), QStringLiteral("from REF_WEB_FAV"),
                                QStringLiteral("where NUM_CONS = 1"), QStringLiteral("order by NOM_FAV")});
    QFav = kit.query(QStringLiteral("QFav"), trDetail);
    QFav->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from LIA_FAV_GRP"),
                             QStringLiteral("where NUM_GRP = :NUM_GRP")});
    QFav->setDataSource(dsDetail);
    QFav->setCachedUpdates(true);
    // A link holds only NUM_FAV; the name here and the address below are both looked up in QWebFav
    // by that number.
    QFav->addField(QStringLiteral("NOM_FAV"), db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QWebFav, QStringLiteral("NUM_FAV"), QStringLiteral("NUM_FAV"), QStringLiteral("NOM_FAV"));
    QFav->addField(QStringLiteral("ADR_FAV"), db::FieldType::String, 500, db::FieldKind::Lookup)
        ->setLookup(QWebFav, QStringLiteral("NUM_FAV"), QStringLiteral("NUM_FAV"), QStringLiteral("ADR_FAV"));
    UpdFav = kit.updateSql(QStringLiteral("UpdFav"));
    UpdFav->setInsertSQL(QStringLiteral("insert into LIA_FAV_GRP (NUM_GRP, NUM_FAV) values (:NUM_GRP, :NUM_FAV)"));
    // NUM_FAV is part of the key and also the value being changed, hence the OLD_ value in the
    // condition.
    UpdFav->setModifySQL(QStringLiteral("update LIA_FAV_GRP set NUM_FAV = :NUM_FAV where NUM_GRP = :OLD_NUM_GRP and "
                                        "NUM_FAV = :OLD_NUM_FAV"));
    UpdFav->setDeleteSQL(
        QStringLiteral("delete from LIA_FAV_GRP where NUM_GRP = :OLD_NUM_GRP and NUM_FAV = :OLD_NUM_FAV"));
    QFav->setUpdateObject(UpdFav);
    // As for members, the group number is supplied at post and the grid row needs only the
    // favourite.
    QFav->events.beforePost = [this](db::DataSet& links) {
        links.fieldByName(QStringLiteral("NUM_GRP"))->setValue(groupNumber());
    };
    QFav->setApplyEachChange(true);
    DSFav = kit.dataSource(QStringLiteral("DSFav"), QFav);
}

void TFAM012F::buildGroupPage()
{
    auto* form = new QFormLayout(tsGroupe);
    const std::pair<const char*, const char*> fields[] = {{"NUM_GRP", "N°RUO"}, {"LIBELLE_GRP", "Nom du groupe"}};
    for (const auto& [field, label] : fields) {
        auto* edit = own(new ui::DBEdit(tsGroupe));
        edit->setObjectName(QStringLiteral("ed") + QLatin1String(field));
        edit->setDataSource(dsDetail);
        edit->setDataField(QLatin1String(field));
        // The group number comes from the generator, so only the name can be typed.
        edit->setReadOnly(QLatin1String(field) == QLatin1String("NUM_GRP"));
        form->addRow(QString::fromUtf8(label), edit);
    }
    auto* notes = own(new ui::DBMemo(tsGroupe));
    notes->setObjectName(QStringLiteral("edOBS_GRP"));
    notes->setDataSource(dsDetail);
    notes->setDataField(QStringLiteral("OBS_GRP"));
    form->addRow(QStringLiteral("Observations"), notes);
}

void TFAM012F::buildMembersPage()
{
    auto* note = new QLabel(QStringLiteral("Définissez les membres de ce groupe.\r\nLes permissions du groupe leur "
                                           "seront automatiquement attribuées."),
                            tsMembres);
    auto* splitter = new QSplitter(tsMembres);
    GridAffect =
        makeGrid(this, splitter, QStringLiteral("GridAffect"), DSAffect, {{"MEMBRE", "Agents affectés à ce groupe"}});
    auto* right = new QWidget(splitter);
    GridDispo = makeGrid(this, right, QStringLiteral("GridDispo"), DSDispo,
                         {{"FULL_NOM_CONS", "Agents non affectés à ce groupe"}, {"FONCTION_CONS", "Fonction"}});
    TDBGridOptions options = GridDispo->Options();
    // Whole rows are selected, several at a time, for dropping a set of users at once on the
    // member grid. Keeping the selection visible shows what will be moved when the focus is
    // elsewhere.
    options += dgRowSelect;
    options += dgAlwaysShowSelection;
    options += dgMultiSelect;
    GridDispo->SetOptions(options);
    GridDispo->SetReadOnly(true);
    const TFormKit kit(this);
    btAjouter = kit.button(right, QStringLiteral("btAjouter"), QStringLiteral("Ajouter"), 143);
    btRetirer = kit.button(right, QStringLiteral("btRetirer"), QStringLiteral("Retirer"), 126);
    connect(btAjouter, &QPushButton::clicked, this, [this] { btAjouterClick(); });
    connect(btRetirer, &QPushButton::clicked, this, [this] { btRetirerClick(); });
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btAjouter);
    buttons->addWidget(btRetirer);
    buttons->addStretch(1);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(buttons);
    rightLayout->addWidget(GridDispo, 1);
    // Mouse and drop events of a scrolling view arrive at its viewport, not at the grid itself, so
    // the filter and the drop permission have to be set there.
    for (TBMDBGrid* grid : {GridAffect, GridDispo}) {
        grid->setAcceptDrops(true);
        grid->viewport()->setAcceptDrops(true);
        grid->viewport()->installEventFilter(this);
    }
    auto* layout = new QVBoxLayout(tsMembres);
    layout->addWidget(note);
    layout->addWidget(splitter, 1);
}

void TFAM012F::buildPermissionsPage()
{
    auto* note = new QLabel(QStringLiteral("Définissez ici les droits à attribuer spécifiquement à ce groupe\r\n  - "
                                           "Cliquez sur l'entête de colonne pour commuter l'ensemble des droits\r\n  "
                                           "- Cliquez sur \"Dupliquer..\" pour recopier les droits d'un groupe "
                                           "existant"),
                            tsPermissions);
    // Starts hidden; SetData shows it for the supervisor group.
    lbSupervisor = new QLabel(SupervisorText, tsPermissions);
    lbSupervisor->setObjectName(QStringLiteral("lbSupervisor"));
    lbSupervisor->hide();
    btDupliquer = TFormKit(this).button(tsPermissions, QStringLiteral("btDupliquer"),
                                        QStringLiteral("Dupliquer les droits"), TFormKit::kNoImage);
    btDupliquer->setToolTip(QStringLiteral("Cliquez pour appliquer les même droits qu'un autre groupe"));
    connect(btDupliquer, &QPushButton::clicked, this, [this] { btDupliquerClick(); });
    GridDroits = makeGrid(this, tsPermissions, QStringLiteral("GridDroits"), DSDroits,
                          {{"ID_GROUP_DR", "ID Autorisation"},
                           {"ACTIVE_MOD", "Actif"},
                           {"VOIR_GROUP_DR", "Voir"},
                           {"MODIF_GROUP_DR", "Modifier"},
                           {"SUPP_GROUP_DR", "Supprimer"},
                           {"LIBELLE_DR", "Description"}});
    // One row per permission of the application: the grid adds and removes none.
    GridDroits->setProperty(TRUOForm::RowsFixedProperty, true);
    TDBGGridColumns& columns = GridDroits->Columns();
    // The fitting shares the width in these proportions: the description takes the most.
    const int widths[] = {110, 50, 50, 60, 70, 260};
    // Widths are matched to columns by position, so a column added to the list above needs its
    // width at the same place. They add up to 600, which gives the description 260 / 600, about 43
    // percent.
    for (int i = 0; i < columns.Count(); ++i) {
        columns[i]->SetWidth(widths[i]);
        columns[i]->setReferenceWidth(widths[i]);
    }
    // ID, module state and description are for reading only: UpdDroits would not store a change to
    // them.
    for (int i : {0, 1, 5})
        columns[i]->SetReadOnly(true);
    // The flags are stored as 1 and 0, which the checkboxes have to use as well. Their titles act
    // as buttons that switch the whole column.
    for (int i : {2, 3, 4}) {
        columns[i]->Checkbox()->setValueTrue(1);
        columns[i]->Checkbox()->setValueFalse(0);
        columns[i]->Checkbox()->setActive(true);
        columns[i]->Title()->setTitleButton(true);
    }
    // Each clickable title passes its field name, and toggleColumn checks it against the flags
    // again.
    GridDroits->OnTitleBtnClick = [this](TCustomMDBGrid*, int, TDBGColumn* column) {
        toggleColumn(column->FieldName());
    };
    GridDroits->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                          TCustomMDBGrid::DrawState) { drawPermissionCell(canvas, rect, column); };
    auto* top = new QHBoxLayout;
    top->addWidget(note, 1);
    top->addWidget(btDupliquer);
    auto* layout = new QVBoxLayout(tsPermissions);
    layout->addLayout(top);
    layout->addWidget(lbSupervisor);
    layout->addWidget(GridDroits, 1);
}

void TFAM012F::buildFavouritesPage()
{
    auto* note =
        new QLabel(QStringLiteral("Les favoris sélectionnés seront attribués aux membres du groupe.\r\n"), tsFavoris);
    GridFav =
        makeGrid(this, tsFavoris, QStringLiteral("GridFav"), DSFav, {{"NOM_FAV", "Favoris"}, {"ADR_FAV", "Adresse"}});
    auto* layout = new QVBoxLayout(tsFavoris);
    layout->addWidget(note);
    layout->addWidget(GridFav, 1);
}

void TFAM012F::SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm)
{
    // The base call comes first, since groupNumber below reads the record it loads.
    TFMainDetData::SetData(mMode, mKey, mParentForm);
    mSupervisors = groupNumber() == 1;
    lbSupervisor->setVisible(mSupervisors);
    // The supervisor group is locked at several levels: no update object, a read-only grid, a
    // disabled copy button and the beforeEdit handler. The other branch restores UpdDroits, so
    // that the form can go from group 1 to another group.
    QDroits->setUpdateObject(mSupervisors ? nullptr : UpdDroits);
    GridDroits->SetReadOnly(mSupervisors);
    btDupliquer->setEnabled(!mSupervisors);
    // Last, so that the dependent datasets are refreshed once the lock is settled for this group.
    RefreshAllDataset();
}

int TFAM012F::groupNumber() const
{
    // Gives 0 when the record is closed or has no NUM_GRP field, a value that SetData does not
    // take for the supervisor group.
    db::Field* number = QDetail->active() ? QDetail->findField(QStringLiteral("NUM_GRP")) : nullptr;
    return number ? number->asInteger() : 0;
}

void TFAM012F::drawPermissionCell(QPainter& canvas, const QRect& rect, TDBGColumn* column)
{
    const QString name = column->FieldName();
    // The ID and description columns are left as the grid draws them.
    if (name != QLatin1String("ACTIVE_MOD") && !PermissionFlags.contains(name))
        return;
    canvas.fillRect(rect, column->Color());
    db::Field* field = column->Field();
    // Only the value 1 shows as granted; a missing field or another number shows as refused.
    const int image = field && field->asInteger() == 1 ? kGrantedImage : kRefusedImage;
    // In a cell 50 wide and 20 high the image is 16 wide and starts (50 - 16) / 2 = 17 from the
    // left edge.
    const int side = qMin(16, rect.height());
    ui::MenuImages::instance().icon(image).paint(
        &canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
}

void TFAM012F::toggleColumn(const QString& fieldName)
{
    // Also stops on an empty list, because the new value is taken from the first row.
    if (!PermissionFlags.contains(fieldName) || mSupervisors || !QDroits->active() || QDroits->isEmpty())
        return;
    // Hidden while the loop moves through the rows, so that the grid does not repaint at each
    // step; it is shown again at the end.
    GridDroits->hide();
    QDroits->first();
    // The first row decides for the whole column, which ends up uniform: 0, 1, 1 becomes 1, 1, 1,
    // while 1, 0, 0 becomes 0, 0, 0.
    const int value = QDroits->fieldByName(fieldName)->asInteger() == 0 ? 1 : 0;
    for (QDroits->first(); !QDroits->eof(); QDroits->next()) {
        QDroits->edit();
        QDroits->fieldByName(fieldName)->setValue(value);
        QDroits->post();
    }
    QDroits->first();
    GridDroits->show();
}

void TFAM012F::btDupliquerClick()
{
    if (mSupervisors || !QDroits->active())
        return;
    // A cancelled box gives no answer and a blank one an empty text; both leave the rights as they
    // are.
    const std::optional<QString> answer = ui::messages().input(DuplicateTitle, DuplicatePrompt);
    if (!answer || answer->trimmed().isEmpty())
        return;
    bool whole = false;
    // The whole text must be an integer: "12" passes, "12a" and "3.5" raise the error below before
    // anything is copied.
    const int reference = answer->trimmed().toInt(&whole);
    if (!whole)
        throw std::invalid_argument(
            QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(*answer).toStdString());
    // A separate query reads the other group, so QDroits stays on the group being edited. It uses
    // the same transaction as the form's own datasets.
    db::Query rights(QDetail->database(), trDetail);
    rights.setSql(QStringLiteral("select ID_GROUP_DR, VOIR_GROUP_DR, MODIF_GROUP_DR, SUPP_GROUP_DR from "
                                 "GEN_CONS_GRP_DROITS where NUM_GROUP_DR = :NUM_GROUP_DR"));
    rights.setParam(QStringLiteral("NUM_GROUP_DR"), reference);
    rights.open();
    for (; !rights.eof(); rights.next()) {
        // Rights are matched by ID, not by position. A right this group does not list is skipped,
        // and one the other group lacks keeps its flags here. A number with no rights at all
        // therefore changes nothing.
        if (!QDroits->locate(QStringLiteral("ID_GROUP_DR"), rights.fieldByName(QStringLiteral("ID_GROUP_DR"))->value()))
            continue;
        QDroits->edit();
        for (const QString& flag : PermissionFlags)
            QDroits->fieldByName(flag)->setValue(rights.fieldByName(flag)->value());
        QDroits->post();
    }
    rights.close();
}

void TFAM012F::reopenAvailable(const QVariant& user)
{
    // Closing and opening runs the query again, which is what makes a user appear in or leave the
    // list.
    QDispo->close();
    QDispo->open();
    // A null user means there was no row to return to, and the list stays where opening left it.
    if (!user.isNull())
        QDispo->locate(QStringLiteral("NUM_CONS"), user);
}

void TFAM012F::addMember(int user)
{
    // If the member grid already has a new row under way, that row is used instead of starting a
    // second one.
    if (QAffect->state() != db::DataSetState::Insert)
        QAffect->append();
    QAffect->fieldByName(QStringLiteral("NUM_CONS_LIA"))->setValue(user);
    // The post sets the rest going: beforePost adds the group number and afterPost reopens the
    // available list. Callers must therefore not count on their position in QDispo afterwards.
    QAffect->post();
}

void TFAM012F::btAjouterClick()
{
    if (!QDispo->active() || QDispo->isEmpty() || !QAffect->active())
        return;
    // Adds the current row only, even when several are selected; dropping them on the member grid
    // adds the whole selection.
    addMember(QDispo->fieldByName(QStringLiteral("NUM_CONS"))->asInteger());
}

void TFAM012F::btRetirerClick()
{
    // Removing needs no more than this, as the afterDelete handler brings the available list up to
    // date.
    if (QAffect->active() && !QAffect->isEmpty())
        QAffect->remove();
}

bool TFAM012F::GridAffectDragDrop(QObject* source)
{
    // Returning false tells eventFilter that nothing was done, so the drop is not accepted.
    if (source != GridDispo || !QDispo->active() || QDispo->isEmpty() || !QAffect->active())
        return false;
    // A drag starts on the row under the mouse: a selection that does not hold it is an old one.
    QList<int> users{QDispo->fieldByName(QStringLiteral("NUM_CONS"))->asInteger()};
    TRecordmarkList& selected = GridDispo->SelectedRows();
    // With 4, 7 and 9 selected and the drag started on 7, all three are taken. Started on 12,
    // outside that selection, it adds 12 alone.
    if (selected.CurrentRowSelected()) {
        users.clear();
        // All the numbers are collected before the first is added, because each addMember reopens
        // QDispo and the bookmarks belong to the list as it stands now.
        for (int i = 0; i < selected.Count(); ++i)
            if (QDispo->gotoBookmark(selected.Items(i)))
                users << QDispo->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
    }
    for (int user : users)
        addMember(user);
    return true;
}

bool TFAM012F::GridDispoDragDrop(QObject* source)
{
    // Only a row from the member grid can be dropped here; it is then removed just as the button
    // does it.
    if (source != GridAffect)
        return false;
    btRetirerClick();
    return true;
}

void TFAM012F::startDrag(TBMDBGrid* grid)
{
    // The grid is passed as the drag's source, and eventFilter and the drop methods recognise it
    // by that pointer. The name stored in the data is not read back.
    auto* drag = new QDrag(grid);
    auto* data = new QMimeData;
    data->setData(kMemberDragType, grid->objectName().toUtf8());
    drag->setMimeData(data);
    // Two or more selected rows show the copy cursor and a single one the move cursor; the action
    // is a move in both cases.
    const bool several = grid->SelectedRows().Count() >= 2;
    drag->setDragCursor(QCursor(several ? Qt::DragCopyCursor : Qt::DragMoveCursor).pixmap(), Qt::MoveAction);
    drag->exec(Qt::MoveAction);
}

bool TFAM012F::eventFilter(QObject* watched, QEvent* event)
{
    TBMDBGrid* grid = watched == GridAffect->viewport() ? GridAffect
        : watched == GridDispo->viewport()              ? GridDispo
                                                        : nullptr;
    // Events of other widgets go straight to the base class.
    if (!grid)
        return TFMainDetData::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // The press is only noted, then passed on below, so the grid still makes the clicked row
        // current before a drag can start.
        mPressed = press->button() == Qt::LeftButton;
        mPressPosition = press->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes: with a threshold of 10, a move of 6 across and 4
        // down starts a drag, while 5 and 4 does not.
        if (mPressed
            && (move->position().toPoint() - mPressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before the drag, which runs its own event loop until the drop and may
            // swallow the button release. Left set, it would start another drag at the next mouse
            // move.
            mPressed = false;
            startDrag(grid);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: mPressed = false; break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QObject* source = drag->source();
        // Rows may only cross from one grid to the other: a drop on the grid they came from, or a
        // drag of another type, is refused.
        const bool accepted = drag->mimeData()->hasFormat(kMemberDragType)
            && ((grid == GridAffect && source == GridDispo) || (grid == GridDispo && source == GridAffect));
        accepted ? drag->acceptProposedAction() : drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const bool done = grid == GridAffect ? GridAffectDragDrop(drop->source()) : GridDispoDragDrop(drop->source());
        if (done) {
            drop->acceptProposedAction();
            grid->setFocus();
        }
        // Handled here whether or not something was moved, so the grid never applies a drop
        // behaviour of its own.
        return true;
    }
    default: break;
    }
    return TFMainDetData::eventFilter(watched, event);
}
