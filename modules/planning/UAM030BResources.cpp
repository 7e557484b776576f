// The element editor's reservations: the "Ressources" page (a resource
// chosen by site and type, shown free or reserved over the element's period,
// and the element's reservations), the vehicle chooser and its reservation
// button on "Déplacement", and the way to the vehicle's log book. The
// reservation lists live in their own transaction trResa, so that reserving
// never commits the element's pending edits behind the user's back.

#include "modules/planning/UAM030B.h"

#include "modules/planning/UAM030G.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_check_box.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A chooser whose list is read again, over the element's current period,
// each time it drops down.
class PeriodLookup : public ui::DBLookupComboBox {
public:
    PeriodLookup(QWidget* parent, std::function<void()> reopen)
        : ui::DBLookupComboBox(parent),
          m_reopen(std::move(reopen))
    {}
    // The callback has to run before the base class shows the list; otherwise the popup would show
    // availability for the period as it was at the last reading. An empty callback leaves a plain
    // lookup box.
    void showPopup() override
    {
        if (m_reopen)
            m_reopen();
        ui::DBLookupComboBox::showPopup();
    }

private:
    std::function<void()> m_reopen;
};

} // namespace

// PeriodLookup is private to this source file, so other parts of the editor get one through here,
// under its base type.
ui::DBLookupComboBox* TFAM030B::periodLookup(QWidget* parent, std::function<void()> reopen)
{
    return new PeriodLookup(parent, std::move(reopen));
}

// Creates trResa and the page's queries without opening them. The controls of buildResourcesPage
// bind to DSRefRes and DSResa, so this has to run first.
void TFAM030B::buildResourceData()
{
    const TFormKit kit(this);
    trResa = kit.transaction(QStringLiteral("trResa"));
    // With read_committed, reading a list again sees reservations other users have committed
    // meanwhile, without a new transaction; nowait makes a lock conflict fail at once.
    trResa->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    QRefSite = kit.query(QStringLiteral("QRefSite"), trResa);
    QRefSite->setSql({QStringLiteral("select *"), QStringLiteral("from APP_ENTREPRISE_ANTENNE"),
                      QStringLiteral("order by ORDER_ANT,NOM_ANT")});
    QRefSite->setReadOnly(true);
    QRefTypeRes = kit.query(QStringLiteral("QRefTypeRes"), trResa);
    QRefTypeRes->setSql({QStringLiteral("select *"), QStringLiteral("from REF_SP"),
                         QStringLiteral("where NUM_CAT_REF_SP=927"), QStringLiteral("and VUE_REF_SP=1"),
                         QStringLiteral("order by ORDER_REF_SP,LIBELLE_REF_SP")});
    QRefTypeRes->setReadOnly(true);
    QRefRes = kit.query(QStringLiteral("QRefRes"), trResa);
    // -1 for site and type means no filter, the same value the empty entry of both boxes carries.
    // resourceFiltersChanged puts in the real choices later.
    QRefRes->setSql(reservations::resourceChooserSql(-1, -1));
    QRefRes->setReadOnly(true);
    DSRefRes = kit.dataSource(QStringLiteral("DSRefRes"), QRefRes);
    QRefVeh = kit.query(QStringLiteral("QRefVeh"), trResa);
    QRefVeh->setSql(reservations::vehicleChooserSql());
    QRefVeh->setReadOnly(true);
    DSRefVeh = kit.dataSource(QStringLiteral("DSRefVeh"), QRefVeh);
    QResa = kit.query(QStringLiteral("QResa"), trResa);
    QResa->setSql({QStringLiteral("select * from V_GEN_PLAN_RESSOURCE"),
                   QStringLiteral("where NUM_PLAN_INDIV_RES=:NUM_PLAN"),
                   QStringLiteral("order by LIB_TYPE_RES, LIB_RES")});
    QResa->setReadOnly(true);
    DSResa = kit.dataSource(QStringLiteral("DSResa"), QResa);
    // Has no data source: reserve reads it itself and just counts its rows.
    QConflit = kit.query(QStringLiteral("QConflit"), trResa);
    QConflit->setSql(reservations::conflictSql());
    QConflit->setReadOnly(true);
}

