// Editing on the planning window, on a real database: the three permission
// checks after a post, creating on a half-day or a day, the defaults of an
// absence, moving and stretching in the views, deleting an element or its
// series, copy and paste, opening an element under its adviser's consent, and
// a move of an element another attachment changed since the load.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UAM030B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "framework_test_support.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/planner_dataset_source.h"
#include "platform/ui/planner_day.h"
#include "platform/ui/planner_timeline.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

// GoogleTest looks PrintTo up by argument-dependent lookup, and QString lives in the global
// namespace. Moved into the unnamed namespace below, this would no longer be found and a failed
// comparison would not print the text readably.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Monday 14 March 2011.
const QDate Monday(2011, 3, 14);

QDateTime at(QDate day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// GoogleTest builds a new fixture for each test, so a test starts with its own database,
// environment and recorded dialogs. Rounds of a loop inside one test do share them, which is why
// the loops below empty the tables they use.
class PlanningEditingTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the database already exists when the first
    // statement goes out. Ends logged in as adviser 2, the user the tests act as unless they log
    // in again.
    PlanningEditingTest()
    {
        formtest::ensureApplication();
        run(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
        // Inserted after the update above, so the row carries its own VISU_PLAN_CONS of 1.
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS, ORDER_CONS) "
                           "values (3, 'TROIS', 'Agent', 1, 3)"));
        // "update or insert ... matching" leaves a single link per adviser even where the database
        // already holds one.
        for (int adviser = 1; adviser <= 3; ++adviser)
            run(QStringLiteral("update or insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, 2) "
                               "matching (NUM_CONS_LIA, NUM_GRP_LIA)"),
                {adviser});
        // These four hours are what the creation test expects back: the day runs 08:30 to 17:30,
        // the morning ends at 12:00 and the afternoon starts at 13:30.
        environment.services.params.insert(QStringLiteral("PLAN_AM_DEBUT"), QStringLiteral("08:30"));
        environment.services.params.insert(QStringLiteral("PLAN_AM_FIN"), QStringLiteral("12:00"));
        environment.services.params.insert(QStringLiteral("PLAN_PM_DEBUT"), QStringLiteral("13:30"));
        environment.services.params.insert(QStringLiteral("PLAN_PM_FIN"), QStringLiteral("17:30"));
        // The copies' numbers come from the generator, past the test's own.
        run(QStringLiteral("alter sequence INC_NUM_PLAN restart with 1000"));
        login(2);
    }
    // The session outlives the fixture, so the user number is put back to 0 and does not leak into
    // the next test.
    ~PlanningEditingTest() override { Session::current().userNumber = 0; }

    // The user is held in two places, the session and the attachment to the window's connection.
    // Both are set together so that they cannot name different advisers. Call it before open(), as
    // the permission cases do when they switch between users 1 and 2.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database.connection, user);
    }

    // Goes through the database's path and not through the connection the window uses, so a test
    // can change rows behind an open window's back. Values are bound to the question marks in
    // order.
    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // Writes the row directly, without the window and its checks, so a test can set up states the
    // window would refuse. The action is 920001 and the label "Élément n". Elements given the same
    // series value form one series; by default there is none.
    void element(int number, int adviser, const QDateTime& start, const QDateTime& end, int locked = 0,
                 const QVariant& series = {})
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, VERROU_PLAN, NUM_PERIODICITE_PLAN) "
                           "values (?, ?, ?, ?, 920001, ?, ?, ?)"),
            {number, adviser, start, end, QStringLiteral("Élément %1").arg(number), locked, series});
    }

    // Reads on a connection and transaction of its own, so it sees what was committed and not what
    // the window merely holds. Columns are joined by "|" and rows by "/": three rows of one number
    // give "1/3/4", an empty column gives nothing between its bars, and no row gives an empty
    // text.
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
                // Date-times get a fixed format here, so the expected texts do not depend on how
                // the field would write them itself.
                values << (value.typeId() == QMetaType::QDateTime
                               ? value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                               : query.field(i)->asString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('/'));
    }

    // Returns a shown and loaded planning window. The page is passed as a function because the tab
    // only exists once the window does. The replaced showModal keeps a pointer to the fixture, so
    // the window must not outlive the test.
    std::unique_ptr<TFAM030A> open(QWidget* (*page)(TFAM030A&), QDate date, int adviser = -1)
    {
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1100, 700);
        // Stands in for the modal loop, which would otherwise wait for a user. It answers Rejected
        // at once. A test that must look inside the dialog puts its own function here after
        // open().
        window->showModal = [this](QDialog& dialog) {
            opened << &dialog;
            // The number is read now, while the dialog is alive; the pointers kept in opened are
            // only good for telling whether something was shown.
            if (auto* editor = qobject_cast<TFAM030B*>(&dialog))
                openedElements << editor->QPlan->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger();
            return int(QDialog::Rejected);
        };
        window->show();
        QApplication::processEvents();
        window->SetInactivePlan();
        window->setPlanDate(date);
        window->pgRdv()->setCurrentWidget(page(*window));
        window->mNUM_CONS = adviser;
        window->edJour()->setValue(1);
        // Called once the date, page, adviser and day count are set, so that the load uses all of
        // them.
        window->RefreshPlan();
        // Messages raised while opening are dropped, so shownTexts() reports what the test itself
        // caused.
        environment.messages.shown.clear();
        return window;
    }
    static QWidget* dayPage(TFAM030A& window) { return window.tsRDVJour(); }
    static QWidget* weekPage(TFAM030A& window) { return window.tsRDVSem; }
    static QWidget* absencePage(TFAM030A& window) { return window.tsRdvConges; }

    // Moves an element as a drag writes it back.
    static void drag(TFAM030A& window, ui::PlannerItemSource* source, int number, const QDateTime& start,
                     const QDateTime& end, ui::PlannerChange change = ui::PlannerChange::Move)
    {
        const auto& items = source->items();
        for (int index = 0; index < int(items.size()); ++index)
            if (items[size_t(index)].key.toInt() == number) {
                // The item keeps its resource, so a drag here changes times and not the adviser.
                // The function returns at once because the items reference belongs to the source
                // and must not be read after a change.
                source->changeItem(index, change, start, end, items[size_t(index)].resource);
                return;
            }
        // FAIL() leaves this function only; the calling test goes on, and its later checks may
        // fail as a consequence.
        FAIL() << "element " << number << " not shown";
    }

    // The texts come in the order they were shown, and they add up until a test or open() clears
    // them.
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& box : environment.messages.shown)
            texts << box.text;
        return texts;
    }

    // Must be declared before the environment, which is built from this database's connection and
    // destroyed first.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    QList<QDialog*> opened;
    QList<int> openedElements;
};

} // namespace

