// The main window's ways to the planning window from an alert, the desk, the
// calendar panel or a planning list: one appointment in its owner's day view,
// one booking in the resource view, the invited user's days around an
// invitation. The element is read first in a transaction of its own; one
// that another user deleted since it was listed is said so, so that the
// planning is not moved to an unrelated day.

#include "shell/UMainRUO.h"

#include "core/framework/UCalendarFrameRole.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UPlanningRole.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabWidget>
#include <QVariantMap>

#include <optional>

namespace {

// The first row of a statement as column name to value; none when it has no row.
// The transaction is committed and the query freed whatever happens.
std::optional<QVariantMap> readElement(const QString& sql, const QVariantMap& params)
{
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction transaction(database);
    transaction.setParams({"read_committed", "rec_version", "nowait", "read"});
    transaction.start();
    std::optional<QVariantMap> row;
    try {
        db::Query query(database, &transaction);
        query.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        if (!query.eof()) {
            QVariantMap values;
            for (db::Field* field : query.fields())
                values.insert(field->fieldName(), field->value());
            row = std::move(values);
        }
        query.close();
    } catch (...) {
        if (transaction.active())
            transaction.commit();
        throw;
    }
    transaction.commit();
    return row;
}

void selectKey(QComboBox* chooser, const QVariant& key)
{
    if (!chooser)
        return;
    if (key.isNull()) {
        // Empty: the chooser's "all" entry when it has one, else nothing chosen.
        chooser->setCurrentIndex(chooser->findData(-1));
        return;
    }
    const int index = chooser->findData(key.toInt());
    if (index >= 0)
        chooser->setCurrentIndex(index);
}

void showPage(QTabWidget* pages, QWidget* page)
{
    if (pages && page)
        pages->setCurrentWidget(page);
}

void setDays(QSpinBox* days, int count)
{
    if (days)
        days->setValue(count);
}

} // namespace

TPlanningRole* TFMainRUO::activePlanning()
{
    CreateUAM030A();
    QMdiSubWindow* active = MDIArea->currentSubWindow();
    return active ? dynamic_cast<TPlanningRole*>(active->widget()) : nullptr;
}

void TFMainRUO::ShowOnPLanning(int mNumPlan)
{
    const std::optional<QVariantMap> element =
        readElement(QStringLiteral("select NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN from GEN_PLANNING"
                                   " where NUM_PLAN = :NUM_PLAN"),
                    {{QStringLiteral("NUM_PLAN"), mNumPlan}});
    if (!element) {
        ui::messages().warning(ElementGoneText);
        return;
    }
    TPlanningRole* planning = activePlanning();
    if (!planning)
        return;
    planning->SetInactivePlan();
    showPage(planning->pgPlan(), planning->tsRDV());
    showPage(planning->pgRdv(), planning->tsRDVJour());
    selectKey(planning->lstCons(), element->value(QStringLiteral("NUM_CONS_PLAN")));
    planning->setPlanDate(element->value(QStringLiteral("DATE_TIME_DEB_PLAN")).toDateTime().date());
    planning->RefreshPlan();
    db::Query* shown = planning->QPlanner();
    if (!shown || !shown->active() || shown->isEmpty())
        return;
    if (shown->locate(QStringLiteral("NUM_PLAN"), mNumPlan))
        return;
    // Not among the rows the planning shows (another user's, outside the
    // chosen group): the user of the last row shown is taken instead.
    shown->last();
    planning->SetInactivePlan();
    selectKey(planning->lstCons(), shown->fieldByName(QStringLiteral("NUM_CONS_PLAN"))->value());
    planning->RefreshPlan();
}

void TFMainRUO::ShowONRessource(int mNumResPlan)
{
    const std::optional<QVariantMap> booking =
        readElement(QStringLiteral("select NUM_PLAN_RES, DATE_DEB_PLAN_RES, TYPE_RES, NUM_ANTENNE_RES"
                                   " from V_GEN_PLAN_RESSOURCE where NUM_PLAN_RES = :NUM_PLAN_RES"),
                    {{QStringLiteral("NUM_PLAN_RES"), mNumResPlan}});
    if (!booking) {
        ui::messages().warning(ElementGoneText);
        return;
    }
    TPlanningRole* planning = activePlanning();
    if (!planning)
        return;
    planning->SetInactivePlan();
    showPage(planning->pgPlan(), planning->tsRessources());
    planning->setPlanDate(booking->value(QStringLiteral("DATE_DEB_PLAN_RES")).toDateTime().date().addDays(-1));
    selectKey(planning->lkTypeRes(), booking->value(QStringLiteral("TYPE_RES")));
    selectKey(planning->lkSite(), booking->value(QStringLiteral("NUM_ANTENNE_RES")));
    setDays(planning->edJourRes(), 3);
    planning->RefreshPlan();
    if (db::Query* shown = planning->QRessources(); shown && shown->active())
        shown->locate(QStringLiteral("NUM_PLAN_RES"), mNumResPlan);
}

void TFMainRUO::ShowDispoInvitPlanning(int mNumPlan, int mNumCons)
{
    const std::optional<QVariantMap> invitation =
        readElement(QStringLiteral("select NUM_CONS_INVIT, DATE_TIME_DEB_PLAN_INVIT from V_GEN_PLANNING_INVIT"
                                   " where NUM_PLAN_INVIT = :NUM_PLAN and NUM_CONS_INVIT = :NUM_CONS"),
                    {{QStringLiteral("NUM_PLAN"), mNumPlan}, {QStringLiteral("NUM_CONS"), mNumCons}});
    if (!invitation) {
        ui::messages().warning(ElementGoneText);
        return;
    }
    TPlanningRole* planning = activePlanning();
    if (!planning)
        return;
    planning->SetInactivePlan();
    showPage(planning->pgPlan(), planning->tsRDV());
    showPage(planning->pgRdv(), planning->tsRDVJour());
    selectKey(planning->lstCons(), invitation->value(QStringLiteral("NUM_CONS_INVIT")));
    // Nine days with the meeting's day in the middle.
    setDays(planning->edJour(), 9);
    planning->setPlanDate(
        invitation->value(QStringLiteral("DATE_TIME_DEB_PLAN_INVIT")).toDateTime().date().addDays(-4));
    planning->RefreshPlan();
}

void TFMainRUO::LoadCalendarPanel()
{
    auto* calendar = dynamic_cast<TCalendarFrameRole*>(mFrameCalendar.data());
    if (!calendar)
        return;
    calendar->Load();
    calendar->setCalendarDate(QDate::currentDate());
    calendar->ShowEvent();
}
