// The planning window's resource views on a real database: which resources
// and reservations the week and day views read, the filters and their "all"
// entries, the status colours and the use's colour, the week-end columns of
// the day view, the consent and date checks after a move or a delete, the
// question before a delete, copy and paste of a reservation, creating on the
// selected cells, and the views' pop-up captions and turning.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030G.h"
#include "modules/planning/UPlanningBuild.h"
#include "modules/planning/UReservations.h"
#include "modules/planning/UResourceViews.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/embedded_test_database.h"
#include "framework_test_support.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_timeline.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

// Checks the resource week and day views of the planning window against rows written straight into
// a test database. The fixture creates three vehicles and a room, signs a user in and offers
// helpers that open the window, act on its item sources as a mouse would, and read the outcome
// back. Tests compare three places: the items shown, the messages recorded by the environment, and
// the rows stored, which are read over a second connection. Rights, consent, lock dates and
// message answers have to be set before the action they govern. Two tests stand outside the
// fixture: one compares generated SQL without a database, the other opens the window on the demo
// data.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Monday 14 March 2011 (week 11).
const QDate Monday(2011, 3, 14);
const QDate Tuesday = Monday.addDays(1);
const QDate Wednesday = Monday.addDays(2);
const QDate Thursday = Monday.addDays(3);
const QDate Friday = Monday.addDays(4);
constexpr int Vehicle = 927001;
constexpr int Room = 927002;

QDateTime at(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// Both the expected values and the dates read by stored() go through this format, so they compare
// as equal text down to the second.
QString stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Advisers 2 and 3 play the current user and the colleague in most cases; a reservation belongs to
// adviser 3 unless a test says otherwise, so the consent rules apply by default.
class PlanningResourceViewsTest : public ::testing::Test {
protected:
    PlanningResourceViewsTest()
    {
        formtest::ensureApplication();
        run(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, ORDER_CONS) "
                           "values (3, 'TROIS', 'Agent', 1, 3)"));
        // Working hours for the morning and the afternoon, supplied as parameters so that the
        // views do not depend on the database's own settings.
        environment.services.params.insert(QStringLiteral("PLAN_AM_DEBUT"), QStringLiteral("08:30"));
        environment.services.params.insert(QStringLiteral("PLAN_AM_FIN"), QStringLiteral("12:00"));
        environment.services.params.insert(QStringLiteral("PLAN_PM_DEBUT"), QStringLiteral("13:30"));
        environment.services.params.insert(QStringLiteral("PLAN_PM_FIN"), QStringLiteral("17:30"));
        // Two vehicles valid on Monday or Sunday of the week, one valid on its
        // Tuesday only, and a room.
        resource(1, QStringLiteral("Clio"), Vehicle);
        resource(2, QStringLiteral("Kangoo"), Vehicle, Wednesday);
        // Valid inside the week but on neither of its ends, which is what the week view tests; it
        // must therefore stay out of that view.
        resource(3, QStringLiteral("Partner"), Vehicle, Tuesday, Tuesday);
        resource(4, QStringLiteral("Salle A"), Room);
        // Reservations inserted by the tests carry numbers from 10 to 30; starting the sequence at
        // 1000 keeps those created by the window from colliding with them.
        run(QStringLiteral("alter sequence INC_NUM_PLAN_RES restart with 1000"));
        login(2);
    }
    // The session is shared by the whole process, so the user is cleared for the tests that
    // follow.
    ~PlanningResourceViewsTest() override { Session::current().userNumber = 0; }

    // Sets the user in the session and on the database connection together; changing one without
    // the other would leave the window and the database with different users.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database.connection, user);
    }

    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // A missing start or end date is stored as null and means no limit on that side: the
    // statements replace it by the year 1800 or 2800.
    void resource(int number, const QString& name, int type, const QVariant& from = {}, const QVariant& to = {})
    {
        run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES, DATE_DEB_RES, DATE_FIN_RES) "
                           "values (?, ?, ?, ?, ?)"),
            {number, name, type, from, to});
    }

    // By default the reservation belongs to adviser 3, has no status, carries use 928001 and is
    // not linked to a planning element.
    void reservation(int number, int resource, const QDateTime& start, const QDateTime& end, int adviser = 3,
                     const QVariant& status = {}, const QVariant& use = 928001, const QVariant& element = {},
                     const QVariant& observation = {})
    {
        run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, "
                           "DATE_FIN_PLAN_RES, NUM_CONS_RES, NUM_STATUT_RESERVATION_RES, NUM_TYPE_RES, "
                           "NUM_PLAN_INDIV_RES, OBS_PLAN_RES) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, resource, start, end, adviser, status, use, element, observation});
    }

    // Reads through a separate connection and transaction, so it sees what the window has
    // committed and not its pending changes. Fields are joined by "|" and rows by "/"; a null
    // field leaves an empty place, as in "...|3|" for a reservation without a modifying user.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        db::Transaction transaction(other.get());
        db::Query query(other.get(), &transaction);
        query.setSql(sql);
        query.open();
        QStringList rows;
        for (; !query.eof(); query.next()) {
            QStringList values;
            for (int i = 0; i < query.fieldCount(); ++i) {
                const QVariant value = query.field(i)->value();
                values << (value.typeId() == QMetaType::QDateTime ? stamp(value.toDateTime())
                                                                  : query.field(i)->asString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('/'));
    }

    // Opens the window on the week or day tab and loads it once after the filters are set.
    // Messages raised on the way are dropped, so a test sees those of its own actions.
    std::unique_ptr<TFAM030A> open(bool week, QDate date, int type = Vehicle, int days = 1)
    {
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1100, 700);
        // Stands in for running the dialog, which would block the test. It notes which reservation
        // the editor was given and whether it was locked, then answers as if the user had
        // cancelled.
        window->showModal = [this](QDialog& dialog) {
            if (auto* editor = qobject_cast<TFAM030G*>(&dialog))
                opened << Opened{editor->currentReservationNumber(), editor->locked()};
            return int(QDialog::Rejected);
        };
        window->show();
        QApplication::processEvents();
        window->SetInactivePlan();
        window->setPlanDate(date);
        window->pgPlan()->setCurrentWidget(window->tsRessources());
        window->pgRessource->setCurrentWidget(week ? window->tsResSem : window->tsResJour);
        // Number of days the day view spans; the week view is opened with the default of 1.
        window->edJourRes()->setValue(days);
        window->mNUM_TYPE_RES = type;
        window->RefreshPlan();
        environment.messages.shown.clear();
        return window;
    }

    static QStringList names(const QList<ui::TimelinePlanner::Resource>& resources)
    {
        QStringList shown;
        for (const auto& resource : resources)
            shown << resource.name;
        return shown;
    }

    // Sorted, so that the expectations do not depend on the order in which the rows were loaded.
    static QList<int> keys(ui::PlannerItemSource* source)
    {
        QList<int> shown;
        for (const ui::PlannerItem& item : source->items())
            shown << item.key.toInt();
        std::sort(shown.begin(), shown.end());
        return shown;
    }

    // The pointer leads into the source's list, so it has to be fetched again after an action that
    // reloads the view. Null means the reservation is not shown.
    static const ui::PlannerItem* itemOf(ui::PlannerItemSource* source, int number)
    {
        for (const ui::PlannerItem& item : source->items())
            if (item.key.toInt() == number)
                return &item;
        return nullptr;
    }

    // Changes the time as a mouse move would and passes the item's present resource, so the row
    // stays the same.
    static void drag(ui::PlannerItemSource* source, int number, const QDateTime& start, const QDateTime& end)
    {
        const auto& items = source->items();
        for (int index = 0; index < int(items.size()); ++index)
            if (items[size_t(index)].key.toInt() == number) {
                source->changeItem(index, ui::PlannerChange::Move, start, end, items[size_t(index)].resource);
                // Leaves at once, because the change may have reloaded the list that the loop is
                // walking through.
                return;
            }
        FAIL() << "reservation " << number << " not shown";
    }

    // Selects the cell of a row or column that starts at the time given.
    static bool selectCellAt(ui::PlannerView* view, int column, const QDateTime& time)
    {
        // Tries the cells one by one, since the slot of a given time depends on the hours the view
        // shows. The bound is a week of half hours, 7 * 24 * 2 = 336; on success the cell stays
        // selected for the action under test.
        for (int slot = 0; slot < 24 * 7 * 2; ++slot) {
            view->selectCells(column, slot, slot);
            if (view->selectionStart() == time)
                return true;
        }
        return false;
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& box : environment.messages.shown)
            texts << box.text;
        return texts;
    }

    // The environment is built from this connection, so the database has to be declared first.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    struct Opened {
        int reservation;
        bool locked;
    };
    // Filled by the showModal hook of open(), one entry for each reservation editor shown. It is
    // not emptied when a window is opened; a test that loops over cases clears it itself.
    QList<Opened> opened;
};

} // namespace

