// The planning window on a real database: the column limit, what each view
// loads for whom, the views held still by SetInactivePlan, the reload guard,
// the first showing, another attachment's commits, the due tasks and pending
// invitations, and pictures of the four pages.

#include "modules/planning/UAM030A.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_month.h"
#include "platform/ui/planner_timeline.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

// Drives the planning window against a real database and compares the rows it loads, the planner
// items it builds and the messages it shows. The main fixture prepares thirteen advisers in one
// group, the working hours and a current user; a second fixture uses the demonstration data to
// open and picture the pages. A test usually writes its elements, opens the window, sets view,
// date, adviser and number of days while reloading is held, and then loads once. Rows are written
// outside the window's own calls, so they appear only after a load. The session's user number is
// shared by the whole process and is reset after each test.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Monday 14 March 2011.
const QDate Monday(2011, 3, 14);

// User 2 is logged in by default, and group 2 is the one the window opens on.
class PlanningWindowTest : public ::testing::Test {
protected:
    // The hour parameters are set here, before a window exists. A test that needs another value
    // replaces it before calling open().
    PlanningWindowTest()
    {
        formtest::ensureApplication();
        run(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
        // The number is padded to two digits, so adviser 3 is NOM03. ORDER_CONS follows the
        // number, which lets tests find an adviser by column position.
        for (int adviser = 3; adviser <= 13; ++adviser)
            run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, "
                               "ORDER_CONS) values (?, ?, ?, 1, ?)"),
                {adviser, QStringLiteral("NOM%1").arg(adviser, 2, 10, QLatin1Char('0')), QStringLiteral("prénom"),
                 adviser});
        // Matching on both columns leaves an existing membership as one row, so the group ends
        // with exactly thirteen members whether or not advisers 1 and 2 were already in it.
        for (int adviser = 1; adviser <= 13; ++adviser)
            run(QStringLiteral("update or insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, 2) "
                               "matching (NUM_CONS_LIA, NUM_GRP_LIA)"),
                {adviser});
        environment.services.params.insert(QStringLiteral("PLAN_AM_DEBUT"), QStringLiteral("08:30"));
        environment.services.params.insert(QStringLiteral("PLAN_AM_FIN"), QStringLiteral("12:00"));
        environment.services.params.insert(QStringLiteral("PLAN_PM_DEBUT"), QStringLiteral("13:30"));
        environment.services.params.insert(QStringLiteral("PLAN_PM_FIN"), QStringLiteral("17:30"));
        login(2);
    }
    // Without this the next test in the process would start with this test's user.
    ~PlanningWindowTest() override { Session::current().userNumber = 0; }

    // The user is recorded twice: in the session for the program's code and on the attachment for
    // the database's views. Both must name the same adviser.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database.connection, user);
    }

    // Works from the database path and not from the window's connection, so the row has to be
    // committed before the window can load it.
    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // Not private and of action 920001 unless stated. The number is also the key that loaded()
    // returns, so tests compare these numbers directly.
    void element(int number, int adviser, const QDateTime& start, const QDateTime& end, int action = 920001,
                 int isPrivate = 0)
    {
        run(QStringLiteral(
                "insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, PRIVEE_PLAN) values (?, ?, ?, ?, ?, ?, ?)"),
            {number, adviser, start, end, action, QStringLiteral("Élément %1").arg(number), isPrivate});
    }

    // SetParam comes before show(), and the events are processed so that the first showing is over
    // before a test changes anything.
    std::unique_ptr<TFAM030A> open()
    {
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1100, 700);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Shows one view of one adviser (-1 everyone) from a date.
    void showView(TFAM030A& window, QWidget* page, QDate date, int adviser, int days = 1)
    {
        // Holding the plan first keeps the date, page and day changes below from each starting a
        // load of a half-set view. RefreshPlan then loads once with all of them in place.
        window.SetInactivePlan();
        window.setPlanDate(date);
        window.pgRdv()->setCurrentWidget(page);
        window.mNUM_CONS = adviser;
        window.edJour()->setValue(days);
        window.RefreshPlan();
    }

    // Walks the planner query to its end and leaves it there. The numbers are sorted as text, so
    // "10" would come before "2"; the tests keep to single digits.
    QStringList loaded(TFAM030A& window) const
    {
        QStringList numbers;
        db::Query* planner = window.QPlanner();
        for (planner->first(); !planner->eof(); planner->next())
            numbers << planner->fieldByName(QStringLiteral("NUM_PLAN"))->asString();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // Declared before the environment, which is built on its connection. Members are destroyed in
    // reverse order, so the connection outlives the environment.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

QDateTime at(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

} // namespace

// One column is drawn per adviser and day. Thirteen advisers over five days make 65 and are
// refused, twelve make 60 and load.
TEST_F(PlanningWindowTest, ThirteenAdvisersOverFiveDaysAreRefusedAndTwelveLoad)
{
    element(1, 3, at(Monday, 9), at(Monday, 10));
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1, 1);
    ASSERT_EQ(window->PlanIndiv->resources().size(), 13);
    // Kept to show that a refusal leaves the planner as it was drawn, and not emptied or half
    // rebuilt.
    const int columnsBefore = window->PlanIndiv->columnCount();
    environment.messages.shown.clear();
    window->edJour()->setValue(5); // reloads: 65 columns
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.shown.first().text,
              QStringLiteral("Le nombre de colonnes à afficher simultanément est trop important pour être lisible "
                             "!\nVeuillez reconsidérer votre sélection"));
    EXPECT_EQ(window->PlanIndiv->columnCount(), columnsBefore);
    // The refusal leaves the load early and still has to clear the guard, or the window would go
    // on looking busy.
    EXPECT_FALSE(window->InRefresh);

    // Taking adviser 13 out of the group is enough to drop the column; the adviser's own row
    // stays. The five days are still set for the reload.
    run(QStringLiteral("delete from LIA_CONS_GRP where NUM_CONS_LIA = 13 and NUM_GRP_LIA = 2"));
    environment.messages.shown.clear();
    window->RefreshPlan();
    EXPECT_TRUE(environment.messages.shown.isEmpty());
    EXPECT_EQ(window->PlanIndiv->columnCount(), 60);
    EXPECT_EQ(loaded(*window), QStringList{QStringLiteral("1")});
}

