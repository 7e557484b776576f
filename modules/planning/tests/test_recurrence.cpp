// Series of planning elements: the walk of the copy dates for every kind of
// rule, then the recurrence dialog on a real database (the head's marker,
// the copies of a weekly series, a refused series that leaves nothing).

#include "modules/planning/UAM030K.h"
#include "modules/planning/URecurrence.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "framework_test_support.h"
#include "platform/db/database_error.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

// Checks copy dates in two layers. The first calls the date walk directly from a table of rules
// and flattens its result, or its refusal, into one string that can be compared. The second drives
// the dialog against a database holding one committed element, number 900, then reads the outcome
// through a separate connection, so that what is compared is what was committed. The session's
// user number is shared state: the fixture sets it before a dialog is opened and puts it back to 0
// afterwards.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

using planning::RecurrenceEnd;
using planning::RecurrenceError;
using planning::RecurrenceKind;
using planning::RecurrenceRule;

namespace {

QDate day(const char* iso)
{
    return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Copies come back as ISO dates separated by spaces, and a refusal as its message after "! ". One
// string can thus hold either outcome, and a refusal can't be mistaken for a series without
// copies.
QString walk(const char* head, const char* first, const RecurrenceRule& rule, const RecurrenceEnd& end)
{
    try {
        QStringList days;
        for (const QDateTime& copy : planning::recurrenceCopies(day(head), QTime(9, 30), day(first), rule, end)) {
            // The hour is checked here because the joined string holds dates only. EXPECT is
            // needed: the ASSERT macros return void and would not compile in a function returning
            // QString.
            EXPECT_EQ(copy.time(), QTime(9, 30));
            days << copy.date().toString(Qt::ISODate);
        }
        return days.join(u' ');
    } catch (const RecurrenceError& refused) {
        return QStringLiteral("! ") + refused.message();
    }
}

// Day numbers run from 1 for Monday to 7 for Sunday, while the flags are indexed from 0, so
// weekly(1, {1, 3}) sets days[0] and days[2]. A number outside 1 to 7 would index past the week.
RecurrenceRule weekly(int every, std::initializer_list<int> dayNumbers)
{
    RecurrenceRule rule{RecurrenceKind::Weekly, every, {}};
    for (int number : dayNumbers)
        rule.days[number - 1] = true;
    return rule;
}

// The first member chooses between the two ends: false here, so the count decides and the date
// stays null.
RecurrenceEnd after(int occurrences)
{
    return {false, {}, occurrences};
}

// The end by date, with the count left at 0. The last day itself still belongs to the series.
RecurrenceEnd until(const char* last)
{
    return {true, day(last), 0};
}

} // namespace

// 2027-01-04 is a Monday, 2027-01-06 a Wednesday.
TEST(RecurrenceWalk, GivesTheCopyStartsOfEachRule)
{
    // The count covers candidates, not copies, and a candidate on the head's own day is counted
    // but not copied: every 2 days, 2 occurrences from the 4th gives the 4th and the 6th, so one
    // copy. For a weekly rule the count is in rounds of the ticked days: Monday and Wednesday 3
    // times is 6 dates, less the head, so 5 copies.
    struct Case {
        const char* what;
        const char* head;
        // The first candidate date. When it differs from the head's day it becomes a copy itself:
        // head on the 4th, start on the 5th, 2 occurrences give the 5th and the 6th.
        const char* first;
        // A monthly step can cross several years: December 2026 plus 13 months is month 25, which
        // is January 2028, and plus 25 months is month 37, January 2029. A day that does not exist
        // in the month reached refuses the whole series instead of moving to a nearby day.
        RecurrenceRule rule;
        // The kind of end decides what a week with no ticked day means. With a count the walk
        // would never reach its number, so it is refused; with a date it simply runs out and gives
        // no copy.
        RecurrenceEnd end;
        // Written in the form walk() returns, "! " included for a refusal.
        const char* expected;
    } cases[] = {
        {"every 2 days, 2 occurrences from the head's day",
         "2027-01-04",
         "2027-01-04",
         {RecurrenceKind::EveryNDays, 2, {}},
         after(2),
         "2027-01-06"},
        {"working days, 5 occurrences from a Wednesday",
         "2027-01-06",
         "2027-01-06",
         {RecurrenceKind::WorkingDays, 1, {}},
         after(5),
         "2027-01-07 2027-01-08 2027-01-11 2027-01-12"},
        {"weekly Monday and Wednesday, 3 occurrences from a Monday", "2027-01-04", "2027-01-04", weekly(1, {1, 3}),
         after(3), "2027-01-06 2027-01-11 2027-01-13 2027-01-18 2027-01-20"},
        {"every 2 weeks Monday and Sunday: the Sunday before a copied Monday", "2027-01-01", "2027-01-04",
         weekly(2, {1, 7}), after(3), "2027-01-04 2027-01-17 2027-01-18 2027-01-31 2027-02-01 2027-02-14"},
        {"monthly on the 31st stops at the first short month",
         "2027-01-31",
         "2027-01-31",
         {RecurrenceKind::Monthly, 1, {}},
         after(3),
         "! La date du 31/2/2027 n'existe pas : aucune répétition n'a été créée."},
        {"monthly on the 15th",
         "2027-01-15",
         "2027-01-15",
         {RecurrenceKind::Monthly, 1, {}},
         after(3),
         "2027-02-15 2027-03-15"},
        {"December every 13 months gives January of the year after next",
         "2026-12-15",
         "2026-12-15",
         {RecurrenceKind::Monthly, 13, {}},
         after(2),
         "2028-01-15"},
        {"December every 25 months wraps twice",
         "2026-12-15",
         "2026-12-15",
         {RecurrenceKind::Monthly, 25, {}},
         after(2),
         "2029-01-15"},
        {"yearly on 29 February",
         "2028-02-29",
         "2028-02-29",
         {RecurrenceKind::Yearly, 1, {}},
         after(2),
         "! La date du 29/2/2029 n'existe pas : aucune répétition n'a été créée."},
        {"every 4 years on 29 February",
         "2028-02-29",
         "2028-02-29",
         {RecurrenceKind::Yearly, 4, {}},
         after(2),
         "2032-02-29"},
        {"a moved start makes the first candidate a copy",
         "2027-01-04",
         "2027-01-05",
         {RecurrenceKind::EveryNDays, 1, {}},
         after(2),
         "2027-01-05 2027-01-06"},
        {"the end date is inclusive",
         "2027-01-04",
         "2027-01-04",
         {RecurrenceKind::EveryNDays, 1, {}},
         until("2027-01-06"),
         "2027-01-05 2027-01-06"},
        {"an end date before the start gives no copy",
         "2027-01-04",
         "2027-01-04",
         {RecurrenceKind::EveryNDays, 1, {}},
         until("2027-01-03"),
         ""},
        {"weekly to an end date, Tuesdays", "2027-01-04", "2027-01-04", weekly(1, {2}), until("2027-01-19"),
         "2027-01-05 2027-01-12 2027-01-19"},
        {"weekly with no day, counted, never ends: refused", "2027-01-04", "2027-01-04", weekly(1, {}), after(2),
         "! Veuillez cocher au moins un jour de la semaine."},
        {"weekly with no day to an end date makes nothing", "2027-01-04", "2027-01-04", weekly(1, {}),
         until("2027-02-04"), ""},
        {"one occurrence on the head's day copies nothing",
         "2027-01-04",
         "2027-01-04",
         {RecurrenceKind::EveryNDays, 1, {}},
         after(1),
         ""},
    };
    // The label is printed on failure, and EXPECT lets the remaining rules run after one has
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.head, c.first, c.rule, c.end), QString::fromUtf8(c.expected)) << c.what;
}