// Each case stores one element of adviser 3, moves it from 9:00 to 11:00 through the dataset, then
// compares the messages, the stored row and the window's row. The table shows that a failing check
// does not hide the next ones, and that user 1 passes the lock and consent checks but not the date
// check.
TEST_F(PlanningEditingTest, EveryFailingCheckIsShownAndTheElementStaysAsStored)
{
    struct Case {
        const char* name;
        int user;
        int locked;
        bool consent; // the current user authorised by adviser 3
        bool dateLocked;
        // In the order the window shows them; an empty list means the move must be stored.
        QStringList warnings;
    } cases[] = {
        {"locked by another adviser", 2, 1, true, false, {TFAM030A::LockedText}},
        {"no consent", 2, 0, false, false, {TFAM030A::NoConsentText}},
        {"date locked", 2, 0, true, true, {TFAM030A::DateLockedText}},
        {"all three", 2, 1, false, true, {TFAM030A::LockedText, TFAM030A::NoConsentText, TFAM030A::DateLockedText}},
        {"user 1 and a locked element", 1, 1, false, false, {}},
        {"user 1 at a locked date", 1, 0, false, true, {TFAM030A::DateLockedText}},
        {"allowed", 2, 0, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("delete from GEN_PLANNING"));
        run(QStringLiteral("delete from LIA_CONS_PLAN"));
        element(10, 3, at(Monday, 9), at(Monday, 10), c.locked);
        if (c.consent)
            run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (?, 3)"), {c.user});
        // The date is written in both cases, as NULL when not locked, so that a lock from the
        // previous case does not remain. Locking at Monday refuses an element on that same Monday:
        // the locked day is itself included.
        run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 3"),
            {c.dateLocked ? QVariant(Monday) : QVariant()});
        login(c.user);
        auto window = open(dayPage, Monday);
        // The row changed anyway (a fixed item cannot be dragged): the post
        // runs the checks.
        db::Query* planner = window->QPlanner();
        ASSERT_TRUE(planner->locate(QStringLiteral("NUM_PLAN"), 10));
        planner->edit();
        planner->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->setValue(at(Monday, 11));
        planner->fieldByName(QStringLiteral("DATE_TIME_FIN_PLAN"))->setValue(at(Monday, 12));
        planner->post();
        EXPECT_EQ(shownTexts(), c.warnings);
        // Warnings of any kind mean the post was refused: the start stays at 9:00, otherwise it
        // becomes 11:00.
        const QDateTime expected = c.warnings.isEmpty() ? at(Monday, 11) : at(Monday, 9);
        EXPECT_EQ(stored(QStringLiteral("select DATE_TIME_DEB_PLAN from GEN_PLANNING where NUM_PLAN = 10")),
                  expected.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        // The window must agree with the database: after a refusal its row has to be back at 9:00
        // and not keep the 11:00 typed in. The row is located again so that element 10 is surely
        // the one read.
        ASSERT_TRUE(planner->locate(QStringLiteral("NUM_PLAN"), 10));
        EXPECT_EQ(planner->fieldByName(QStringLiteral("DATE_TIME_DEB_PLAN"))->asDateTime(), expected);
    }
}