// An element belongs to a view when it overlaps the period, so element 3, which starts a month
// before and ends a month after, is in the day, the week and the agenda.
TEST_F(PlanningWindowTest, EachViewLoadsItsPeriodAndTheAgendaOneAdviser)
{
    element(1, 2, at(Monday, 9), at(Monday, 10)); // the day
    element(2, 3, at(Monday.addDays(2), 9), at(Monday.addDays(2), 10)); // the week
    element(3, 2, at(Monday.addDays(-30), 9), at(Monday.addDays(30), 10)); // spans everything
    element(4, 2, at(QDate(2011, 3, 28), 9), at(QDate(2011, 3, 28), 17), 920005); // an absence of the month
    element(5, 3, at(QDate(2011, 4, 5), 9), at(QDate(2011, 4, 5), 10)); // in the agenda's margin only
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1);
    EXPECT_EQ(loaded(*window), (QStringList{"1", "3"}));
    showView(*window, window->tsRDVSem, Monday, -1);
    EXPECT_EQ(loaded(*window), (QStringList{"1", "2", "3"}));
    showView(*window, window->tsRdvConges, Monday, -1);
    // Element 3 also covers this month but is not an absence, so only element 4, with action
    // 920005, is loaded.
    EXPECT_EQ(loaded(*window), (QStringList{"4"}));
    // The agenda shows one adviser: "Tout le monde" becomes the current user.
    showView(*window, window->tsRDVMois, Monday, -1);
    // The change is written back to the member and to the chooser, so both name the adviser whose
    // agenda is really shown.
    EXPECT_EQ(window->mNUM_CONS, 2);
    EXPECT_EQ(window->lstCons()->currentData().toInt(), 2);
    EXPECT_EQ(loaded(*window), (QStringList{"1", "3", "4"}));
    // Its month note is made for the current user.
    EXPECT_EQ(window->edNote->toPlainText(), QStringLiteral("Notes de mars 2011:"));
    showView(*window, window->tsRDVMois, Monday, 3);
    // Posted at once, committed by the next load.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_PLANNING_NOTES where NUM_CONS_PNT = 2 and "
                                             "MOIS_PNT = 3 and ANNEE_PNT = 2011")),
              1);
    // 5 April is outside March, but the agenda loads a margin of days around the month.
    EXPECT_EQ(loaded(*window), (QStringList{"2", "5"}));
    // The agenda is now adviser 3's while the user is still 2, and another adviser's note may be
    // read but not typed in.
    EXPECT_TRUE(window->edNote->isReadOnly());
}