namespace {

// Members are built before the constructor body runs, so the database is already open when the
// rows are inserted. Each test gets a new fixture object and so starts again from the single head.
class RecurrenceDialogTest : public ::testing::Test {
protected:
    RecurrenceDialogTest()
    {
        // Qt needs an application object before any widget is created, so this comes before a test
        // can open a dialog.
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        CurrentUser::attach(*database.connection, 1);
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                           "values (7, 'MARTIN', 'Paul', 1)"));
        // The head: Monday 4 January 2027, 9:30 to 11:00, for adviser 7.
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, VERROU_PLAN) "
                           "values (900, 7, '2027-01-04 09:30', '2027-01-04 11:00', 920003, 'Réunion d''équipe', 1)"));
    }
    // The session outlives the fixture, so user 1 would otherwise remain current for tests that
    // run later in the same process.
    ~RecurrenceDialogTest() override { Session::current().userNumber = 0; }

    // The element is loaded before the dialog is shown. Showing it matters to the tests: in Qt a
    // child's isVisible() is false as long as its window is hidden, so the panel checks would fail
    // without it.
    std::unique_ptr<TFAM030K> openDialog()
    {
        auto dialog = std::make_unique<TFAM030K>();
        dialog->OpenElement(900);
        dialog->show();
        QApplication::processEvents();
        return dialog;
    }

    // Reads through a new connection on each call, which can't see uncommitted work of the
    // dialog's own transaction. A row found here has therefore really been committed. A null comes
    // back as an empty string.
    QString stored(const QString& sql) const
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }

    void run(const QString& sql) const { frameworktest::execute(database.path, sql, {}); }

    formtest::FormTestDatabase database;
    // Declared after the database because it takes its connection; members are destroyed in
    // reverse order, so it also goes first.
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(RecurrenceDialogTest, OpensOnTheHeadsDayWithTheDefaults)
{
    auto dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Périodicité de rendez-vous"));
    EXPECT_EQ(dialog->edDateDebut->date(), QDate(2027, 1, 4));
    // The end date starts equal to the start date, but it has no effect yet since the end by count
    // is the one ticked.
    EXPECT_EQ(dialog->edDateFin->date(), QDate(2027, 1, 4));
    EXPECT_TRUE(dialog->cbOccur->isChecked());
    EXPECT_EQ(dialog->edOccur->value(), 2);
    EXPECT_EQ(dialog->period(), TFAM030K::Hebdomadaire);
    EXPECT_TRUE(dialog->panHebdo->isVisible());
    EXPECT_FALSE(dialog->panQuotidien->isVisible());
    EXPECT_EQ(dialog->heureDEB, QTime(9, 30));
    // Changing the end date chooses the end by date.
    dialog->edDateFin->setDate(QDate(2027, 2, 1));
    EXPECT_TRUE(dialog->cbFinLe->isChecked());
    // The value has to differ from the default 2: a spin box signals only a real change, and
    // setting the same number again would not switch the choice back.
    dialog->edOccur->setValue(5);
    EXPECT_TRUE(dialog->cbOccur->isChecked());
}

