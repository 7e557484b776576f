/*
 * Lets the user see and change the members linked to the card's company or group. The constructor
 * builds the queries before the grids, because each grid is bound to a data source as it is made;
 * applyKind then chooses the visible parts and openMembers reads the rows for the card's number
 * and sequence. A drop goes from eventFilter to one of the two drop methods, then to linkMember,
 * which fills a row and posts it. The beforePost hooks add the owner's keys just before the row is
 * written. Both member queries share the card's transaction, while copies of members are made and
 * committed in trHisto.
 */
#include "modules/contacts/UFrmLiens.h"

#include "modules/contacts/UAM009C.h"
#include "modules/contacts/UFrmLiaIndiv.h"
#include "modules/contacts/UPersonDrag.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("mNom");
const QString kFunction = QStringLiteral("REF_FONCTION");
const QString kKind = QStringLiteral("EST_SOC_LIA");

// The title is decoded as UTF-8 and may hold accents such as "N°"; the field name is decoded as
// Latin-1 and must match a field of the query.
struct LinkColumn {
    const char* field;
    const char* title;
    int width;
};

// The order counts: buildGrids puts the ellipsis button on column 1 and openMembers puts the role
// list on column 3. A column inserted before them shifts both.
constexpr LinkColumn kCompanyColumns[] = {
    {"EST_SOC_LIA", " ", 24}, {"NUM_INDIV_LIA", "N°", 60}, {"mNom", "Nom", 200}, {"LIBELLE_LIA", "Rôle", 140}};
// Here the function is a lookup field and the observation a plain column, so no column is
// addressed by its position.
constexpr LinkColumn kGroupColumns[] = {{"EST_SOC_LIA", " ", 24},
                                        {"NUM_INDIV_LIA", "N°", 60},
                                        {"mNom", "Nom", 200},
                                        {"REF_FONCTION", "Fonction", 140},
                                        {"OBS_FONCTION_LIA", "Observation", 200}};

// The menu image of a member's kind; a group is a member of groups only.
int kindImage(int kind, bool groupGrid)
{
    // The result -1 means that no image is drawn. Kind 2 gives 145 in the group grid but -1 in the
    // company grid, whose drop method turns groups away.
    switch (kind) {
    case 0: return 3;
    case 1: return 7;
    case 2: return groupGrid ? 145 : -1;
    default: return -1;
    }
}

// Serves both the calculated "mNom" column and the title handed to an opened member card, so the
// two read the same.
QString fullName(const db::DataSet& links)
{
    return links.fieldByName(QStringLiteral("NOM_INDIV"))->asString() + u' '
        + links.fieldByName(QStringLiteral("PNOM_INDIV"))->asString();
}

} // namespace

// buildData must run first: makeGrid hands DSIndivSoc or DSIndivGrp to the grid, and those
// pointers are set there.
TFrmLiens::TFrmLiens(TFAM009C& card) : QFrame(&card), m_card(card)
{
    setObjectName(QStringLiteral("FrmLiens"));
    buildData();
    buildGrids();
}

TFrmLiens::~TFrmLiens() = default;