TEST_F(PlanningResourceViewsTest, TheWeekListsTheResourcesOfTheTypeValidOnItsMondayOrSunday)
{
    // Numbers 10 and 11 are on listed vehicles. Number 12 has the same hours as 10 but disappears
    // with its vehicle, and 13 belongs to the room, which the type filter hides.
    reservation(10, 1, at(Tuesday, 9), at(Tuesday, 11));
    reservation(11, 2, at(Thursday, 9), at(Thursday, 11));
    reservation(12, 3, at(Tuesday, 9), at(Tuesday, 11));
    reservation(13, 4, at(Tuesday, 9), at(Tuesday, 11));
    // Spanning the whole week, from the Sunday night into the Monday after,
    // and on the Monday after.
    reservation(14, 1, at(Monday.addDays(-1), 9), at(Monday.addDays(8), 11));
    // Number 14 runs from 13 to 22 March, so neither end lies in the week and the condition for
    // spanning reservations has to find it. Number 15 starts on Sunday 20 March at 22:00 and
    // counts by its start.
    reservation(15, 1, at(Monday.addDays(6), 22), at(Monday.addDays(7), 9));
    // The week's upper bound is 21 March at midnight, so a start at 09:00 that day is already past
    // it.
    reservation(16, 1, at(Monday.addDays(7), 9), at(Monday.addDays(7), 11));
    auto window = open(true, Wednesday);
    // Kangoo starts on the Wednesday and so fails on the Monday, but is valid on the Sunday, which
    // is enough.
    EXPECT_EQ(names(window->PlanRes->resources()), QStringList({"Clio", "Kangoo"}));
    EXPECT_EQ(keys(window->LineSourceRes), QList<int>({10, 11, 14, 15}));
    EXPECT_EQ(window->PlanRes->caption(), QStringLiteral("Planning des ressources pour la semaine 11"));
    EXPECT_EQ(window->PlanRes->startDate(), Monday);

    // "Toutes" lifts the type filter: the room comes with its reservation.
    EXPECT_EQ(window->lkTypeRes()->itemText(0), QStringLiteral("Toutes"));
    EXPECT_EQ(window->lkSite()->itemText(0), QStringLiteral("Tous"));
    EXPECT_EQ(window->lkTypeRes()->currentData().toInt(), Vehicle);
    // Choosing the entry reloads the view by itself; -1 is the value that stands for no filter.
    window->lkTypeRes()->setCurrentIndex(0);
    EXPECT_EQ(window->mNUM_TYPE_RES, -1);
    EXPECT_EQ(names(window->PlanRes->resources()), QStringList({"Clio", "Kangoo", "Salle A"}));
    EXPECT_EQ(keys(window->LineSourceRes), QList<int>({10, 11, 13, 14, 15}));

    // A site none of them stands on.
    run(QStringLiteral("insert into APP_ENTREPRISE_ANTENNE (NUM_ANT, NOM_ANT) values (7, 'Nord')"));
    // Needed before the choice, because the list of sites has to be read again before findData can
    // find the new one.
    window->RefreshPlan();
    window->lkSite()->setCurrentIndex(window->lkSite()->findData(7));
    EXPECT_EQ(window->mNUM_ANT_RES, 7);
    EXPECT_TRUE(window->PlanRes->resources().isEmpty());
    EXPECT_TRUE(window->LineSourceRes->items().empty());
}