TEST_F(RecurrenceDialogTest, TheHeadIsMarkedAlsoWithoutAnyCopy)
{
    auto dialog = openDialog();
    // The default weekly period has no day ticked and would be refused with a count, so the daily
    // one is chosen to reach a valid series. Its one occurrence falls on the head's day, which
    // leaves nothing to copy.
    dialog->setPeriod(TFAM030K::Quotidien);
    dialog->edOccur->setValue(1);
    ASSERT_TRUE(dialog->btOKClick());
    EXPECT_EQ(dialog->madeCopies(), 0);
    // The series number is the head's own element number, written on the head even though no other
    // row carries it.
    EXPECT_EQ(stored(QStringLiteral("select NUM_PERIODICITE_PLAN from GEN_PLANNING where NUM_PLAN = 900")),
              QStringLiteral("900"));
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLANNING")), QStringLiteral("1"));
}

TEST_F(RecurrenceDialogTest, AWeeklySeriesIsCommittedWithTheHeadsNumber)
{
    auto dialog = openDialog();
    dialog->cblundi->setChecked(true);
    dialog->cbmercredi->setChecked(true);
    // Three weeks of Monday and Wednesday make 6 dates from 4 to 20 January; the 4th is the head,
    // so 5 copies remain.
    dialog->edOccur->setValue(3);
    ASSERT_TRUE(dialog->btOKClick());
    EXPECT_EQ(dialog->madeCopies(), 5);
    // The filter also checks what a copy takes from the head: series number, adviser, label and
    // lock. A copy with one of these wrong drops out of the list and the comparison fails. The end
    // hour shows that the length is kept, 9:30 to 11:00 on each day.
    EXPECT_EQ(stored(QStringLiteral("select list(extract(day from DATE_TIME_DEB_PLAN) || '/' || "
                                    "extract(hour from DATE_TIME_DEB_PLAN) || ':' || "
                                    "extract(minute from DATE_TIME_DEB_PLAN) || '-' || "
                                    "extract(hour from DATE_TIME_FIN_PLAN), ' ') from "
                                    "(select * from GEN_PLANNING where NUM_PLAN <> 900 "
                                    "and NUM_PERIODICITE_PLAN = 900 and NUM_CONS_PLAN = 7 "
                                    "and LIBELLE_PLAN = 'Réunion d''équipe' and VERROU_PLAN = 1 "
                                    "order by DATE_TIME_DEB_PLAN)")),
              QStringLiteral("6/9:30-11 11/9:30-11 13/9:30-11 18/9:30-11 20/9:30-11"));
}