void TFrmLiens::buildData()
{
    db::Database* database = m_card.detail().database();
    // The queries take the card's own transaction, not a new one. Their writes are therefore
    // committed or rolled back together with the rest of the card.
    db::Transaction* transaction = &m_card.transaction();
    auto query = [&](const char* name, const QStringList& sql) {
        auto* made = new db::Query(database, transaction, this);
        made->setObjectName(QLatin1String(name));
        made->setSql(sql);
        return made;
    };
    QLsttypLiaSoc =
        query("QLsttypLiaSoc",
              {QStringLiteral("select NUM_REF_SP,LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
               QStringLiteral("where NUM_CAT_REF_SP= 101"), QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    QRefFonction =
        query("QRefFonction",
              {QStringLiteral("select NUM_REF_SP,LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
               QStringLiteral("where NUM_CAT_REF_SP= 203"), QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    // Rows are read from a view, which supplies names and kind besides the link itself; writes go
    // to LIA_INDIV_SOC through upIndivSoc. openMembers fills the two parameters.
    QIndivSoc = query("QIndivSoc",
                      {QStringLiteral("select *"), QStringLiteral("from V_LIA_INDIV_SOC"),
                       QStringLiteral("where NUM_SOC_LIA=:NUM_INDIV"), QStringLiteral("and SEQ_SOC_LIA=:SEQ_INDIV"),
                       QStringLiteral("order by nom_indiv,pnom_indiv")});
    QIndivGrp = query("QIndivGrp",
                      {QStringLiteral("select *"), QStringLiteral("from V_LIA_INDIV_GRP"),
                       QStringLiteral("where NUM_GRP_LIA=:NUM_INDIV"), QStringLiteral("and SEQ_GRP_LIA=:SEQ_INDIV"),
                       QStringLiteral("order by NOM_INDIV,PNOM_INDIV")});

    // The OLD_ parameters carry the values as read, so a row is still found after one of its key
    // columns was edited. TYP_LIA belongs to the key: a member may be linked twice to one company
    // under two roles, and deleting one link leaves the other.
    const QString socKey = QStringLiteral(
        " where NUM_INDIV_LIA = :OLD_NUM_INDIV_LIA and NUM_SOC_LIA = :OLD_NUM_SOC_LIA "
        "and SEQ_INDIV_LIA = :OLD_SEQ_INDIV_LIA and SEQ_SOC_LIA = :OLD_SEQ_SOC_LIA and TYP_LIA = :OLD_TYP_LIA");
    upIndivSoc = new db::UpdateSQL(this);
    upIndivSoc->setObjectName(QStringLiteral("upIndivSoc"));
    upIndivSoc->setInsertSQL(QStringLiteral(
        "insert into LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, SEQ_INDIV_LIA, SEQ_SOC_LIA, TYP_LIA, PARTSOC_LIA) "
        "values (:NUM_INDIV_LIA, :NUM_SOC_LIA, :SEQ_INDIV_LIA, :SEQ_SOC_LIA, :TYP_LIA, :PARTSOC_LIA)"));
    // The key columns are written too, since a new role changes TYP_LIA, which is itself part of
    // the key.
    upIndivSoc->setModifySQL(
        QStringLiteral("update LIA_INDIV_SOC set NUM_INDIV_LIA = :NUM_INDIV_LIA, "
                       "NUM_SOC_LIA = :NUM_SOC_LIA, SEQ_INDIV_LIA = :SEQ_INDIV_LIA, "
                       "SEQ_SOC_LIA = :SEQ_SOC_LIA, TYP_LIA = :TYP_LIA, PARTSOC_LIA = :PARTSOC_LIA")
        + socKey);
    upIndivSoc->setDeleteSQL(QStringLiteral("delete from LIA_INDIV_SOC") + socKey);
    // Reads the row back by its new values, without OLD_, and from the view: the table's columns
    // written above include neither the names nor the kind that the grid shows.
    upIndivSoc->setRefreshSQL(QStringLiteral(
        "select * from V_LIA_INDIV_SOC where NUM_INDIV_LIA = :NUM_INDIV_LIA and NUM_SOC_LIA = :NUM_SOC_LIA "
        "and SEQ_INDIV_LIA = :SEQ_INDIV_LIA and SEQ_SOC_LIA = :SEQ_SOC_LIA and TYP_LIA = :TYP_LIA"));

    // Unlike the company key this one has no function in it. Changing a member's function updates
    // the same row, and the key tells one link per member and group.
    const QString grpKey =
        QStringLiteral(" where NUM_GRP_LIA = :OLD_NUM_GRP_LIA and NUM_INDIV_LIA = :OLD_NUM_INDIV_LIA "
                       "and SEQ_GRP_LIA = :OLD_SEQ_GRP_LIA and SEQ_INDIV_LIA = :OLD_SEQ_INDIV_LIA");
    upIndivGrp = new db::UpdateSQL(this);
    upIndivGrp->setObjectName(QStringLiteral("upIndivGrp"));
    upIndivGrp->setInsertSQL(QStringLiteral(
        "insert into LIA_INDIV_GROUP (NUM_FONCTION_LIA, NUM_GRP_LIA, NUM_INDIV_LIA, OBS_FONCTION_LIA, SEQ_GRP_LIA, "
        "SEQ_INDIV_LIA) values (:NUM_FONCTION_LIA, :NUM_GRP_LIA, :NUM_INDIV_LIA, :OBS_FONCTION_LIA, :SEQ_GRP_LIA, "
        ":SEQ_INDIV_LIA)"));
    upIndivGrp->setModifySQL(
        QStringLiteral("update LIA_INDIV_GROUP set NUM_FONCTION_LIA = :NUM_FONCTION_LIA, NUM_GRP_LIA = :NUM_GRP_LIA, "
                       "NUM_INDIV_LIA = :NUM_INDIV_LIA, OBS_FONCTION_LIA = :OBS_FONCTION_LIA, "
                       "SEQ_GRP_LIA = :SEQ_GRP_LIA, SEQ_INDIV_LIA = :SEQ_INDIV_LIA")
        + grpKey);
    upIndivGrp->setDeleteSQL(QStringLiteral("delete from LIA_INDIV_GROUP") + grpKey);
    // A dropped member shows its kind and names at once, as in the company grid.
    upIndivGrp->setRefreshSQL(QStringLiteral(
        "select * from V_LIA_INDIV_GRP where NUM_GRP_LIA = :NUM_GRP_LIA and NUM_INDIV_LIA = :NUM_INDIV_LIA "
        "and SEQ_GRP_LIA = :SEQ_GRP_LIA and SEQ_INDIV_LIA = :SEQ_INDIV_LIA"));

    // Both queries get the same setup; what differs between them follows after the loop.
    for (auto [links, update] : {std::pair{QIndivSoc, upIndivSoc}, std::pair{QIndivGrp, upIndivGrp}}) {
        links->setCachedUpdates(true);
        links->setUpdateObject(update);
        links->addField(kName, db::FieldType::String, 81, db::FieldKind::Calculated);
        // The name is worked out for each row from the two name fields, so linkMember sets
        // NOM_INDIV and never writes "mNom" itself.
        links->events.onCalcFields = [](db::DataSet& rows) { rows.fieldByName(kName)->setValue(fullName(rows)); };
        // Applied at once: the card's save makes them permanent, "Fermer" undoes them.
        links->setApplyEachChange(true);
    }
    // The function's label is found in QRefFonction by matching NUM_FONCTION_LIA with NUM_REF_SP.
    // That list has to be open before the group's members are shown, which openMembers sees to.
    QIndivGrp->addField(kFunction, db::FieldType::String, 50, db::FieldKind::Lookup)
        ->setLookup(QRefFonction, QStringLiteral("NUM_FONCTION_LIA"), QStringLiteral("NUM_REF_SP"),
                    QStringLiteral("LIBELLE_REF_SP"));
    // The hooks run on each post, whether the row came from a drop or was typed, so the owner's
    // keys need not be filled by either path.
    QIndivSoc->events.beforePost = [this](db::DataSet& links) { completeCompanyLink(links); };
    QIndivGrp->events.beforePost = [this](db::DataSet& links) { completeGroupLink(links); };
    DSIndivSoc = new db::DataSource(QIndivSoc, this);
    DSIndivSoc->setObjectName(QStringLiteral("DSIndivSoc"));
    DSIndivGrp = new db::DataSource(QIndivGrp, this);
    DSIndivGrp->setObjectName(QStringLiteral("DSIndivGrp"));
}

TBMDBGrid* TFrmLiens::makeGrid(const char* name, bool group)
{
    auto* grid = new TBMDBGrid(this);
    grid->setObjectName(QLatin1String(name));
    const auto add = [grid](const LinkColumn& column) {
        TDBGColumn* added = grid->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
        // The kind comes from the view and the name is calculated, so neither can be typed. The
        // number, the role or function and the observation stay editable.
        added->SetReadOnly(QLatin1String(column.field) == kKind || QLatin1String(column.field) == kName);
        return added;
    };
    if (group)
        for (const LinkColumn& column : kGroupColumns)
            add(column);
    else
        for (const LinkColumn& column : kCompanyColumns)
            add(column);
    // Draws the kind as a picture instead of its number. The cell is filled first, so that nothing
    // painted there before shows around the icon; an unknown kind leaves a blank cell.
    grid->OnDrawColumnCell = [group](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                     TCustomMDBGrid::DrawState) {
        if (column->FieldName() != kKind || !column->Field())
            return;
        canvas.fillRect(rect, column->Color());
        const int image = kindImage(column->Field()->asInteger(), group);
        if (image >= 0)
            ui::MenuImages::instance().icon(image).paint(&canvas, rect, Qt::AlignCenter);
    };
    grid->SetDataSource(group ? DSIndivGrp : DSIndivSoc);
    // In a Qt scroll area the viewport is the widget that receives the drag events over the rows.
    // Drops are enabled and filtered on both it and the grid, and eventFilter treats the two
    // alike.
    grid->setAcceptDrops(true);
    grid->viewport()->setAcceptDrops(true);
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this);
    return grid;
}

void TFrmLiens::buildGrids()
{
    auto button = [this](const char* name, const QString& text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    // This panel holds the link tree and the company grid, so applyKind can hide both at once for
    // a group.
    panLien = new QWidget(this);
    panLien->setObjectName(QStringLiteral("panLien"));
    FrmLiaIndiv = new TFrmLiaIndiv(panLien, m_card.detail().database());
    GridSoc = makeGrid("GridSoc", false);
    // Column 1 is the member's number; its ellipsis button does the same as "Détails".
    GridSoc->Columns()[1]->setButtonStyle(cbsEllipsis);
    GridSoc->OnEditButtonClick = [this](TCustomMDBGrid*) { btDetIndivClick(); };
    GridGrp = makeGrid("GridGrp", true);
    GridGrp->OnDblClick = [this](TCustomMDBGrid*) { btDetGrpClick(); };
    btDetIndiv = button("btDetIndiv", QStringLiteral("Détails"));
    btAddIndiv = button("btAddIndiv", QStringLiteral("Ajouter"));
    btDelIndiv = button("btDelIndiv", QStringLiteral("Supprimer"));
    btDetGrp = button("btDetGrp", QStringLiteral("Détails"));
    btAddGrp = button("btAddGrp", QStringLiteral("Ajouter"));
    btDelGrp = button("btDelGrp", QStringLiteral("Supprimer"));
    connect(btDetIndiv, &QPushButton::clicked, this, &TFrmLiens::btDetIndivClick);
    connect(btDetGrp, &QPushButton::clicked, this, &TFrmLiens::btDetGrpClick);
    for (QPushButton* add : {btAddIndiv, btAddGrp})
        connect(add, &QPushButton::clicked, this, &TFrmLiens::btAddClick);
    // One slot serves both delete buttons; btDelClick finds the right query from m_kind, not from
    // the sender.
    for (QPushButton* del : {btDelIndiv, btDelGrp})
        connect(del, &QPushButton::clicked, this, &TFrmLiens::btDelClick);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* shown : {btDetIndiv, btAddIndiv, btDelIndiv, btDetGrp, btAddGrp, btDelGrp})
        buttons->addWidget(shown);
    buttons->addStretch();
    // makeGrid gave GridSoc this frame as parent; adding it to this layout moves it into panLien.
    // The stretches 1 and 2 give the tree a third of the width, or all of it while the grid is
    // hidden.
    auto* companyPanel = new QHBoxLayout(panLien);
    companyPanel->setContentsMargins(0, 0, 0, 0);
    companyPanel->addWidget(FrmLiaIndiv, 1);
    companyPanel->addWidget(GridSoc, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panLien, 1);
    layout->addWidget(GridGrp, 1);
    layout->addLayout(buttons);
}

// Kind 0 shows the tree alone without buttons, kind 1 the tree with the company grid and its three
// buttons, and kind 2 only the group grid with its own three.
void TFrmLiens::applyKind(int mKind)
{
    m_kind = mKind;
    const bool company = mKind == 1;
    const bool group = mKind == 2;
    panLien->setVisible(!group);
    GridSoc->setVisible(company);
    GridGrp->setVisible(group);
    for (QPushButton* button : {btDetIndiv, btAddIndiv, btDelIndiv})
        button->setVisible(company);
    for (QPushButton* button : {btDetGrp, btAddGrp, btDelGrp})
        button->setVisible(group);
}

// No node is passed on, so the whole tree is built again from this contact.
void TFrmLiens::GetTreeIndiv(int mNumIndiv, int mSeqIndiv)
{
    FrmLiaIndiv->GetTreeIndiv(mNumIndiv, mSeqIndiv);
}

// Kind 1 opens the company's members; every other value opens the group's. The reference list is
// read again before the members, so new roles or functions are offered each time.
void TFrmLiens::openMembers(int mKind)
{
    m_kind = mKind;
    db::Query& links = mKind == 1 ? *QIndivSoc : *QIndivGrp;
    if (mKind == 1) {
        QLsttypLiaSoc->close();
        QLsttypLiaSoc->open();
        QStringList roles;
        for (QLsttypLiaSoc->first(); !QLsttypLiaSoc->eof(); QLsttypLiaSoc->next())
            roles << QLsttypLiaSoc->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString();
        // The list offers labels only. completeCompanyLink turns the chosen label back into the
        // number stored in TYP_LIA.
        GridSoc->Columns()[3]->setPickList(&roles);
    } else {
        QRefFonction->close();
        QRefFonction->open();
    }
    // Reading the members again must not throw away the row being edited.
    if (links.active() && links.isEditing())
        links.post();
    // The query is closed before its parameters change and then opened again, so the rows belong
    // to the card's present number and sequence.
    links.close();
    links.setParam(QStringLiteral("NUM_INDIV"), m_card.numIndiv());
    links.setParam(QStringLiteral("SEQ_INDIV"), m_card.seqIndiv());
    links.open();
}

void TFrmLiens::postAndApply()
{
    // A query that was not opened is skipped, so the card can call this for any kind. The row
    // being edited is posted first, because its values are not among the changes to apply until
    // then.
    for (db::Query* links : {QIndivSoc, QIndivGrp}) {
        if (!links->active())
            continue;
        if (links->isEditing())
            links->post();
        links->applyUpdates();
    }
}

// Closes each way in: the queries, the grids, the add and delete buttons, and drops through
// m_locked. The "Détails" buttons keep working, so members can still be looked at. Nothing in this
// class unlocks the links again.
void TFrmLiens::lockLinks()
{
    m_locked = true;
    for (db::Query* links : {QIndivSoc, QIndivGrp})
        links->setReadOnly(true);
    for (TBMDBGrid* grid : {GridSoc, GridGrp})
        grid->SetReadOnly(true);
    for (QPushButton* button : {btAddIndiv, btDelIndiv, btAddGrp, btDelGrp})
        button->setEnabled(false);
}

db::Query& TFrmLiens::kindLinks() const
{
    // Kind 0 falls to the company query too, but its delete button is hidden then.
    return m_kind == 2 ? *QIndivGrp : *QIndivSoc;
}

void TFrmLiens::linkMember(db::Query& links, const TDraggedPerson& person)
{
    // An existing row being edited is finished first; a refusal stops the drop.
    if (links.state() == db::DataSetState::Edit)
        links.post();
    // A new row already begun is filled instead of adding another. With three persons dropped
    // while an empty new row is open, the first takes that row, its post ends the insert, and the
    // other two are appended.
    if (links.state() != db::DataSetState::Insert)
        links.append();
    links.fieldByName(QStringLiteral("NUM_INDIV_LIA"))->setValue(person.NUM_ADR);
    // This sequence is provisional: the beforePost hook replaces it with the card's own sequence.
    links.fieldByName(QStringLiteral("SEQ_INDIV_LIA"))->setValue(person.SEQ_ADR);
    // "Nom" follows from the name: a calculated field.
    links.fieldByName(QStringLiteral("NOM_INDIV"))->setValue(person.NOM_ADR);
    // The post runs the beforePost hook, which fills the owner's side and, for a company, the
    // role.
    links.post();
}

// Each person is checked as its turn comes. For a selection of one contact, the company itself and
// another contact, the first is linked, then the warning ends the drop. A group is only skipped,
// and the persons after it are still linked.
void TFrmLiens::GridSocDragDrop(const TPersonDrag& drag)
{
    const int company = m_card.numIndiv();
    for (const TDraggedPerson& person : drag.selected) {
        if (person.NUM_ADR == company) {
            ui::messages().warning(SelfCompanyWarning);
            return;
        }
        if (person.SOCIETE_ADR == 2) {
            ui::messages().warning(GroupInCompanyWarning);
            continue;
        }
        linkMember(*QIndivSoc, person);
    }
}

void TFrmLiens::GridGrpDragDrop(const TPersonDrag& drag)
{
    const int group = m_card.numIndiv();
    // The whole selection and the current row are checked before anything is linked, so one match
    // with the group refuses the entire drop. Other groups are accepted, since a group may be a
    // member of a group.
    bool itself = drag.current.NUM_ADR == group;
    for (const TDraggedPerson& person : drag.selected)
        itself = itself || person.NUM_ADR == group;
    if (itself) {
        ui::messages().warning(SelfGroupWarning);
        return;
    }
    for (const TDraggedPerson& person : drag.selected)
        linkMember(*QIndivGrp, person);
}

// Makes sure that the member has a copy under the card's sequence. For a card at sequence 3 and
// member 120, it looks for 120/3 in GEN_INDIV and, when the count is 0, has the procedure create
// it. A sequence of 0 or less needs no copy.
void TFrmLiens::freezeMember(db::DataSet& links)
{
    const int sequence = m_card.seqIndiv();
    if (sequence <= 0)
        return;
    // The number must already be in the row, which holds for drops because linkMember sets it
    // before posting.
    const QVariant member = links.fieldByName(QStringLiteral("NUM_INDIV_LIA"))->value();
    db::Transaction& history = *m_card.trHisto;
    db::Statement existing(history.database(), &history);
    existing.prepare(QStringLiteral("select count(*) from GEN_INDIV where NUM_INDIV = :PNUM_INDIV "
                                    "and SEQ_INDIV = :PNUM_HISTO"));
    existing.setParam(QStringLiteral("PNUM_INDIV"), member);
    existing.setParam(QStringLiteral("PNUM_HISTO"), sequence);
    existing.execute();
    // A count gives one row even when nothing matches, so the result of the fetch needs no test.
    existing.fetch();
    // A member linked twice in one copy (two roles) has its copy already.
    if (existing.value(0).toInt() == 0) {
        db::Statement copy(history.database(), &history);
        copy.prepare(QStringLiteral("execute procedure P_GEN_HISTO_INDIV(:PNUM_INDIV, :PNUM_HISTO)"));
        copy.setParam(QStringLiteral("PNUM_INDIV"), member);
        copy.setParam(QStringLiteral("PNUM_HISTO"), sequence);
        copy.execute();
    }
    // The link references the copy from the card's transaction: the copy must be committed to be seen.
    history.commit();
}

void TFrmLiens::completeCompanyLink(db::DataSet& links)
{
    // The copy comes first, because the link about to be written refers to it.
    freezeMember(links);
    links.fieldByName(QStringLiteral("NUM_SOC_LIA"))->setValue(m_card.numIndiv());
    links.fieldByName(QStringLiteral("SEQ_SOC_LIA"))->setValue(m_card.seqIndiv());
    // Both ends of the link take the card's sequence, so a live company is linked to live members
    // and a copy to copies.
    links.fieldByName(QStringLiteral("SEQ_INDIV_LIA"))->setValue(m_card.seqIndiv());
    if (!QLsttypLiaSoc->active())
        QLsttypLiaSoc->open();
    db::Field* role = links.fieldByName(QStringLiteral("LIBELLE_LIA"));
    // The row carries the role as text, while the table stores its number. A label found in the
    // list gives TYP_LIA.
    if (QLsttypLiaSoc->locate(QStringLiteral("LIBELLE_REF_SP"), role->value())) {
        links.fieldByName(QStringLiteral("TYP_LIA"))
            ->setValue(QLsttypLiaSoc->fieldByName(QStringLiteral("NUM_REF_SP"))->value());
    } else {
        // A dropped member has no role yet, so the first one in ORDER_REF_SP order is taken. The
        // label is set along with the number, so the grid and the stored link agree.
        QLsttypLiaSoc->first();
        links.fieldByName(QStringLiteral("TYP_LIA"))
            ->setValue(QLsttypLiaSoc->fieldByName(QStringLiteral("NUM_REF_SP"))->value());
        role->setValue(QLsttypLiaSoc->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->value());
    }
}

// No default is filled in for the function: NUM_FONCTION_LIA stays as the user left it.
void TFrmLiens::completeGroupLink(db::DataSet& links)
{
    freezeMember(links);
    links.fieldByName(QStringLiteral("NUM_GRP_LIA"))->setValue(m_card.numIndiv());
    links.fieldByName(QStringLiteral("SEQ_GRP_LIA"))->setValue(m_card.seqIndiv());
    links.fieldByName(QStringLiteral("SEQ_INDIV_LIA"))->setValue(m_card.seqIndiv());
}

void TFrmLiens::openMember(db::Query& links)
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    if (!main || !links.active() || links.isEmpty())
        return;
    // The member's own sequence is passed along, so from a frozen card the frozen copy of the
    // member opens and not its live card.
    main->CreateUAM009C(links.fieldByName(QStringLiteral("NUM_INDIV_LIA"))->asInteger(),
                        links.fieldByName(kKind)->asInteger(), nullptr, fullName(links),
                        links.fieldByName(QStringLiteral("SEQ_INDIV_LIA"))->asInteger());
}

void TFrmLiens::btDetIndivClick()
{
    openMember(*QIndivSoc);
}

void TFrmLiens::btDetGrpClick()
{
    openMember(*QIndivGrp);
}

void TFrmLiens::btAddClick()
{
    // Adding is done by dragging or by typing a number, so the button just explains this.
    ui::messages().information(AddHint);
}

void TFrmLiens::btDelClick()
{
    // The query follows the kind shown; an unopened or empty one has no row to delete, and the
    // question is then not asked.
    db::Query& links = kindLinks();
    if (!links.active() || links.isEmpty())
        return;
    if (ui::messages().confirm(QStringLiteral("Supprimer l'enregistrement ?")))
        links.remove();
}

bool TFrmLiens::eventFilter(QObject* watched, QEvent* event)
{
    const bool company = watched == GridSoc || watched == GridSoc->viewport();
    const bool group = watched == GridGrp || watched == GridGrp->viewport();
    if (!company && !group)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag-enter and drag-move events derive from QDropEvent, so this one cast fits both
        // cases.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!m_locked && TPersonDrag::fromSearchGrid(drag))
            drag->acceptProposedAction();
        else
            drag->ignore();
        // The event ends here even when it is refused, so the grid's own drag handling cannot
        // accept it after all.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Locking is tested again at the drop itself, and a refused drop is swallowed without any
        // change.
        if (m_locked || !TPersonDrag::fromSearchGrid(drop))
            return true;
        drop->acceptProposedAction();
        const TPersonDrag persons = TPersonDrag::fromMimeData(drop->mimeData());
        if (company)
            GridSocDragDrop(persons);
        else
            GridGrpDragDrop(persons);
        return true;
    }
    default: return QFrame::eventFilter(watched, event);
    }
}