// The timeline lays resources out as rows, so the geometry's column size is the row height here.
// With nothing to list, the height falls to 1 and the view refuses input.
TEST_F(PlanningResourceViewsTest, WithoutResourcesTheWeekIsReadOnlyWithRowsOfOnePixel)
{
    struct Case {
        const char* name;
        int type;
        bool zoomed;
        bool readOnly;
        int rowHeight;
    } cases[] = {
        {"vehicles", Vehicle, false, false, 75},
        {"vehicles, zoomed", Vehicle, true, false, 175},
        {"a type without resources", 927999, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open(true, Wednesday, c.type);
        // The zoom takes effect on the next load, hence the refresh after setting it.
        window->acAjusterRes->setChecked(c.zoomed);
        window->RefreshPlan();
        EXPECT_EQ(window->PlanRes->isReadOnly(), c.readOnly);
        EXPECT_EQ(window->PlanRes->plannerGeometry().columnSize(), c.rowHeight);
    }
}

TEST_F(PlanningResourceViewsTest, AReservationIsDrawnInItsStatusColourWithItsText)
{
    // The use keeps its colour as a decimal number in the remarks field, with red in the lowest
    // byte: 255 becomes QColor(255, 0, 0), expected below as the caption colour.
    run(QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, OBS_REF_SP) "
                       "values (928010, 928, 'Prêt', '255')"));
    run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                       "NUM_ACTION_PLAN, LIBELLE_PLAN) values (50, 3, ?, ?, 920001, 'Visite')"),
        {at(Monday, 8), at(Monday, 9)});
    struct Case {
        int status; // 0: none
        QColor fill;
    } cases[] = {
        {929000, planning::colours::Accept}, {929001, planning::colours::Demande}, {929002, planning::colours::EnCours},
        {929003, planning::colours::Accept}, {929004, planning::colours::Refuse},  {929005, planning::colours::Report},
        {929006, planning::colours::PANEL},  {0, planning::colours::PANEL},
    };
    int number = 10;
    for (const Case& c : cases) {
        // Each case gets the hour after the previous one: number 10 is at 09:00, 11 at 10:00, and
        // the eighth, 17, at 16:00.
        reservation(number, 1, at(Monday, 9).addSecs(3600 * (number - 10)),
                    at(Monday, 10).addSecs(3600 * (number - 10)), 3, c.status ? QVariant(c.status) : QVariant());
        ++number;
    }
    // The use's colour and a reservation made for an element.
    reservation(30, 2, at(Thursday, 9), at(Thursday, 10), 3, 929003, 928010, 50,
                QStringLiteral("Plein fait\nclés à l'accueil <ici>"));
    auto window = open(true, Wednesday);
    // Counts through the numbers again in the same order, so each case meets the reservation made
    // for it.
    number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const ui::PlannerItem* item = itemOf(window->LineSourceRes, number++);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->look.fillFrom, c.fill);
        EXPECT_EQ(item->look.fillTo, c.fill);
        EXPECT_EQ(item->look.shape, ui::PlannerItemShape::Rounded);
        EXPECT_FALSE(item->look.captionBar);
        EXPECT_TRUE(item->overlap);
        EXPECT_TRUE(item->icons.isEmpty());
        EXPECT_EQ(item->subject, QStringLiteral("Clio"));
    }
    const ui::PlannerItem* own = itemOf(window->LineSourceRes, 30);
    ASSERT_NE(own, nullptr);
    // Here the use's colour goes to the caption and the body runs from white to PANEL, although
    // status 929003 with the plain use above fills the item with Accept.
    EXPECT_EQ(own->look.captionFrom, QColor(255, 0, 0));
    EXPECT_EQ(own->look.captionTo, QColor(255, 0, 0));
    EXPECT_EQ(own->look.fillFrom, QColor(Qt::white));
    EXPECT_EQ(own->look.fillTo, planning::colours::PANEL);
    EXPECT_EQ(own->icons, QList<int>{planning::ReservationOfElementImage});
    // The text is shown as HTML: the line break of the remark becomes a tag and its angle brackets
    // are escaped, so a typed "<ici>" stays visible.
    EXPECT_EQ(own->text,
              QStringLiteral("Prêt<br>Plein fait<br>clés à l'accueil &lt;ici&gt;<BR><b>Agent : </b>TROIS "
                             "Agent<BR><b>Demande : Acceptée</b>"));
}