TEST_F(RecurrenceDialogTest, ARefusedSeriesLeavesNothingAndSaysWhyInFrench)
{
    struct Case {
        const char* what;
        // Applied to a dialog just opened on the head, so a case lists only what differs from the
        // defaults.
        std::function<void(TFAM030K&)> set;
        const char* message;
    } cases[] = {
        {"monthly on the 31st",
         [](TFAM030K& dialog) {
             // The start moves off the head's day, so 31 January would itself be a valid copy. The
             // refusal comes from the next candidate, in February, and the row count below proves
             // that the January copy was not kept either.
             dialog.edDateDebut->setDate(QDate(2027, 1, 31));
             dialog.setPeriod(TFAM030K::Mensuel);
             dialog.edOccur->setValue(4);
         },
         "La date du 31/2/2027 n'existe pas : aucune répétition n'a été créée."},
        {"weekly with no day ticked", [](TFAM030K& dialog) { dialog.edOccur->setValue(4); },
         "Veuillez cocher au moins un jour de la semaine."},
    };
    for (const Case& c : cases) {
        auto dialog = openDialog();
        c.set(*dialog);
        EXPECT_FALSE(dialog->btOKClick()) << c.what;
        EXPECT_EQ(environment.messages.lastText(), QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_PLANNING")), QStringLiteral("1")) << c.what;
        // No number is needed in the query, as the count above has shown that the head is the only
        // row. Its marker must be unset too: a refusal undoes the head's part as well as the
        // copies.
        EXPECT_EQ(stored(QStringLiteral("select coalesce(NUM_PERIODICITE_PLAN, 0) from GEN_PLANNING")),
                  QStringLiteral("0"))
            << c.what;
    }
}

TEST_F(RecurrenceDialogTest, AHeadDeletedMeanwhileFailsTheSeriesWithNothingCommitted)
{
    auto dialog = openDialog();
    // A ticked day makes the series itself valid, so the failure can only come from the missing
    // head and not from the check on the days.
    dialog->cbmardi->setChecked(true);
    run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                       "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN) "
                       "values (901, 7, '2027-01-05 09:30', '2027-01-05 10:00', 920001, 'Autre')"));
    // Committed from outside while the dialog still holds the element it loaded, as another user's
    // deletion would be.
    run(QStringLiteral("delete from GEN_PLANNING where NUM_PLAN = 900"));
    // Unlike a refused rule, which returns false with a message, this reaches the caller as an
    // exception.
    EXPECT_THROW(dialog->btOKClick(), db::DatabaseError);
    // The failed transaction must be closed before the exception leaves, or its copies would stay
    // pending and keep their locks.
    EXPECT_FALSE(dialog->trPlanner->active());
    EXPECT_EQ(stored(QStringLiteral("select list(NUM_PLAN) from GEN_PLANNING")), QStringLiteral("901"));
}