// The same 14:00 cell is selected in each case. Day, morning and afternoon ignore its time and
// take the working hours; the plain creation takes the half-hour of the cell, 14:00 to 14:30.
TEST_F(PlanningEditingTest, CreatingOnTheDayOrTheMorningTakesTheWorkingHoursAndOpensTheElement)
{
    struct Case {
        void (TFAM030A::*create)();
        QTime start, end;
    } cases[] = {
        {&TFAM030A::acNewDayClick, QTime(8, 30), QTime(17, 30)},
        {&TFAM030A::acNewMatClick, QTime(8, 30), QTime(12, 0)},
        {&TFAM030A::acNewPMClick, QTime(13, 30), QTime(17, 30)},
        {&TFAM030A::acCreateClick, QTime(14, 0), QTime(14, 30)},
    };
    for (const Case& c : cases) {
        run(QStringLiteral("delete from GEN_PLANNING"));
        // The list belongs to the fixture, so numbers from the previous case would still be in it.
        openedElements.clear();
        auto window = open(dayPage, Monday, 2);
        ui::DayPlanner* day = window->PlanIndiv;
        // Turns 14:00 into a visible row of half-hours: 14 * 60 = 840 minutes, less the rows
        // hidden before the first one. With a first slot of 16 (8:00) this gives (840 - 480) / 30
        // = 12.
        const int slot = (14 * 60 - day->plannerGeometry().firstSlot() * 30) / 30;
        day->selectCells(0, slot, slot);
        // Guards the calculation above; with a wrong cell the plain creation would fail for a
        // misleading reason.
        ASSERT_EQ(day->selectionStart(), at(Monday, 14));
        (window.get()->*c.create)();
        EXPECT_TRUE(shownTexts().isEmpty());
        // There is no where clause, so this also proves that a single row was created. The row is
        // there although the dialog was answered with Rejected: the element is stored
        // independently of that answer.
        EXPECT_EQ(stored(QStringLiteral("select NUM_PLAN, NUM_CONS_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, "
                                        "NUM_CONS_MODIF_PLAN from GEN_PLANNING")),
                  QStringLiteral("%1|2|920001|Rendez-vous|2").arg(window->mID_Insert));
        EXPECT_EQ(stored(QStringLiteral("select DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN from GEN_PLANNING")),
                  QDateTime(Monday, c.start).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QLatin1Char('|')
                      + QDateTime(Monday, c.end).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        EXPECT_EQ(openedElements, QList<int>{window->mID_Insert});
        EXPECT_EQ(window->mItemCreate, 0);
    }
}

// With PLAN_ACT_DEFAULT set, the absence page still gives its own action, 920005, with a type and
// the label RTT. The week page takes the default action and finds its label in REF_SP.
TEST_F(PlanningEditingTest, ANewAbsenceGetsItsDefaultsAndTheDefaultActionItsLabel)
{
    run(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values (920003, "
                       "920, 'Réunion') matching (NUM_REF_SP)"));
    // Set before the window is opened. The creation test leaves this parameter out and gets action
    // 920001 with "Rendez-vous".
    environment.services.params.insert(QStringLiteral("PLAN_ACT_DEFAULT"), QStringLiteral("920003"));
    auto window = open(absencePage, Monday, 2);
    window->PlanRTT->selectCells(0, 2, 2);
    window->acCreateClick();
    EXPECT_EQ(stored(QStringLiteral("select NUM_ACTION_PLAN, NUM_TYP_ABSENT_PLAN, LIBELLE_PLAN, PRIVEE_PLAN, "
                                    "VERROU_PLAN, RDV_EXT_PLAN, VEH_PLAN from GEN_PLANNING")),
              QStringLiteral("920005|921002|RTT|0|0|0|0"));

    // The absence is removed so that the next query returns the new element alone.
    run(QStringLiteral("delete from GEN_PLANNING"));
    window = open(weekPage, Monday, 2);
    window->PlanSem->selectCells(0, 2, 2);
    window->acCreateClick();
    EXPECT_EQ(stored(QStringLiteral("select NUM_ACTION_PLAN, NUM_TYP_ABSENT_PLAN, LIBELLE_PLAN from GEN_PLANNING")),
              QStringLiteral("920003||Réunion"));
}

// Three drags with three outcomes: a locked element is refused without a message, a move to a
// locked date is refused with one, and a stretch past midnight is stored but cut to 19:00 on the
// starting day.
TEST_F(PlanningEditingTest, DraggingIsRefusedWhereTheRulesSayAndStretchingEndsTheDayAt19)
{
    element(1, 3, at(Monday, 9), at(Monday, 10), 1); // another adviser's, locked
    element(2, 2, at(Monday.addDays(3), 9), at(Monday.addDays(3), 10)); // moved to a locked date
    element(3, 2, at(QDate(2011, 3, 31), 9), at(QDate(2011, 3, 31), 10)); // stretched in the week view
    // Adviser 3's consent is given, so that the lock alone can be what stops element 1.
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 3)"));
    // Adviser 2 is locked up to Tuesday the 15th. Element 2 on Thursday the 17th is still free,
    // but its target on Monday the 14th is not; element 3 on the 31st is not affected.
    run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 2"), {Monday.addDays(1)});
    auto window = open(weekPage, Monday);
    drag(*window, window->LineSource, 1, at(Monday, 11), at(Monday, 12));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(
        stored(QStringLiteral("select extract(hour from DATE_TIME_DEB_PLAN) from GEN_PLANNING where NUM_PLAN = 1")),
        QStringLiteral("9"));

    drag(*window, window->LineSource, 2, at(Monday, 9), at(Monday, 10));
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::DateLockedText});
    EXPECT_EQ(
        stored(QStringLiteral("select extract(day from DATE_TIME_DEB_PLAN) from GEN_PLANNING where NUM_PLAN = 2")),
        QStringLiteral("17"));
    // Starts as false, so an element that vanished from the view fails the check just like one
    // shown at the wrong time.
    bool shownAsStored = false;
    for (const ui::PlannerItem& item : window->LineSource->items())
        if (item.key.toInt() == 2)
            shownAsStored = item.start == at(Monday.addDays(3), 9);
    EXPECT_TRUE(shownAsStored);

    // The week holding the 31st: its last visible hour ends on 1 April 7 h.
    environment.messages.shown.clear();
    window = open(weekPage, QDate(2011, 3, 28));
    drag(*window, window->LineSource, 3, at(QDate(2011, 3, 31), 9), at(QDate(2011, 4, 1), 7),
         ui::PlannerChange::Resize);
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("select DATE_TIME_FIN_PLAN from GEN_PLANNING where NUM_PLAN = 3")),
              QStringLiteral("31/03/2011 19:00:00"));
}