TEST_F(PlanningResourceViewsTest, TheDayViewColoursTheWeekEndAndHolidayColumnsOfEveryResource)
{
    struct Case {
        const char* name;
        bool fridayHoliday;
        QList<bool> dayOff; // Friday, Saturday, Sunday
    } cases[] = {
        {"a Friday", false, {false, true, true}},
        {"a Friday that is a holiday", true, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the calendar and the reservations of the previous one
        // are cleared first.
        run(QStringLiteral("delete from GEN_CALENDAR"));
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE"));
        if (c.fridayHoliday)
            run(QStringLiteral("insert into GEN_CALENDAR (DATE_CAL, FERIER_CAL) values (?, 1)"), {Friday});
        reservation(10, 2, at(Friday, 9), at(Friday, 11), 3, 929002);
        auto window = open(false, Friday, Vehicle, 3);
        ui::DayPlanner* day = window->PlanResDay;
        ASSERT_EQ(day->resources().size(), 2);
        // Three days times two vehicles, with the vehicles side by side within a day.
        ASSERT_EQ(day->columnCount(), 6);
        // Row of 09:00 counted from the first half hour shown. If the view began at 07:00, slot
        // 14, this would give (540 - 420) / 30 = 4.
        const int nine = (9 * 60 - day->plannerGeometry().firstSlot() * 30) / 30;
        for (int column = 0; column < 6; ++column) {
            // Dividing by the two vehicles gives the day: columns 0 and 1 are Friday, 2 and 3
            // Saturday, 4 and 5 Sunday.
            SCOPED_TRACE(column);
            EXPECT_EQ(day->plannerGeometry().cellColour(column, nine) == planning::colours::DayOff,
                      c.dayOff[column / 2]);
        }
        EXPECT_EQ(day->caption(), QStringLiteral("Véhicule"));
        if (c.fridayHoliday) {
            // Leaves a picture of the window in the temporary folder for looking at; the test
            // checks that it could be saved, not what it shows.
            const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
            QDir().mkpath(folder);
            EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/planning-resource-day.png")));
        }
    }
}

// Two rules are combined. Consent is needed for a colleague's reservation unless the user manages
// resources, while the adviser's lock date stops a manager and a user with consent alike.
TEST_F(PlanningResourceViewsTest, ARefusedMoveOrDeleteIsUndone)
{
    struct Case {
        const char* name;
        bool consent;
        bool manager; // FIC_RESSOURCE at level 2
        bool dateLocked;
        QStringList warnings;
    } cases[] = {
        {"no consent", false, false, false, {TFAM030A::NoConsentText}},
        {"no consent, a resource manager", false, true, false, {}},
        {"a resource manager at a locked date", false, true, true, {TFAM030A::DateLockedText}},
        {"consent at a locked date", true, false, true, {TFAM030A::DateLockedText}},
        {"consent", true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reservations and consents left by the previous case would change the outcome, so each
        // case starts from its own two reservations.
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE"));
        run(QStringLiteral("delete from LIA_CONS_PLAN"));
        reservation(10, 1, at(Tuesday, 9), at(Tuesday, 10));
        reservation(11, 1, at(Tuesday, 14), at(Tuesday, 15));
        if (c.consent)
            run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 3)"));
        // The lock is set on adviser 3, who owns the reservations, and not on the user who moves
        // them; null removes it.
        run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 3"),
            {c.dateLocked ? QVariant(Tuesday) : QVariant()});
        environment.services.rights.clear();
        if (c.manager)
            environment.services.rights.insert(QStringLiteral("FIC_RESSOURCE/2"));
        auto window = open(true, Tuesday);
        drag(window->LineSourceRes, 10, at(Tuesday, 11), at(Tuesday, 12));
        EXPECT_EQ(shownTexts(), c.warnings);
        const bool allowed = c.warnings.isEmpty();
        // An accepted move writes the new start and user 2 as the one who modified it. After a
        // refusal the old start stands and the last field is still empty.
        EXPECT_EQ(stored(QStringLiteral("select DATE_DEB_PLAN_RES, NUM_CONS_RES, NUM_CONS_MODIF_RES from "
                                        "GEN_PLAN_RESSOURCE where NUM_PLAN_RES = 10")),
                  allowed ? stamp(at(Tuesday, 11)) + QStringLiteral("|3|2")
                          : stamp(at(Tuesday, 9)) + QStringLiteral("|3|"));
        // The view must agree with the table: a refused item goes back to 09:00 on screen as well.
        ASSERT_NE(itemOf(window->LineSourceRes, 10), nullptr);
        EXPECT_EQ(itemOf(window->LineSourceRes, 10)->start, allowed ? at(Tuesday, 11) : at(Tuesday, 9));

        environment.messages.shown.clear();
        // The answer is queued before the click, because the question is asked during it.
        environment.messages.answers = {ui::MessageAnswer::Yes};
        // The delete works on the current record of the query, so the reservation is selected
        // first.
        ASSERT_TRUE(window->QRessources()->locate(QStringLiteral("NUM_PLAN_RES"), 11));
        window->MenuItem7Click();
        // The question comes before the check: a refused delete shows the question and then the
        // warning.
        EXPECT_EQ(shownTexts(), QStringList{TFAM030A::DeleteResQuestion} + c.warnings);
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE where NUM_PLAN_RES = 11")),
                  allowed ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(itemOf(window->LineSourceRes, 11) != nullptr, !allowed);
    }
}