QWidget* TFAM030B::buildResourcesPage()
{
    auto* page = new QWidget(pgElement);
    page->setObjectName(QStringLiteral("tsRessources"));
    lkSite = new QComboBox(page);
    lkSite->setObjectName(QStringLiteral("lkSite"));
    lkTypeRes = new QComboBox(page);
    lkTypeRes->setObjectName(QStringLiteral("lkTypeRes"));
    // QComboBox emits activated for a choice by the user and not for a change made in code, so
    // openResources can clear and refill both boxes without running the filter.
    connect(lkSite, &QComboBox::activated, this, [this] { resourceFiltersChanged(); });
    connect(lkTypeRes, &QComboBox::activated, this, [this] { resourceFiltersChanged(); });
    lkRes = own(periodLookup(page, [this] { reopenResourceChooser(); }));
    lkRes->setObjectName(QStringLiteral("lkRes"));
    lkRes->setListSource(DSRefRes);
    lkRes->setKeyField(QStringLiteral("NUM_RES"));
    lkRes->setListField(QStringLiteral("LIBELLE_RES;DISPO_RES"));
    btReserver = new QPushButton(QStringLiteral("Réserver la ressource"), page);
    btReserver->setObjectName(QStringLiteral("btReserver"));
    connect(btReserver, &QPushButton::clicked, this, [this] { btReserverClick(); });
    dbgResa = new TBMDBGrid(page);
    dbgResa->setObjectName(QStringLiteral("dbgResa"));
    for (const auto& [field, title] : {std::pair{"LIB_RES", "Ressource"}, std::pair{"LIB_TYPE_RES", "Type"}}) {
        TDBGColumn* added = dbgResa->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
        added->SetReadOnly(true);
        added->SetWidth(220);
    }
    dbgResa->SetReadOnly(true);
    dbgResa->SetDataSource(DSResa);

    auto* layout = new QGridLayout(page);
    layout->addWidget(
        new QLabel(QStringLiteral("Sélectionnez la (ou les) ressources\r\nque vous souhaitez réserver"), page), 0, 0, 1,
        2);
    layout->addWidget(new QLabel(QStringLiteral("Site"), page), 1, 0);
    layout->addWidget(lkSite, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Type"), page), 2, 0);
    layout->addWidget(lkTypeRes, 2, 1);
    layout->addWidget(lkRes, 3, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Et cliquez sur :"), page), 4, 0);
    layout->addWidget(btReserver, 4, 1, Qt::AlignLeft);
    layout->addWidget(dbgResa, 5, 0, 1, 2);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

// Starts trResa if needed, fills both filter boxes, then reads the two choosers and the
// reservations. Those last three steps do nothing while no element is open; the boxes are filled
// regardless.
void TFAM030B::openResources()
{
    if (!trResa->active())
        trResa->start();
    // Refills a box from its query and keeps the user's choice. The entries are copied into the
    // box, so the query can be closed straight after. An entry that no longer exists makes
    // findData return -1, which qMax turns into 0, the empty choice.
    const auto fill = [](QComboBox* combo, db::Query* query, const char* key, const char* text) {
        const QVariant chosen = combo->currentData();
        combo->clear();
        // The empty choice does not filter.
        combo->addItem(QString(), -1);
        query->close();
        query->open();
        for (query->first(); !query->eof(); query->next())
            combo->addItem(query->fieldByName(QLatin1String(text))->asString(),
                           query->fieldByName(QLatin1String(key))->asInteger());
        query->close();
        combo->setCurrentIndex(qMax(0, combo->findData(chosen)));
    };
    fill(lkSite, QRefSite, "NUM_ANT", "NOM_ANT");
    fill(lkTypeRes, QRefTypeRes, "NUM_REF_SP", "LIBELLE_REF_SP");
    reopenResourceChooser();
    reopenVehicleChooser();
    reopenReservations();
}

namespace {

// The element's period as the choosers and the conflict test read it: an
// end before the start is saved as the start plus one minute.
QPair<QDateTime, QDateTime> elementPeriod(db::Query& element)
{
    const QDateTime start = element.fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime();
    QDateTime end = element.fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->asDateTime();
    // A start of 10:00 with an end of 09:30, 10:00 or 10:00:30, or with no end, gives 10:01; an
    // end of 10:01 or later is kept. Without a valid start both values are returned as they are.
    if (start.isValid() && (!end.isValid() || end < start.addSecs(60)))
        end = start.addSecs(60);
    return {start, end};
}

// The list's statement must name pDATE_DEB and pDATE_FIN. Closing it first makes the opening run
// the query again with the new period.
void openOverPeriod(db::Query& list, db::Query& element)
{
    const auto [start, end] = elementPeriod(element);
    list.close();
    list.setParam(QStringLiteral("pDATE_DEB"), start);
    list.setParam(QStringLiteral("pDATE_FIN"), end);
    list.open();
}

} // namespace

// Changing a filter replaces the statement, so the resource already chosen is noted before the
// list closes and put back at the end.
void TFAM030B::resourceFiltersChanged()
{
    const QVariant chosen = lkRes->keyValue();
    QRefRes->close();
    QRefRes->setSql(reservations::resourceChooserSql(lkSite->currentData().toInt(), lkTypeRes->currentData().toInt()));
    reopenResourceChooser();
    lkRes->setKeyValue(chosen);
}

void TFAM030B::reopenResourceChooser()
{
    if (!QPlan->active())
        return;
    if (!trResa->active())
        trResa->start();
    const QVariant chosen = lkRes->keyValue();
    openOverPeriod(*QRefRes, *QPlan);
    lkRes->setKeyValue(chosen);
}

// Unlike the resource, the vehicle needs no keeping across the reopening: it is stored in QPlan's
// NUM_RES_VEH_PLAN, where btReserverVehClick reads it.
void TFAM030B::reopenVehicleChooser()
{
    if (!QPlan->active())
        return;
    if (!trResa->active())
        trResa->start();
    openOverPeriod(*QRefVeh, *QPlan);
}

void TFAM030B::reopenReservations()
{
    if (!QPlan->active())
        return;
    if (!trResa->active())
        trResa->start();
    QResa->close();
    QResa->setParam(QStringLiteral("NUM_PLAN"), QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->value());
    QResa->open();
}

// Does nothing without a resource, on a locked element or with none open. The order then matters:
// post, commit trPlanner, read the element again, end trResa, ask. reserve takes the period and
// the numbers from the reloaded QPlan.
void TFAM030B::btReserverClick()
{
    const QVariant resource = lkRes->keyValue();
    if (!resource.isValid() || resource.isNull() || m_locked || !QPlan->active())
        return;
    // The element is saved first, so that the reservation names what the
    // user sees, and the editor read again.
    const int element = QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
    // A commit carries posted rows, so rows still being edited in the three datasets are posted
    // before it.
    if (QPlan->isEditing())
        QPlan->post();
    if (QInvit->active() && QInvit->isEditing())
        QInvit->post();
    if (QFrais->active() && QFrais->isEditing())
        QFrais->post();
    if (trPlanner->active())
        trPlanner->commit();
    // OpenElement reloads the editor, so the current page and the chosen resource are kept in
    // locals and set again after it.
    const int page = pgElement->currentIndex();
    OpenElement(element);
    pgElement->setCurrentIndex(page);
    if (trResa->active())
        trResa->commit();
    lkRes->setKeyValue(resource);
    reserve(resource.toInt(), ReserveResourceQuestion, ReserveResourceWarning);
}

void TFAM030B::btReserverVehClick()
{
    if (m_locked || !QPlan->active())
        return;
    const QVariant vehicle = QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"))->value();
    if (vehicle.isNull() || vehicle.toInt() == 0)
        return;
    // The element is not saved here: the vehicle is reserved for the times shown.
    if (trResa->active())
        trResa->commit();
    // When VEH_PLAN is 0 the lists are refreshed and nothing is reserved, even if a vehicle number
    // is still stored.
    if (QPlan->fieldByName(QStringLiteral("VEH_PLAN"))->asInteger() == 0) {
        reopenReservations();
        reopenVehicleChooser();
        return;
    }
    reserve(vehicle.toInt(), ReserveVehicleQuestion, ReserveVehicleWarning);
}

// Shared by resources and vehicles. Looks for reservations of the resource over the element's
// period, refreshes the lists, asks, and opens the reservation editor on a yes. A conflict found
// here does not block: it replaces the plain question with a warning the user may override.
void TFAM030B::reserve(int resource, const QString& question, const QString& warning)
{
    const auto [start, end] = elementPeriod(*QPlan);
    if (!trResa->active())
        trResa->start();
    QConflit->close();
    QConflit->setParam(QStringLiteral("PNUM_RES"), resource);
    QConflit->setParam(QStringLiteral("pDATE_DEB"), start);
    QConflit->setParam(QStringLiteral("pDATE_FIN"), end);
    QConflit->setParam(QStringLiteral("pNUM_CONS"), 0);
    QConflit->open();
    int known = 0;
    for (QConflit->first(); !QConflit->eof(); QConflit->next())
        ++known;
    QConflit->close();
    // Refreshed before the question, so the lists behind it are as fresh as the count.
    reopenReservations();
    reopenResourceChooser();
    reopenVehicleChooser();
    const bool yes = known == 0
        ? ui::messages().confirm(question)
        : ui::messages().show(ui::MessageKind::Warning, warning, ui::MessageButtons::YesNo) == ui::MessageAnswer::Yes;
    if (!yes)
        return;
    reservations::Booking booking;
    booking.resource = resource;
    booking.start = start;
    booking.end = end;
    booking.adviser = QPlan->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->asInteger();
    booking.contact = QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->asInteger();
    booking.element = QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
    booking.use = 928001;
    // The reservation editor writes it in its own transaction; its OK
    // refuses it in French when another user reserved the resource over
    // these hours meanwhile, so that two users reserving at once get one
    // reservation.
    runReservationEditor(booking);
    // The lists are read again whether the editor was accepted or cancelled, so its result is not
    // tested.
    if (trResa->active())
        trResa->commit();
    reopenReservations();
    reopenResourceChooser();
    reopenVehicleChooser();
}

// Returns true when the reservation editor closes with OK. A contact of 0 means none, and the
// sequence number passed is then 0 too instead of the element's value.
bool TFAM030B::runReservationEditor(const reservations::Booking& booking)
{
    TFAM030G editor(this);
    editor.openReservation(-1);
    editor.appendReservation(booking.start, booking.end, booking.resource, booking.adviser, booking.contact,
                             booking.contact ? QPlan->fieldByName(QStringLiteral("SEQ_INDIV_PLAN"))->asInteger() : 0,
                             booking.element);
    return editor.exec() == QDialog::Accepted;
}

void TFAM030B::btCarnetClick()
{
    if (!QPlan->active())
        return;
    const QVariant vehicle = QPlan->fieldByName(QStringLiteral("NUM_RES_VEH_PLAN"))->value();
    if (vehicle.isNull() || vehicle.toInt() == 0)
        return;
    // The name is looked up while the editor's data is still open; after btOKClicks's saving and
    // closing, local values are used. If the list is closed or lacks the vehicle, the title is
    // "Ressource " with no name.
    QString name;
    if (QRefVeh->active() && QRefVeh->locate(QStringLiteral("NUM_RES"), vehicle))
        name = QRefVeh->fieldByName(QStringLiteral("LIBELLE_RES"))->asString();
    // Saved and opened whatever the answer: the question only warns that
    // the editor closes.
    ui::messages().confirm(LogBookQuestion);
    btOKClick();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->CreateUAM038B(vehicle.toInt(), nullptr, QStringLiteral("Ressource ") + name, true);
}