TEST_F(PlanningEditingTest, DeletingAnOccurrenceOrItsSeries)
{
    // 0 answers No to the series question and 1 answers Yes; the first question, whether to delete
    // at all, is answered Yes in both rounds.
    for (int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        run(QStringLiteral("delete from GEN_PLANNING"));
        // Elements 1 to 3 share series 7 and element 4 has none, so element 4 must survive both
        // rounds.
        element(1, 2, at(Monday, 9), at(Monday, 10), 0, 7);
        element(2, 2, at(Monday.addDays(1), 9), at(Monday.addDays(1), 10), 0, 7);
        element(3, 2, at(Monday.addDays(2), 9), at(Monday.addDays(2), 10), 0, 7);
        element(4, 2, at(Monday, 14), at(Monday, 15));
        auto window = open(weekPage, Monday);
        // Supprimer1Click works on the dataset's current row, so the element has to be located
        // first.
        ASSERT_TRUE(window->QPlanner()->locate(QStringLiteral("NUM_PLAN"), 2));
        // Answers are used up in the order of the questions: deletion first, then the series.
        environment.messages.answers = {ui::MessageAnswer::Yes,
                                        answer ? ui::MessageAnswer::Yes : ui::MessageAnswer::No};
        window->Supprimer1Click();
        EXPECT_EQ(shownTexts(), (QStringList{TFAM030A::DeleteQuestion, TFAM030A::DeleteSeriesQuestion}));
        // Yes to the series removes 1, 2 and 3 and leaves "4"; No removes element 2 alone and
        // leaves "1/3/4".
        EXPECT_EQ(stored(QStringLiteral("select NUM_PLAN from GEN_PLANNING order by NUM_PLAN")),
                  answer ? QStringLiteral("4") : QStringLiteral("1/3/4"));
        EXPECT_FALSE(window->inDelete);
    }
    // A refusal by the checks brings the element back.
    run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 2"), {Monday.addDays(5)});
    // Carries on from the loop's last round, which left element 4 alone in the table. The lock now
    // set at Saturday the 19th covers its Monday.
    auto window = open(weekPage, Monday);
    ASSERT_TRUE(window->QPlanner()->locate(QStringLiteral("NUM_PLAN"), 4));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->Supprimer1Click();
    // Element 4 belongs to no series, so the series question does not come up and one answer is
    // enough.
    EXPECT_EQ(shownTexts(), (QStringList{TFAM030A::DeleteQuestion, TFAM030A::DateLockedText}));
    EXPECT_EQ(stored(QStringLiteral("select NUM_PLAN from GEN_PLANNING order by NUM_PLAN")), QStringLiteral("4"));
    EXPECT_TRUE(window->QPlanner()->locate(QStringLiteral("NUM_PLAN"), 4));
}