TEST_F(PlanningResourceViewsTest, ADragOntoAnotherResourceMovesTheReservationThere)
{
    // Owned by the current user, so no consent is involved and the test is about the resource
    // alone.
    reservation(10, 1, at(Tuesday, 9), at(Tuesday, 10), 2);
    for (bool week : {true, false}) {
        SCOPED_TRACE(week ? "week" : "day");
        // Puts the single reservation back on Clio at 09:00 before the second view is tried.
        run(QStringLiteral("update GEN_PLAN_RESSOURCE set NUM_GEN_RES = 1, DATE_DEB_PLAN_RES = ?, "
                           "DATE_FIN_PLAN_RES = ?"),
            {at(Tuesday, 9), at(Tuesday, 10)});
        auto window = open(week, Tuesday);
        ui::PlannerItemSource* source = week ? static_cast<ui::PlannerItemSource*>(window->LineSourceRes)
                                             : static_cast<ui::PlannerItemSource*>(window->DaySourceRes);
        ASSERT_EQ(source->items().size(), 1u);
        // Kangoo is only valid from the Wednesday: both views list it, the
        // week on its Sunday and the day view of Tuesday on its end, Wednesday.
        source->changeItem(0, ui::PlannerChange::Move, at(Tuesday, 14), at(Tuesday, 15), 1);
        EXPECT_TRUE(shownTexts().isEmpty());
        EXPECT_EQ(stored(QStringLiteral("select NUM_GEN_RES, DATE_DEB_PLAN_RES from GEN_PLAN_RESSOURCE")),
                  QStringLiteral("2|") + stamp(at(Tuesday, 14)));
        ASSERT_EQ(source->items().size(), 1u);
        // After the reload the item itself must stand on the second resource, which shows that the
        // stored number was translated back into a position.
        EXPECT_EQ(source->items()[0].resource, 1);
    }
}

TEST_F(PlanningResourceViewsTest, DeletingAsksFirstAndThePopUpNamesTheResource)
{
    reservation(10, 2, at(Thursday, 9), at(Thursday, 10), 2);
    auto window = open(true, Thursday);
    const ui::PlannerItem* item = itemOf(window->LineSourceRes, 10);
    ASSERT_NE(item, nullptr);
    // Called directly, as the menu is not really opened; it writes the name of the item's resource
    // into the captions.
    window->PlanResItemPopupPrepare(*item, window->popItemRes);
    EXPECT_EQ(window->MenuItem2->text(), QStringLiteral("Editer la réservation \"Kangoo\""));
    EXPECT_EQ(window->MenuItem7->text(), QStringLiteral("Supprimer la réservation  \"Kangoo\""));
    EXPECT_EQ(window->popItemRes->actions().indexOf(window->MenuItem7), 4);

    // A refusal first: the row must survive it, so that the same click can then delete it with
    // Yes.
    environment.messages.answers = {ui::MessageAnswer::No};
    window->MenuItem7Click();
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::DeleteResQuestion});
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE")), QStringLiteral("1"));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->MenuItem7Click();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE")), QStringLiteral("0"));
    EXPECT_TRUE(window->LineSourceRes->items().empty());
}