// A private element is seen by its own adviser and by user 1. Element 3, with action 920006,
// appears only while the works option is checked, so user 2 goes from 1, 3, 4 to 1, 4 without it.
TEST_F(PlanningWindowTest, PrivateElementsAreTheirAdvisersAndUserOnesWorksOnlyWhenAsked)
{
    element(1, 2, at(Monday, 9), at(Monday, 10), 920001, 1);
    element(2, 3, at(Monday, 9), at(Monday, 10), 920001, 1);
    element(3, 3, at(Monday, 11), at(Monday, 12), 920006);
    element(4, 3, at(Monday, 14), at(Monday, 15));
    struct Case {
        int user;
        bool works;
        QStringList expected;
    } cases[] = {
        {1, true, {"1", "2", "3", "4"}},
        {2, true, {"1", "3", "4"}},
        {3, true, {"2", "3", "4"}},
        {2, false, {"1", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // Done before the window opens, so that its first load already runs for this user.
        login(c.user);
        auto window = open();
        window->acVoirTravaux->setChecked(c.works);
        // The same rows are expected from the day and the week, as all four elements fall on the
        // Monday.
        for (QWidget* page : {window->tsRDVJour(), window->tsRDVSem}) {
            showView(*window, page, Monday, -1);
            EXPECT_EQ(loaded(*window), c.expected);
        }
    }
}

TEST_F(PlanningWindowTest, HeldStillBySetInactivePlanUntilTheNextLoad)
{
    element(1, 2, at(Monday, 9), at(Monday, 10));
    element(2, 2, at(Monday.addDays(7), 9), at(Monday.addDays(7), 10));
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1);
    ASSERT_EQ(loaded(*window), QStringList{"1"});
    // From here the date, the page and the day count all change, and the rows and both item
    // sources must stay as they are until RefreshPlan.
    window->SetInactivePlan();
    window->setPlanDate(Monday.addDays(7));
    window->pgRdv()->setCurrentWidget(window->tsRDVSem);
    window->edJour()->setValue(2);
    EXPECT_EQ(loaded(*window), QStringList{"1"});
    // An inactive source is how the held state shows: the query keeps its old rows, but the
    // planners are no longer fed from it.
    EXPECT_FALSE(window->DaySourceIndiv()->active());
    EXPECT_FALSE(window->LineSource->active());
    window->RefreshPlan();
    // The week is now that of 21 March, which holds element 2 alone.
    EXPECT_EQ(loaded(*window), QStringList{"2"});
    EXPECT_TRUE(window->LineSource->active());
    EXPECT_EQ(window->LineSource->items().size(), 1u);
    // Loaded again, the controls reload by themselves.
    window->pgRdv()->setCurrentWidget(window->tsRDVJour());
    EXPECT_EQ(loaded(*window), (QStringList{"2"}));
}

TEST_F(PlanningWindowTest, OnlyTheActiveChildReloads)
{
    element(1, 2, at(Monday, 9), at(Monday, 10));
    // Built by hand and not with open(), because the window has to be inside the MDI area before
    // it is shown.
    auto window = std::make_unique<TFAM030A>();
    TFAM030A* planning = window.get();
    // The sub-window takes ownership through release(). The plain pointer taken above stays usable
    // for as long as the sub-window lives.
    QMdiSubWindow* sub = environment.main->mdiArea()->addSubWindow(window.release());
    planning->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
    sub->show();
    QApplication::processEvents();
    environment.main->mdiArea()->setActiveSubWindow(sub);
    showView(*planning, planning->tsRDVJour(), Monday, -1);
    EXPECT_EQ(loaded(*planning), QStringList{"1"});
    auto* other = environment.main->mdiArea()->addSubWindow(new QWidget);
    other->show();
    environment.main->mdiArea()->setActiveSubWindow(other);
    // Lets the change of active child take effect before the reload is tried.
    QApplication::processEvents();
    element(2, 2, at(Monday, 11), at(Monday, 12));
    planning->RefreshPlan();
    // Element 2 is already in the database, so its absence shows that RefreshPlan did nothing for
    // an inactive child.
    EXPECT_EQ(loaded(*planning), QStringList{"1"});
    environment.main->mdiArea()->setActiveSubWindow(sub);
    planning->RefreshPlan();
    EXPECT_EQ(loaded(*planning), (QStringList{"1", "2"}));
}

// Without the option the window opens on everyone, today, for one day. With it, it opens on the
// current user alone, from Monday, for five days.
TEST_F(PlanningWindowTest, TheFirstShowingFollowsTheStartUpOption)
{
    const QDate today = QDate::currentDate();
    {
        // The block destroys the first window before the option is set, so the second one starts
        // afresh.
        auto window = open();
        EXPECT_EQ(window->mNUM_GROUPE, 2);
        EXPECT_EQ(window->mNUM_CONS, -1);
        EXPECT_EQ(window->planDate(), today);
        EXPECT_EQ(window->edJour()->value(), 1);
        EXPECT_TRUE(window->acVoirTravaux->isChecked());
        EXPECT_EQ(window->lstCons()->currentText(), QStringLiteral("Tout le monde"));
        EXPECT_EQ(window->mNUM_TYPE_RES, 927001);
    }
    environment.services.options.insert(QStringLiteral("OPT_PLANNING_VUE_CONS"));
    auto window = open();
    EXPECT_EQ(window->mNUM_CONS, 2);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday. On a Wednesday this adds 1 - 3 = -2 days
    // and gives the Monday.
    EXPECT_EQ(window->planDate(), today.addDays(1 - today.dayOfWeek()));
    EXPECT_EQ(window->edJour()->value(), 5);
    EXPECT_EQ(window->PlanIndiv->resources().size(), 1);
}

TEST_F(PlanningWindowTest, AnElementAnotherAttachmentCommitsShowsAtTheNextLoad)
{
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1);
    // The window has already loaded once when the row arrives, so the later load must not go on
    // reading the older state of the database.
    EXPECT_TRUE(loaded(*window).isEmpty());
    auto other = database.connect();
    testdb::execute(*other,
                    QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                   "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, PRIVEE_PLAN) values (9, 3, ?, ?, 920001, 0)"),
                    {at(Monday, 9), at(Monday, 10)});
    window->RefreshPlan();
    EXPECT_EQ(loaded(*window), QStringList{"9"});
}