// The source is locked and belongs to adviser 3. Copying it must work all the same, because the
// lock check does not apply to a paste, while consent and the locked date still do.
TEST_F(PlanningEditingTest, CopyAndPasteUnderChecksTwoAndThreeKeepingTheCopy)
{
    element(1, 3, at(Monday, 9), at(Monday, 10), 1);
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 3)"));
    auto window = open(dayPage, Monday);
    // Before anything is copied, the entry is disabled and names no element.
    window->popGridPopupPrepare(window->popGrid);
    EXPECT_FALSE(window->Coller1->isEnabled());
    EXPECT_EQ(window->Coller1->text(), QStringLiteral("Coller"));

    ASSERT_TRUE(window->QPlanner()->locate(QStringLiteral("NUM_PLAN"), 1));
    window->Copier1Click();
    window->popGridPopupPrepare(window->popGrid);
    EXPECT_TRUE(window->Coller1->isEnabled());
    EXPECT_EQ(window->Coller1->text(), QStringLiteral("Coller \"Élément 1\""));

    // Onto adviser 2's column at 14:00 (columns follow the advisers' order).
    ui::DayPlanner* day = window->PlanIndiv;
    // Asked of the source instead of assumed, since the column depends on which advisers are shown
    // and in what order.
    const int column = window->DaySourceIndiv()->resourceIndex(2);
    const int slot = (14 * 60 - day->plannerGeometry().firstSlot() * 30) / 30;
    day->selectCells(column, slot, slot);
    window->Coller1Click();
    EXPECT_TRUE(shownTexts().isEmpty()); // a locked element may be copied: the copy is not locked
    // The paste takes adviser and start from the selected cell and keeps the source's length of
    // one hour, hence 14:00 to 15:00. The lock is not carried over.
    EXPECT_EQ(stored(QStringLiteral("select NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, VERROU_PLAN from "
                                    "GEN_PLANNING where NUM_PLAN <> 1")),
              QStringLiteral("2|14/03/2011 14:00:00|14/03/2011 15:00:00|0"));

    // Refused at a locked date: nothing created, the copy kept.
    run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 2"), {Monday});
    // Two half-hours further down, so at 15:00, right after the first copy; the date lock is then
    // what refuses the paste.
    day->selectCells(column, slot + 2, slot + 2);
    window->Coller1Click();
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::DateLockedText});
    // The original and the first copy; the refused paste added nothing.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLANNING")), QStringLiteral("2"));
    EXPECT_EQ(window->mPlanCopie, 1);
}