TEST_F(PlanningResourceViewsTest, APastedReservationKeepsItsDurationOnTheTargetAndHasNoStatus)
{
    // Lets user 2 act on the reservations of adviser 3; the paste is checked against the owner of
    // the copied reservation.
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 3)"));
    reservation(10, 1, at(Tuesday, 9), at(Tuesday, 11), 3, 929003, 928001, {}, QStringLiteral("Plein fait"));
    // Gives the source a modifying user and the information flag, to show which of the two the
    // copy takes over.
    run(QStringLiteral("update GEN_PLAN_RESSOURCE set SHOW_INFO_RESERVATION_RES = 1, NUM_CONS_MODIF_RES = 3"));
    auto window = open(true, Tuesday);
    // Nothing has been copied yet, so the entry is disabled and names no resource.
    window->popGridResPrepare(window->popGridRes);
    EXPECT_FALSE(window->Coller2->isEnabled());
    EXPECT_EQ(window->Coller2->text(), QStringLiteral("Coller"));

    ASSERT_TRUE(window->QRessources()->locate(QStringLiteral("NUM_PLAN_RES"), 10));
    window->Copier2Click();
    // The caption is worked out when the menu is prepared, so it has to be prepared again after
    // the copy.
    window->popGridResPrepare(window->popGridRes);
    EXPECT_TRUE(window->Coller2->isEnabled());
    EXPECT_EQ(window->Coller2->text(), QStringLiteral("Coller \"Clio\""));

    // On Kangoo (the second row) at 14:00 on Thursday.
    ASSERT_TRUE(selectCellAt(window->PlanRes, 1, at(Thursday, 14)));
    window->Coller2Click();
    EXPECT_TRUE(shownTexts().isEmpty());
    // The two hours from 09:00 to 11:00 become 14:00 to 16:00. Owner, modifying user 3, use and
    // remark follow the source; the status and the information flag come out empty.
    EXPECT_EQ(stored(QStringLiteral("select NUM_GEN_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES, NUM_CONS_RES, "
                                    "NUM_CONS_MODIF_RES, NUM_TYPE_RES, OBS_PLAN_RES, NUM_STATUT_RESERVATION_RES, "
                                    "SHOW_INFO_RESERVATION_RES from GEN_PLAN_RESSOURCE where NUM_PLAN_RES <> 10")),
              QStringLiteral("2|%1|%2|3|3|928001|Plein fait||").arg(stamp(at(Thursday, 14)), stamp(at(Thursday, 16))));
    EXPECT_EQ(keys(window->LineSourceRes).size(), 2);

    // Refused without the adviser's consent: nothing more is written.
    run(QStringLiteral("delete from LIA_CONS_PLAN"));
    // A free cell on another day, so that the missing consent is the sole reason for the refusal.
    ASSERT_TRUE(selectCellAt(window->PlanRes, 1, at(Friday, 9)));
    window->Coller2Click();
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::NoConsentText});
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE")), QStringLiteral("2"));
}

TEST_F(PlanningResourceViewsTest, APasteWhileAnotherUserReservesTheResourceWritesNothing)
{
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 3)"));
    reservation(10, 1, at(Tuesday, 9), at(Tuesday, 11));
    auto window = open(true, Tuesday);
    ASSERT_TRUE(window->QRessources()->locate(QStringLiteral("NUM_PLAN_RES"), 10));
    window->Copier2Click();
    ASSERT_TRUE(selectCellAt(window->PlanRes, 1, at(Thursday, 14)));
    {
        // Another attachment is writing a reservation of Kangoo.
        auto other = database.connect();
        // The lock must belong to another connection's transaction to stand in the paste's way.
        db::Transaction reserving(other.get());
        db::Query hold(other.get(), &reserving);
        // The row lock on Kangoo lasts until its transaction ends, so closing the query just below
        // does not release it.
        hold.setSql(QStringLiteral("select NUM_RES from GEN_RESSOURCE where NUM_RES = 2 with lock"));
        hold.open();
        hold.close();
        // The paste has to lock the same resource row; finding it held, it reports the resource as
        // taken and writes nothing.
        window->Coller2Click();
        EXPECT_EQ(shownTexts(), QStringList{reservations::TakenMessage});
        // Releases the resource, which allows the second paste further down.
        reserving.rollback();
    }
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE")), QStringLiteral("1"));
    // Once it is done, the paste goes through.
    environment.messages.shown.clear();
    // The copied reservation and the selected cell are still there after the failure, so the same
    // click succeeds without copying again.
    window->Coller2Click();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLAN_RESSOURCE")), QStringLiteral("2"));
}

TEST_F(PlanningResourceViewsTest, CreatingOnTheSelectedCellsReservesForTheCurrentUser)
{
    auto window = open(false, Wednesday, Vehicle, 1);
    ui::DayPlanner* day = window->PlanResDay;
    // One day with two vehicles, so column 1 is Kangoo, resource 2 in the stored row.
    ASSERT_EQ(day->columnCount(), 2);
    ASSERT_TRUE(selectCellAt(day, 1, at(Wednesday, 10)));
    window->MenuItem1Click();
    EXPECT_TRUE(shownTexts().isEmpty());
    // The window keeps the number of the reservation it has just created here; -1 means that none
    // was.
    ASSERT_NE(window->mID_Res_Insert, -1);
    // The current user 2 is both the owner and the modifying user of the new row.
    EXPECT_EQ(stored(QStringLiteral("select NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, NUM_CONS_RES, "
                                    "NUM_CONS_MODIF_RES from GEN_PLAN_RESSOURCE")),
              QStringLiteral("%1|2|%2|2|2").arg(window->mID_Res_Insert).arg(stamp(at(Wednesday, 10))));
    EXPECT_EQ(keys(window->DaySourceRes), QList<int>{window->mID_Res_Insert});
    // Then opened in its editor, which may change it.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].reservation, window->mID_Res_Insert);
    EXPECT_FALSE(opened[0].locked);
}