// User 2 is shown the tasks received or requested by that user. Task 2, from adviser 3 to adviser
// 3, therefore never appears, and task 1 appears only once finished tasks are asked for.
TEST_F(PlanningWindowTest, DueTasksAndPendingInvitationsDecorateTheDayView)
{
    // A fixed date despite its name; the due dates and the date shown both come from it.
    const QDate today = Monday;
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, DATE_ECH_TAC, STATUT_TAC, COMPLETION_TAC, "
                       "NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (1, 'Fini', ?, 1, 100, 3, 2)"),
        {today});
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, DATE_ECH_TAC, STATUT_TAC, COMPLETION_TAC, "
                       "NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (2, 'Le sien', ?, 0, 10, 3, 3)"),
        {today});
    run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, DATE_ECH_TAC, STATUT_TAC, COMPLETION_TAC, "
                       "NUM_CONS_TAC, NUM_CONS_DEM_TAC) values (3, 'Le mien', ?, 0, 40, 2, 2)"),
        {today});
    // The meeting is adviser 3's and the invitation is for adviser 2, so the pending mark has to
    // appear in adviser 2's column.
    element(1, 3, at(today, 14), at(today, 16));
    run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (1, 2)"));
    auto window = open();
    window->acVoirTaches->setChecked(true);
    showView(*window, window->tsRDVJour(), today, -1);
    // Gives each header item as task@adviser. The item holds a column number, which is turned into
    // a resource and then into the adviser's key, so "3@2" is task 3 above adviser 2.
    const auto headerTasks = [&window] {
        QStringList tasks;
        for (const ui::PlannerItem& item : window->PlanIndiv->overlayItems())
            if (item.kind == ui::PlannerItemKind::Header)
                tasks << item.hiddenCaption + QLatin1Char('@')
                        + window->PlanIndiv->resources()
                              .at(window->PlanIndiv->plannerGeometry().resourceOfColumn(item.resource))
                              .key.toString();
        std::sort(tasks.begin(), tasks.end());
        return tasks;
    };
    EXPECT_EQ(headerTasks(), QStringList{"3@2"});
    // No RefreshPlan follows: checking the action has to update the overlay by itself.
    window->acVoirTachesAchevees->setChecked(true);
    EXPECT_EQ(headerTasks(), (QStringList{"1@3", "3@2"}));
    for (const ui::PlannerItem& item : window->PlanIndiv->overlayItems()) {
        if (item.hiddenCaption == QLatin1String("1")) {
            // The finished task is told apart by a fill other than the default one. The list
            // compared above already proved that the item is there.
            EXPECT_NE(item.look.fillFrom, ui::PlannerItemLook{}.fillFrom);
        }
    }

    // These point into the planner's overlay items, so nothing may reload the planner before the
    // last check on them.
    QList<const ui::PlannerItem*> invitations;
    for (const ui::PlannerItem& item : window->PlanIndiv->overlayItems())
        if (item.kind == ui::PlannerItemKind::Background)
            invitations << &item;
    ASSERT_EQ(invitations.size(), 1);
    EXPECT_EQ(invitations.first()->subject, QStringLiteral("Invitation en cours"));
    EXPECT_EQ(invitations.first()->start, at(today, 14));
    // With a single day shown there is one column per adviser, so the item's column number can be
    // used directly as the resource index.
    EXPECT_EQ(window->PlanIndiv->resources().at(invitations.first()->resource).key.toInt(), 2);
    EXPECT_EQ(invitations.first()->look.fillFrom, QColor(0xFF, 0xF5, 0xB8));
}

