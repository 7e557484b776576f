// The element editor's "Invitations" page: the organiser's message, a group
// of colleagues invited at once, and the invitations of the element with
// their answers. The invitation rows are written as soon as they are posted
// or deleted, in the editor's transaction, so OK commits them with the
// element and "&Annuler" undoes them with it.

#include "modules/planning/UAM030B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/planning/UInvitations.h"
#include "modules/planning/UTextLimits.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/db_memo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every invitation of the organiser's element, or, on an invited adviser's
// element, that adviser's own invitation row.
const QStringList kInvitSelect{QStringLiteral("select *"),
                               QStringLiteral("from GEN_PLANNING_INVIT"),
                               QStringLiteral("left join GEN_CONSEILLER"),
                               QStringLiteral("on GEN_PLANNING_INVIT.NUM_CONS_INVIT=GEN_CONSEILLER.NUM_CONS"),
                               QStringLiteral("left join gen_planning "),
                               QStringLiteral("on gen_planning_invit.num_plan_invit=gen_planning.num_invit_plan"),
                               QStringLiteral("and gen_planning_invit.num_cons_invit=gen_planning.num_cons_plan"),
                               QStringLiteral("where NUM_PLAN_INVIT=:NUM_PLAN"),
                               QStringLiteral("or NUM_PLAN=:NUM_PLAN")};

// Used until a title click sets m_invitOrder, and again by invitTitleClick as the ascending order
// of the name column. It is appended after kInvitSelect, which ends in its where clause.
const QString kDefaultOrder = QStringLiteral("order by NOM_CONS,PNOM_CONS");

} // namespace

// Creates the page's queries in trPlanner without opening them; enterInvitations opens them on a
// visit. QRefConsInvit has to be created before QInvit, whose lookup field points at it.
void TFAM030B::buildInvitationData()
{
    const TFormKit kit(this);
    QRefConsInvit = kit.query(QStringLiteral("QRefConsInvit"), trPlanner);
    QRefConsInvit->setSql({QStringLiteral("select * from V_GEN_CONSEILLER"), QStringLiteral("where VISU_PLAN_CONS=1"),
                           QStringLiteral("and NUM_CONS<>:PNUM_CONS"), QStringLiteral("order by NOM_CONS,PNOM_CONS")});
    QRefConsInvit->setReadOnly(true);
    DSRefConsInvit = kit.dataSource(QStringLiteral("DSRefConsInvit"), QRefConsInvit);

    QGroup = kit.query(QStringLiteral("QGroup"), trPlanner);
    QGroup->setSql(
        {QStringLiteral("select *"), QStringLiteral("from GEN_CONS_GROUP"), QStringLiteral("order by LIBELLE_GRP")});
    QGroup->setReadOnly(true);

    QInvit = kit.query(QStringLiteral("QInvit"), trPlanner);
    QInvit->setSql(kInvitSelect + QStringList{kDefaultOrder});
    // An invitation has no number of its own: the element and the adviser together identify it.
    // The update and delete statements of upInvit find the row by the old values of the same pair.
    QInvit->setKeyFields(QStringLiteral("NUM_PLAN_INVIT;NUM_CONS_INVIT"));
    QInvit->addField(QStringLiteral("calc_STATUT_INVIT"), db::FieldType::String, 20, db::FieldKind::Calculated);
    QInvit->events.onCalcFields = [](db::DataSet& invitations) {
        invitations.fieldByName(QStringLiteral("calc_STATUT_INVIT"))
            ->setValue(invitations::statusText(invitations.fieldByName(QStringLiteral("ACCEPT_INVIT"))->value()));
    };
    QInvit->addField(QStringLiteral("LIB_CONS_INVIT"), db::FieldType::String, 81, db::FieldKind::Lookup)
        ->setLookup(QRefConsInvit, QStringLiteral("NUM_CONS_INVIT"), QStringLiteral("NUM_CONS"),
                    QStringLiteral("FULL_NOM_CONS"));
    // The select joins three tables, so the write statements are spelled out and touch
    // GEN_PLANNING_INVIT alone. REPONSE_INVIT is in none of them: a value typed there would not be
    // stored, and openInvitations makes that field read-only.
    upInvit = kit.updateSql(QStringLiteral("upInvit"));
    upInvit->setInsertSQL(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT, "
                                         "ACCEPT_INVIT) values (:NUM_PLAN_INVIT, :NUM_CONS_INVIT, :ACCEPT_INVIT)"));
    // Only the invited adviser can be changed here: the answer is his.
    upInvit->setModifySQL(QStringLiteral("update GEN_PLANNING_INVIT set NUM_CONS_INVIT = :NUM_CONS_INVIT where "
                                         "NUM_PLAN_INVIT = :OLD_NUM_PLAN_INVIT and NUM_CONS_INVIT = "
                                         ":OLD_NUM_CONS_INVIT"));
    upInvit->setDeleteSQL(QStringLiteral("delete from GEN_PLANNING_INVIT where NUM_PLAN_INVIT = :OLD_NUM_PLAN_INVIT "
                                         "and NUM_CONS_INVIT = :OLD_NUM_CONS_INVIT"));
    QInvit->setUpdateObject(upInvit);
    QInvit->setCachedUpdates(true);
    QInvit->setApplyEachChange(true);
    DSInvit = kit.dataSource(QStringLiteral("DSInvit"), QInvit);
    // Supplies what btAjouterClick leaves out: it gives just an adviser, and the element's number
    // comes from QPlan here. QPlan must therefore be open on the right element whenever an
    // invitation is posted.
    TFormKit::addHandler(QInvit->events.beforePost, [this](db::DataSet& invitation) {
        invitation.fieldByName(QStringLiteral("NUM_PLAN_INVIT"))
            ->setValue(QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->value());
        // A new invitation is pending, and shown so at once.
        if (invitation.fieldByName(QStringLiteral("ACCEPT_INVIT"))->isNull())
            invitation.fieldByName(QStringLiteral("ACCEPT_INVIT"))->setValue(0);
    });
}