// Opening is allowed in each case; what varies is whether the editor comes up locked. User 1 and
// the owner need no consent, but the lock date holds for the owner too.
TEST_F(PlanningResourceViewsTest, AReservationOpensReadOnlyWithoutTheAdvisersConsentOrAtALockedDate)
{
    struct Case {
        const char* name;
        int user;
        bool consent;
        bool manager;
        bool dateLocked;
        QStringList warnings;
    } cases[] = {
        {"another adviser's, no consent", 2, false, false, false, {TFAM030A::ReadOnlyText}},
        {"another adviser's, with consent", 2, true, false, false, {}},
        {"another adviser's, a resource manager", 2, false, true, false, {}},
        {"another adviser's at a locked date", 2, true, false, true, {TFAM030A::DateLockedText}},
        {"user 1", 1, false, false, false, {}},
        {"his own", 3, false, false, false, {}},
        {"his own at a locked date", 3, false, false, true, {TFAM030A::DateLockedText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("delete from GEN_PLAN_RESSOURCE"));
        run(QStringLiteral("delete from LIA_CONS_PLAN"));
        reservation(10, 1, at(Tuesday, 9), at(Tuesday, 10));
        // The consent is recorded for the user of the case, who need not be user 2.
        if (c.consent)
            run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (?, 3)"), {c.user});
        run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 3"),
            {c.dateLocked ? QVariant(Tuesday) : QVariant()});
        environment.services.rights.clear();
        if (c.manager)
            environment.services.rights.insert(QStringLiteral("FIC_RESSOURCE/2"));
        // Signed in before the window is created, so that it loads and checks its rights as that
        // user.
        login(c.user);
        auto window = open(true, Tuesday);
        // Drops the entries of the earlier cases, so that the single entry expected below comes
        // from this double click.
        opened.clear();
        const ui::PlannerItem* item = itemOf(window->LineSourceRes, 10);
        ASSERT_NE(item, nullptr);
        // Raises the view's signal directly, which runs the same handler as a real double click
        // without needing a screen position.
        emit window->PlanRes->itemDoubleClicked(*item);
        EXPECT_EQ(shownTexts(), c.warnings);
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened[0].reservation, 10);
        // A warning and a locked editor go together: the user is told why he cannot change the
        // reservation.
        EXPECT_EQ(opened[0].locked, !c.warnings.isEmpty());
        EXPECT_EQ(window->currentReservationNumber().toInt(), 10);
    }
}

TEST_F(PlanningResourceViewsTest, TurningSwapsTheDayViewsTimeBarAndHeaderHeights)
{
    auto window = open(false, Wednesday);
    ui::DayPlanner* day = window->PlanResDay;
    ASSERT_EQ(day->axis(), ui::PlannerAxis::TimeLeft);
    // Emitting the signal runs the code that enables the entries, without showing the menu.
    window->popRessource->aboutToShow();
    EXPECT_TRUE(window->acTurnRessource->isEnabled());
    window->acTurnRessourceExecute();
    EXPECT_EQ(day->axis(), ui::PlannerAxis::TimeTop);
    // With the time across the top, the header's extent is 150, and it returns to 40 when turned
    // back. Both values have to be swapped, not just the axis.
    EXPECT_EQ(day->plannerGeometry().headerHeight(), 150);
    window->acTurnRessourceExecute();
    EXPECT_EQ(day->axis(), ui::PlannerAxis::TimeLeft);
    EXPECT_EQ(day->plannerGeometry().headerHeight(), 40);

    // The week view keeps its time bar across the top.
    window->pgRessource->setCurrentWidget(window->tsResSem);
    window->popRessource->aboutToShow();
    EXPECT_FALSE(window->acTurnRessource->isEnabled());
    const int height = window->PlanRes->plannerGeometry().headerHeight();
    // Executed although the entry is disabled: the action must also do nothing by itself while the
    // week view is shown.
    window->acTurnRessourceExecute();
    EXPECT_EQ(window->PlanRes->axis(), ui::PlannerAxis::TimeTop);
    EXPECT_EQ(window->PlanRes->plannerGeometry().headerHeight(), height);
}

TEST_F(PlanningResourceViewsTest, TheLegendShowsTheFiveStatusesInTheirColours)
{
    int number = 10;
    for (int status : {929001, 929002, 929003, 929004, 929005}) {
        const QDate day = Monday.addDays(number - 10);
        // One reservation a day from Monday to Friday, on the two vehicles in turn: even numbers
        // go to Clio, odd ones to Kangoo.
        reservation(number, 1 + number % 2, at(day, 9), at(day, 12), 3, status, 928001, {},
                    QStringLiteral("Réservation %1").arg(number));
        ++number;
    }
    auto window = open(true, Wednesday);
    QStringList texts;
    for (QLabel* label : window->legendRes)
        texts << label->text();
    // The labels are not in the order of the status numbers: "Refusée" stands before "Acceptée",
    // hence index 3 for the accepted colour below.
    EXPECT_EQ(texts, QStringList({"Formulée", "En cours", "Refusée", "Acceptée", "Autre ressource allouée"}));
    EXPECT_EQ(window->legendRes[3]->palette().color(QPalette::Window), planning::colours::Accept);
    EXPECT_TRUE(window->pnLegendRes->isVisible());
    EXPECT_EQ(window->btActionRes->menu(), window->popRessource);
    QStringList entries;
    for (QAction* action : window->popRessource->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({"Ajuster", "Tourner"}));
    EXPECT_EQ(window->LineSourceRes->items().size(), 5);
    const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/planning-resource-week.png")));
}