// Runs through three levels for user 2: adviser 3 forbids opening, adviser 3 allows opening but
// has given no consent to change, and the user's own element is fully open.
TEST_F(PlanningEditingTest, OpeningFollowsTheAdvisersConsentAndTakesTheWaitingPerson)
{
    element(1, 3, at(Monday, 9), at(Monday, 10));
    element(2, 2, at(Monday, 11), at(Monday, 12));
    run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                       "values (500, 0, 'A035', 0, 'LE GALL')"));
    // A value of 1 refuses other users and 0 lets them open. The change to 0 below takes effect on
    // the window already open.
    run(QStringLiteral("update GEN_CONSEILLER set OPT_OTHER_OPEN_PLAN_CONS = 1 where NUM_CONS = 3"));
    auto window = open(dayPage, Monday);
    window->OpenPlanElement(1);
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::NoOpenText});
    EXPECT_TRUE(opened.isEmpty());

    // Allowed to open, not to change: read-only.
    run(QStringLiteral("update GEN_CONSEILLER set OPT_OTHER_OPEN_PLAN_CONS = 0 where NUM_CONS = 3"));
    environment.messages.shown.clear();
    // False at first, so the check below also fails if no editor was shown.
    bool lockedEditor = false;
    // Replaces the recorder set by open(), so opened and openedElements no longer grow from here
    // on.
    window->showModal = [&](QDialog& dialog) {
        lockedEditor = qobject_cast<TFAM030B*>(&dialog)->locked();
        return int(QDialog::Rejected);
    };
    window->OpenPlanElement(1);
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::ReadOnlyText});
    EXPECT_TRUE(lockedEditor);

    // A person waiting from the favourites goes into the next opened element.
    environment.messages.shown.clear();
    // Set by hand in place of a choice in the favourites; 500 is the person inserted above.
    window->mNextNumIndiv = 500;
    window->showNextPersonCaption(QStringLiteral("Rendez-vous pour LE GALL"));
    QVariant person;
    window->showModal = [&](QDialog& dialog) {
        auto* editor = qobject_cast<TFAM030B*>(&dialog);
        // Read while the editor is up, since its dataset cannot be relied on after OpenPlanElement
        // returns.
        person = editor->QPlan->fieldByName(QStringLiteral("NUM_INDIV_PLAN"))->value();
        lockedEditor = editor->locked();
        return int(QDialog::Rejected);
    };
    window->OpenPlanElement(2);
    EXPECT_TRUE(shownTexts().isEmpty());
    // Still true from the read-only step, so false here also proves that the new function ran.
    EXPECT_FALSE(lockedEditor);
    EXPECT_EQ(person.toInt(), 500);
    // The waiting person is used once: left at 500, it would go into the following element too.
    EXPECT_EQ(window->mNextNumIndiv, 0);
}