// An adviser's element can be moved by the user only when a row of LIA_CONS_PLAN links the two.
// Otherwise it is drawn in italics and fixed.
TEST_F(PlanningWindowTest, AnElementOfAnAdviserWhoDidNotAuthoriseIsItalicAndFixed)
{
    element(1, 3, at(Monday, 9), at(Monday, 10));
    element(2, 4, at(Monday, 11), at(Monday, 12));
    // Links user 2 with adviser 4 and leaves adviser 3 without a link.
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 4)"));
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1);
    for (const ui::PlannerItem& item : window->DaySourceIndiv()->items()) {
        SCOPED_TRACE(item.key.toString().toStdString());
        // The key is the element's number, not the adviser's: element 2 belongs to adviser 4.
        const bool authorised = item.key.toInt() == 2;
        EXPECT_EQ(item.look.italicCaption, !authorised);
        EXPECT_EQ(item.fixed, !authorised);
    }
    // Shows that the loop really met both elements and did not pass on an empty list.
    EXPECT_EQ(window->DaySourceIndiv()->items().size(), 2u);
}

TEST_F(PlanningWindowTest, TheBuildersColourWeekEndsAndHolidaysHideHoursAndShadeTheLunch)
{
    // An adviser without a first name must be labelled by the name alone, with no stray initial
    // after it.
    run(QStringLiteral("update GEN_CONSEILLER set PNOM_CONS = '' where NUM_CONS = 3"));
    run(QStringLiteral("insert into GEN_CALENDAR (DATE_CAL, FERIER_CAL) values ('2011-03-14', 1)"));
    // Leaves three advisers, so three days make nine columns.
    run(QStringLiteral("delete from LIA_CONS_GRP where NUM_CONS_LIA > 3"));
    auto window = open();
    // Friday 11 March 2011 and two days: the Saturday and the Sunday columns;
    // from the Saturday, the holiday Monday as well.
    showView(*window, window->tsRDVJour(), QDate(2011, 3, 11), -1, 3);
    // The reference is used again after later loads, so it relies on the planner keeping the same
    // geometry object.
    const ui::PlannerGeometry& day = window->PlanIndiv->plannerGeometry();
    ASSERT_EQ(window->PlanIndiv->resources().size(), 3);
    // Slots are half-hours from midnight, so slot 20 is 10:00, well inside working hours. The
    // colour found there is that of the day and not of the lunch break.
    const auto dayOff = [&day](int column) { return day.cellColour(column, 20) == QColor(0xFF, 0xF5, 0xB8); };
    // Columns are grouped by day, then by adviser: 0 to 2 are the Friday, 3 to 5 the Saturday and
    // 6 to 8 the Sunday.
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(dayOff(column), column >= 3) << column;
    showView(*window, window->tsRDVJour(), QDate(2011, 3, 12), -1, 3);
    for (int column = 0; column < 9; ++column)
        EXPECT_TRUE(dayOff(column)) << column;
    // 12:00 to 13:30 shades three half-hours.
    showView(*window, window->tsRDVJour(), QDate(2011, 3, 15), -1, 1);
    // Slot 24 starts at 12:00 and slot 26 ends at 13:30. Slots 23 and 27 are tested as well, to
    // catch a shading that is one too long on either side.
    for (int slot = 23; slot <= 27; ++slot)
        EXPECT_EQ(day.cellColour(0, slot) == day.inactiveColour(), slot >= 24 && slot <= 26) << slot;
    EXPECT_EQ(window->PlanIndiv->resources().at(2).name, QStringLiteral("NOM03"));
    EXPECT_EQ(window->PlanIndiv->resources().at(0).name, QStringLiteral("DUPONT A."));

    // 08:30 and 17:30 hide 8 hours before and 5 after each day of the week.
    showView(*window, window->tsRDVSem, QDate(2011, 3, 16), -1);
    EXPECT_EQ(window->PlanSem->timeScale().hiddenAtStart(), 8 * 60); // minutes
    EXPECT_EQ(window->PlanSem->timeScale().hiddenAtEnd(), 5 * 60);
    // 24 hours less 8 and 5 leave 11 one-hour slots a day. Five days give 55 slots, and the last
    // index is 54.
    EXPECT_EQ(window->PlanSem->lastSlot(), 5 * 11 - 1);
    // The date asked for was Wednesday the 16th; the week is brought back to its Monday.
    EXPECT_EQ(window->PlanSem->startDate(), Monday);
    EXPECT_EQ(window->PlanSem->resources().at(0).name, QStringLiteral("DUPONT\nAnne"));
    window->acVoirWeekends->setChecked(true);
    // Showing the week-end adds two days of 11 slots, which makes the last index 76, again without
    // an explicit reload.
    EXPECT_EQ(window->PlanSem->lastSlot(), 7 * 11 - 1);
    showView(*window, window->tsRdvConges, QDate(2011, 2, 10), -1);
    EXPECT_EQ(window->PlanRTT->caption(), QStringLiteral("Planning des absences : 2/2011"));
}