TEST(ResourceViewStatements, AreWrittenFromTheFiltersNumbersAndTheDates)
{
    // Wednesday 16 March is widened to its week, Monday 14 to Sunday 20. The range ends on the
    // 21st at midnight so that the whole Sunday is covered, and the validity is tested on the 14th
    // and the 20th.
    const QStringList week = planning::reservationWeekSql(QDate(2011, 3, 16), {927001, 7});
    EXPECT_EQ(week.join(QLatin1Char('\n')),
              QStringLiteral(
                  "select * from V_GEN_PLAN_RESSOURCE\n"
                  "WHERE (((DATE_DEB_PLAN_RES BETWEEN '14.03.2011' AND '21.03.2011')\n"
                  "OR (DATE_FIN_PLAN_RES BETWEEN '14.03.2011' AND '21.03.2011')\n"
                  "OR (DATE_DEB_PLAN_RES <'14.03.2011' AND DATE_FIN_PLAN_RES >'20.03.2011')))\n"
                  "AND ((cast('14.03.2011' as Date) between COALESCE(DATE_DEB_RES,cast('01.01.1800' as Date)) and "
                  "COALESCE(DATE_FIN_RES,cast('01.01.2800' as Date))) OR (cast('20.03.2011' as Date) between "
                  "COALESCE(DATE_DEB_RES,cast('01.01.1800' as Date)) and COALESCE(DATE_FIN_RES,cast('01.01.2800' as "
                  "Date))))\n"
                  "AND TYPE_RES=927001\n"
                  "AND NUM_ANTENNE_RES=7"));
    // With both filters at -1 no line is added for type or site, which leaves five. Three days
    // from the 18th give an upper bound of the 21st.
    const QStringList day = planning::reservationDaySql(QDate(2011, 3, 18), 3, {-1, -1});
    EXPECT_EQ(day.size(), 5);
    EXPECT_EQ(day[1], QStringLiteral("WHERE (((DATE_DEB_PLAN_RES BETWEEN '18.03.2011' AND '21.03.2011')"));
    // For the day view the spanning condition uses the first day on both sides: a reservation from
    // the 17th to the 25th is found here, as neither of its ends is in the range.
    EXPECT_EQ(day[3], QStringLiteral("OR (DATE_DEB_PLAN_RES <'18.03.2011' AND DATE_FIN_PLAN_RES >'18.03.2011')))"));
    // The type is given and the site is not, so the type line is followed by no site line and the
    // list ends with the sort by name.
    const QStringList resources = planning::resourceListSql({QDate(2011, 3, 14), QDate(2011, 3, 20)}, {927002, -1});
    EXPECT_EQ(resources.first(), QStringLiteral("select * from V_GEN_RESSOURCE"));
    EXPECT_EQ(resources[2], QStringLiteral("and TYPE_RES=927002"));
    EXPECT_EQ(resources.last(), QStringLiteral("order by LIBELLE_RES"));
}

// Uses its own database with demo data instead of the fixture, whose resources would change the
// counts. No type or site is set, so the filters seen are those the window starts with.
TEST(PlanningResourceViewsDemo, TheDemoWeeksReservationsShowOnTheVehiclesAndOnEveryResource)
{
    formtest::ensureApplication();
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> connection = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{connection.get()};
    Session::current().userNumber = 2;
    CurrentUser::attach(*connection, 2);
    {
        // The window lives in an inner block, so that it is destroyed before the user is cleared
        // and the connection closed.
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1200, 760);
        window->show();
        QApplication::processEvents();
        window->SetInactivePlan();
        window->pgPlan()->setCurrentWidget(window->tsRessources());
        window->pgRessource->setCurrentWidget(window->tsResSem);
        // The week shown is that of the day the test runs, so the demo data must hold reservations
        // around the current date.
        window->setPlanDate(QDate::currentDate());
        window->RefreshPlan();
        // The window opens on the vehicles of every site.
        EXPECT_EQ(window->lkTypeRes()->currentText(), QStringLiteral("Véhicule"));
        EXPECT_EQ(window->lkSite()->currentText(), QStringLiteral("Tous"));
        QStringList vehicles;
        for (const auto& row : window->PlanRes->resources())
            vehicles << row.name;
        EXPECT_EQ(vehicles, QStringList({"Clio", "Kangoo"}));
        EXPECT_GT(window->LineSourceRes->items().size(), 0u);
        window->lkTypeRes()->setCurrentIndex(0);
        // Lifting the type filter adds the resources that are not vehicles, which makes four in
        // all.
        EXPECT_EQ(window->PlanRes->resources().size(), 4);
        const size_t reservations = window->LineSourceRes->items().size();
        EXPECT_GE(reservations, 5u);
        QApplication::processEvents();
        const QString folder = QDir::tempPath() + QStringLiteral("/tamro-pictures");
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/planning-resource-week-demo.png")));
        window->close();
    }
    Session::current().userNumber = 0;
}