QWidget* TFAM030B::buildInvitationsPage()
{
    auto* page = new QWidget(pgElement);
    page->setObjectName(QStringLiteral("tsInvitations"));
    gbInvit = new QGroupBox(QStringLiteral(" Vous pouvez inviter vos collaborateur à cet élément de planning "), page);
    gbInvit->setObjectName(QStringLiteral("gbInvit"));
    lbMsgInvit = new QLabel(QStringLiteral("Message à transmettre aux invités  :"), gbInvit);
    memoInvit = own(new ui::DBMemo(gbInvit));
    memoInvit->setObjectName(QStringLiteral("memoInvit"));
    memoInvit->setDataSource(DSPlan);
    memoInvit->setDataField(QStringLiteral("LIBELLE_INVIT_PLAN"));
    memoInvit->setMaximumHeight(70);
    lbAgentsInvit = new QLabel(QStringLiteral("Agents à inviter :"), gbInvit);
    lkGroup = new QComboBox(gbInvit);
    lkGroup->setObjectName(QStringLiteral("lkGroup"));
    lkGroup->addItem(NoGroupText, 0);
    btAjouter = new QPushButton(QStringLiteral("Ajouter"), gbInvit);
    btAjouter->setObjectName(QStringLiteral("btAjouter"));
    connect(btAjouter, &QPushButton::clicked, this, [this] { btAjouterClick(); });
    dbgInvit = new TBMDBGrid(gbInvit);
    dbgInvit->setObjectName(QStringLiteral("dbgInvit"));
    struct Column {
        const char* field;
        const char* title;
        bool readOnly;
    };
    // The widths below are set by position, so a column moved or inserted here needs its SetWidth
    // line changed too.
    const Column columns[] = {{"LIB_CONS_INVIT", "Agent", false},
                              {"calc_STATUT_INVIT", "Statuts", true},
                              {"REPONSE_INVIT", "Réponse ou observation", true}};
    for (const Column& column : columns) {
        TDBGColumn* added = dbgInvit->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetReadOnly(column.readOnly);
    }
    dbgInvit->Columns().Items(0)->SetWidth(180);
    dbgInvit->Columns().Items(1)->SetWidth(80);
    dbgInvit->Columns().Items(2)->SetWidth(260);
    dbgInvit->SetDataSource(DSInvit);
    // The colour is taken from ACCEPT_INVIT in QInvit's current row, so the grid must have the
    // drawn row current at this moment. The active and empty tests keep the field from being read
    // when there is no row.
    dbgInvit->OnGetCellParams = [this](TCustomMDBGrid*, TDBGColumn* column, TCellFont&, QColor& background,
                                       TCustomMDBGrid::DrawState) {
        if (column->FieldName() == QLatin1String("calc_STATUT_INVIT") && QInvit->active() && !QInvit->isEmpty())
            background = invitations::statusColor(QInvit->fieldByName(QStringLiteral("ACCEPT_INVIT"))->value());
    };
    dbgInvit->OnTitleClick = [this](TDBGColumn* column) { invitTitleClick(column); };
    lbHintInvit = new QLabel(QStringLiteral("CTRL+SUPP pour supprimer une ligne"), gbInvit);
    lbIssueInvit = new QLabel(FromInvitationText, gbInvit);
    lbIssueInvit->setObjectName(QStringLiteral("lbIssueInvit"));
    lbIssueInvit->setVisible(false);

    auto* chooser = new QHBoxLayout;
    chooser->addWidget(lbAgentsInvit);
    chooser->addWidget(lkGroup, 1);
    chooser->addWidget(btAjouter);
    auto* layout = new QVBoxLayout(gbInvit);
    layout->addWidget(lbMsgInvit);
    layout->addWidget(memoInvit);
    layout->addWidget(lbIssueInvit);
    layout->addLayout(chooser);
    layout->addWidget(dbgInvit, 1);
    layout->addWidget(lbHintInvit);
    (new QVBoxLayout(page))->addWidget(gbInvit);
    // The lists are read again on each visit, so changes to the element or the groups since the
    // last one are taken in. Without an open element the visit is ignored.
    connect(pgElement, &QTabWidget::currentChanged, this, [this, page](int index) {
        if (pgElement->widget(index) == page && QPlan->active())
            enterInvitations();
    });
    return page;
}