TEST_F(PlanningWindowTest, AnUnreadableHourParameterWarnsOnceAndTheLoadGoesOn)
{
    // Replaces the fixture's 17:30 before the window opens, so the value checked at the end is the
    // window's own fallback.
    environment.services.params.insert(QStringLiteral("PLAN_PM_FIN"), QStringLiteral("tard"));
    element(1, 2, at(Monday, 9), at(Monday, 10));
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1);
    // Another load after the first showing and showView, to prove that the warning is not repeated
    // each time.
    window->RefreshPlan();
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_TRUE(environment.messages.shown.first().text.contains(QStringLiteral("PLAN_PM_FIN")));
    EXPECT_EQ(loaded(*window), QStringList{"1"});
    // The hour is held as a fraction of a day, so multiplying by 24 gives 17.5, that is 17:30.
    EXPECT_DOUBLE_EQ(window->hours().pmEnd * 24, 17.5);
}

TEST_F(PlanningWindowTest, TheMonthNoteTypedIsKeptWhenTheWindowCloses)
{
    auto window = open();
    showView(*window, window->tsRDVMois, Monday, 2);
    // Nothing is saved by hand after this; closing the window has to store the text.
    window->edNote->setPlainText(QStringLiteral("Notes de mars 2011:\nappeler la banque"));
    // Closing frees the window.
    QPointer<TFAM030A> closing = window.release();
    // The window deletes itself once closed, so the unique_ptr had to give it up first or it would
    // be freed twice. The QPointer becomes null when the window is gone.
    closing->close();
    // No event loop is running in the test, so the deferred deletion has to be delivered
    // explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    // A separate attachment sees only committed rows, so this proves that the note was committed
    // and not merely posted.
    auto other = database.connect();
    EXPECT_EQ(testdb::firstValue(*other,
                                 QStringLiteral("select LIBELLE_PNT from GEN_PLANNING_NOTES where "
                                                "NUM_CONS_PNT = 2 and MOIS_PNT = 3 and ANNEE_PNT = 2011"))
                  .toString(),
              QStringLiteral("Notes de mars 2011:\nappeler la banque"));
}

TEST_F(PlanningWindowTest, ALoadThatFailsLeavesTheWindowFreeToLoadAgain)
{
    element(1, 2, at(Monday, 9), at(Monday, 10));
    auto window = open();
    showView(*window, window->tsRDVJour(), Monday, -1);
    // Makes the load throw part of the way through, which tests that the guard is also released on
    // an exception.
    environment.services.connectionLost = true;
    EXPECT_THROW(window->RefreshPlan(), db::DatabaseError);
    EXPECT_FALSE(window->InRefresh);
    environment.services.connectionLost = false;
    // The same window must load normally again, without being reopened.
    window->RefreshPlan();
    EXPECT_EQ(loaded(*window), QStringList{"1"});
}