// The window loads the element at 9:00, then the row is changed outside it. Both a drag and a
// delete must notice this, store nothing, and leave the window showing the outside change.
TEST_F(PlanningEditingTest, AMoveOfAnElementChangedElsewhereSinceTheLoadStoresNothing)
{
    element(1, 2, at(Monday, 9), at(Monday, 10));
    auto window = open(dayPage, Monday);
    // Another attachment moves it after the load.
    run(QStringLiteral("update GEN_PLANNING set DATE_TIME_DEB_PLAN = ?, DATE_TIME_FIN_PLAN = ?, DATE_SYNCHRO_PLAN = "
                       "current_timestamp where NUM_PLAN = 1"),
        {at(Monday, 15), at(Monday, 16)});
    drag(*window, window->DaySourceIndiv(), 1, at(Monday, 10), at(Monday, 11));
    EXPECT_EQ(shownTexts(), QStringList{TFAM030A::ChangedElsewhereText});
    // 15 is the outside change; 10 would mean the drag had overwritten it.
    EXPECT_EQ(stored(QStringLiteral("select extract(hour from DATE_TIME_DEB_PLAN) from GEN_PLANNING")),
              QStringLiteral("15"));
    // The window has also read the row again, so the user sees 15:00 and not the old or the
    // dragged time.
    ASSERT_EQ(window->DaySourceIndiv()->items().size(), 1u);
    EXPECT_EQ(window->DaySourceIndiv()->items()[0].start, at(Monday, 15));

    // Nor does a delete.
    run(QStringLiteral("update GEN_PLANNING set DATE_TIME_DEB_PLAN = ?, DATE_SYNCHRO_PLAN = current_timestamp + 1 "
                       "where NUM_PLAN = 1"),
        {at(Monday, 14)});
    // Dropped so that the message from the drag is not counted with those of the delete. The stamp
    // above is set a day ahead to make it differ from the one written before.
    environment.messages.shown.clear();
    environment.messages.answers = {ui::MessageAnswer::Yes};
    ASSERT_TRUE(window->QPlanner()->locate(QStringLiteral("NUM_PLAN"), 1));
    window->Supprimer1Click();
    EXPECT_EQ(shownTexts(), (QStringList{TFAM030A::DeleteQuestion, TFAM030A::ChangedElsewhereText}));
    EXPECT_EQ(stored(QStringLiteral("select extract(hour from DATE_TIME_DEB_PLAN) from GEN_PLANNING")),
              QStringLiteral("14"));
    // As loaded, it goes.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    // The test does not refresh the window: the refused delete has itself brought the row up to
    // date, so the same action now goes through.
    ASSERT_TRUE(window->QPlanner()->locate(QStringLiteral("NUM_PLAN"), 1));
    window->Supprimer1Click();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLANNING")), QStringLiteral("0"));
}

TEST_F(PlanningEditingTest, ThePopUpsNameTheClickedElementAndTheActionMenuFollowsTheView)
{
    element(1, 2, at(Monday, 9), at(Monday, 10));
    element(2, 2, at(Monday, 14), at(Monday, 15));
    auto window = open(dayPage, Monday);
    ui::PlannerItem clicked;
    for (const ui::PlannerItem& item : window->DaySourceIndiv()->items())
        if (item.key.toInt() == 2)
            clicked = item;
    // A default item has no valid key, so this stops the test if element 2 was not among the
    // items.
    ASSERT_TRUE(clicked.key.isValid());
    window->PlanIndivItemPopupPrepare(clicked, window->popItem);
    EXPECT_EQ(window->itemSelected->text(), QStringLiteral("Editer \"Élément 2\""));
    EXPECT_EQ(window->Supprimer1->text(), QStringLiteral("Supprimer \"Élément 2\""));
    // Preparing the menu also makes the clicked element the current one, so the menu's actions
    // apply to element 2 and not to the row that was current before.
    EXPECT_EQ(window->currentPlanNumber().toInt(), 2);

    // Turning is offered in the day view and weekends in the week view; the absence view has
    // neither.
    struct Case {
        QWidget* (*page)(TFAM030A&);
        bool turn, weekends;
    } cases[] = {{dayPage, true, false}, {weekPage, false, true}, {absencePage, false, false}};
    for (const Case& c : cases) {
        window->pgRdv()->setCurrentWidget(c.page(*window));
        window->popPlanningPopupPrepare();
        EXPECT_EQ(window->acTourner->isEnabled(), c.turn);
        EXPECT_EQ(window->acVoirWeekends->isEnabled(), c.weekends);
        EXPECT_TRUE(window->acAjuster->isEnabled());
        EXPECT_FALSE(window->acPlanifierReunion->isVisible());
    }
    // The loop ended on the absence page, where turning is disabled, so the day page is brought
    // back first.
    window->pgRdv()->setCurrentWidget(window->tsRDVJour());
    // Each call switches the axis. With time along the top the header grows to 150; the second
    // call returns to time on the left and a header of 40.
    window->acTurnPlannerExecute();
    EXPECT_EQ(window->PlanIndiv->axis(), ui::PlannerAxis::TimeTop);
    EXPECT_EQ(window->PlanIndiv->plannerGeometry().headerHeight(), 150);
    EXPECT_EQ(window->PlanIndiv->plannerGeometry().headerTextHeight(), 150);
    window->acTurnPlannerExecute();
    EXPECT_EQ(window->PlanIndiv->axis(), ui::PlannerAxis::TimeLeft);
    EXPECT_EQ(window->PlanIndiv->plannerGeometry().headerHeight(), 40);
    EXPECT_EQ(window->PlanIndiv->plannerGeometry().headerAlignment(), Qt::AlignCenter);
}