// A missing column, a null and a 0 in NUM_INVIT_PLAN alike mean the organiser's own element;
// another number marks an element that came from an invitation.
bool TFAM030B::fromInvitation() const
{
    const db::Field* invitation = QPlan->findField(QStringLiteral("NUM_INVIT_PLAN"));
    return invitation && !invitation->isNull() && invitation->asInteger() != 0;
}

// The organiser gets the message, the group chooser and a list he can edit unless the element is
// locked; an invited adviser gets the notice and a read-only list. QRefConsInvit is opened before
// the invitations, because their lookup field reads it.
void TFAM030B::enterInvitations()
{
    const bool invited = fromInvitation();
    lbIssueInvit->setVisible(invited);
    for (QWidget* control : std::initializer_list<QWidget*>{lbMsgInvit, lbAgentsInvit, memoInvit, lkGroup, btAjouter})
        control->setVisible(!invited);
    dbgInvit->SetReadOnly(invited || m_locked);
    // On an invited adviser's element his own row is shown by his name;
    // otherwise nobody is offered to invite himself.
    QRefConsInvit->close();
    // For organiser 12 the list leaves out adviser 12; with 0 he is no longer excluded, and the
    // lookup can show his name.
    QRefConsInvit->setParam(QStringLiteral("PNUM_CONS"), invited ? 0 : Session::current().userNumber);
    QRefConsInvit->open();
    // The groups, with the empty choice first.
    const int chosen = lkGroup->currentData().toInt();
    // Clearing the box drops the choice, so it is noted beforehand and looked up again after the
    // fill. If that group is gone, findData gives -1 and qMax turns it into 0, the empty choice.
    lkGroup->clear();
    lkGroup->addItem(NoGroupText, 0);
    QGroup->close();
    QGroup->open();
    for (QGroup->first(); !QGroup->eof(); QGroup->next())
        lkGroup->addItem(QGroup->fieldByName(QStringLiteral("LIBELLE_GRP"))->asString(),
                         QGroup->fieldByName(QStringLiteral("NUM_GRP"))->asInteger());
    QGroup->close();
    lkGroup->setCurrentIndex(qMax(0, lkGroup->findData(chosen)));
    openInvitations(m_invitOrder.isEmpty() ? kDefaultOrder : m_invitOrder);
}