namespace {

// The demonstration database as `tamro-db demo` makes it.
class PlanningDemoTest : public ::testing::Test {
protected:
    // The hours are read from the demonstration database's own parameters, so the pages are drawn
    // with the values stored there.
    PlanningDemoTest()
    {
        formtest::ensureApplication();
        for (const char* name : {"PLAN_AM_DEBUT", "PLAN_AM_FIN", "PLAN_PM_DEBUT", "PLAN_PM_FIN"})
            environment.services.params.insert(
                QString::fromLatin1(name),
                testdb::firstValue(*connection, QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = ?"),
                                   {QString::fromLatin1(name)})
                    .toString());
    }
    ~PlanningDemoTest() override { Session::current().userNumber = 0; }

    // The order of these three members matters: the connection needs the path and the environment
    // needs the connection, and members are initialised in the order they are declared.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> connection = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{connection.get()};
};

} // namespace

// User 1 is included because that user also sees other advisers' private elements, so the pages
// can differ from those of adviser 2.
TEST_F(PlanningDemoTest, TheFourPagesOpenFilledForAnAdviserAndForUserOne)
{
    for (int user : {2, 1}) {
        SCOPED_TRACE(user);
        Session::current().userNumber = user;
        CurrentUser::attach(*connection, user);
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1200, 760);
        window->show();
        QApplication::processEvents();
        const QDate monday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
        struct Page {
            QWidget* page;
            const char* picture;
        } pages[] = {{window->tsRDVJour(), "day"},
                     {window->tsRDVSem, "week"},
                     {window->tsRDVMois, "agenda"},
                     {window->tsRdvConges, "absences"}};
        for (const Page& p : pages) {
            SCOPED_TRACE(p.picture);
            // Held again for each page, so that the settings below lead to one load and not to
            // several.
            window->SetInactivePlan();
            window->setPlanDate(QDate::currentDate());
            // The agenda shows a single adviser, so adviser 2 is named there for both users; the
            // other pages show everyone.
            window->mNUM_CONS = p.page == window->tsRDVMois ? 2 : -1;
            window->edJour()->setValue(p.page == window->tsRDVJour() ? 5 : 1);
            window->pgRdv()->setCurrentWidget(p.page);
            // The day page starts on the Monday so that its five days are a working week. The
            // other pages work out their period from today.
            window->setPlanDate(p.page == window->tsRDVJour() ? monday : QDate::currentDate());
            window->RefreshPlan();
            // The period follows the current date, so this needs demonstration elements that lie
            // around the day of the run.
            EXPECT_GT(window->QPlanner()->recordCount(), 0);
            QApplication::processEvents();
            // The pictures go beside the test program, under names such as planning-day-user2.png,
            // and a later run overwrites them.
            EXPECT_TRUE(window->grab().save(
                QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("planning-%1-user%2.png").arg(QString::fromLatin1(p.picture)).arg(user))));
        }
        // Compared with an empty list, so that a failure prints the faults that were found.
        EXPECT_EQ(formtest::pictureFaults(*window,
                                          {{"btAction", 13},
                                           {"btActualiser", 35},
                                           {"btFermerIndiv", 121},
                                           {"btFermerTemps", 121},
                                           {"btActionRes", 13},
                                           {"btActualiserRes", 35},
                                           {"btFermerRes", 121}}),
                  QStringList());
        // The other pages show their own tool bar; their contents come with their own loads.
        window->pgPlan()->setCurrentWidget(window->tsRessources());
        // isVisible() is true only when the parents are shown too, so this relies on the window
        // having been shown above.
        EXPECT_TRUE(window->ToolBarRessource->isVisible());
        EXPECT_FALSE(window->ToolBarIndiv->isVisible());
        window->pgPlan()->setCurrentWidget(window->tsTime);
        EXPECT_TRUE(window->ToolBarTemps->isVisible());
        window->pgPlan()->setCurrentWidget(window->tsRDV());
        EXPECT_TRUE(window->ToolBarIndiv->isVisible());
        // Changing the outer pages must not leave a load marked as running.
        EXPECT_FALSE(window->InRefresh);
    }
}