// Runs the invitation query again with the given order clause. A row still being edited is posted
// first, since closing the query would drop it.
void TFAM030B::openInvitations(const QString& order)
{
    if (QInvit->active() && QInvit->isEditing())
        QInvit->post();
    QInvit->close();
    QInvit->setSql(kInvitSelect + QStringList{order});
    QInvit->setParam(QStringLiteral("NUM_PLAN"), QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->value());
    QInvit->open();
    QInvit->fieldByName(QStringLiteral("REPONSE_INVIT"))->setReadOnly(true);
    QInvit->fieldByName(QStringLiteral("calc_STATUT_INVIT"))->setReadOnly(true);
}

// One direction flag serves the three columns. With the flag false, a click on the status gives
// "order by ACCEPT_INVIT DESC,NOM_CONS,PNOM_CONS" and sets the flag; the next click sorts
// ascending, even on another column.
void TFAM030B::invitTitleClick(TDBGColumn* column)
{
    if (!column || !QPlan->active())
        return;
    const QString desc = SortInvitDesc ? QString() : QStringLiteral(" DESC");
    const QString field = column->FieldName();
    QString order;
    // For the name, surname and first name have to turn round together, so the whole clause is
    // swapped. The other two columns reverse their own field and keep ties in name order.
    if (field == QLatin1String("LIB_CONS_INVIT"))
        order = SortInvitDesc ? kDefaultOrder : QStringLiteral("order by NOM_CONS DESC,PNOM_CONS DESC");
    else if (field == QLatin1String("calc_STATUT_INVIT"))
        order = QStringLiteral("order by ACCEPT_INVIT") + desc + QStringLiteral(",NOM_CONS,PNOM_CONS");
    else if (field == QLatin1String("REPONSE_INVIT"))
        order = QStringLiteral("order by REPONSE_INVIT") + desc + QStringLiteral(",NOM_CONS,PNOM_CONS");
    else
        return;
    // An unknown column has returned by now, so the flag turns just when an order is applied.
    // enterInvitations takes the order from m_invitOrder at the next visit.
    SortInvitDesc = !SortInvitDesc;
    m_invitOrder = order;
    openInvitations(order);
}

void TFAM030B::btAjouterClick()
{
    // Without a group nobody is invited (rather than every group's members).
    const int group = lkGroup->currentData().toInt();
    if (group <= 0 || m_locked || fromInvitation() || !QInvit->active())
        return;
    if (QInvit->isEditing())
        QInvit->post();
    // Collected after the pending row is posted, so that a name just typed counts as invited.
    // Element and adviser form the key of an invitation, so someone already on the list must not
    // be appended a second time.
    QList<int> invited;
    for (QInvit->first(); !QInvit->eof(); QInvit->next())
        invited << QInvit->fieldByName(QStringLiteral("NUM_CONS_INVIT"))->asInteger();
    for (int adviser : invitations::membersToInvite(*trPlanner, group, Session::current().userNumber, invited)) {
        // Setting the adviser is enough: the beforePost handler adds the element's number and the
        // pending answer 0. Each row is written at its own post, so an error part way leaves the
        // earlier invitations in the transaction.
        QInvit->append();
        QInvit->fieldByName(QStringLiteral("NUM_CONS_INVIT"))->setValue(adviser);
        QInvit->post();
    }
}
