// The planning's time tally: the periods of its chooser, its totals by kind
// and by programme on a real database, whose tally the lock picture marks,
// a tally that writes nothing, and the month note of the agenda.

#include "modules/planning/UAM030A.h"
#include "modules/planning/UTimeTally.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/bar_chart.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

// Checks the time tally from its date arithmetic up to the planning window. The period function is
// tested alone with fixed dates. The fixture then prepares three advisers and a small tree of
// programmes, and the tests add planning elements, open the window, set its date and tab, refresh
// it and compare the totals, the lock pictures and the month note. Elements must be stored before
// the refresh that should count them. A last test runs on the demonstration data and saves a
// picture of each tally tab. PrintTo makes failed comparisons show a QString as quoted text.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

using planning::TallyPeriod;

// Both ends belong to the period. Planning runs from the planning's date to that date plus the
// days, so 7 March and 1 day give 7 to 8 March. Weeks run from Monday to Sunday: on Monday 5
// January 2015 the last week is 29 December to 4 January. The month cases cover a leap February
// and the step from January back to December.
TEST(TallyPeriodTest, EachEntryGivesItsDays)
{
    struct Case {
        TallyPeriod period;
        // Only the Planning entry sets this; the others leave it invalid and reckon from today.
        QDate planDate;
        int days;
        // Passed in and not read from the clock, so the expected dates hold on whatever day the
        // test runs.
        QDate today;
        QDate from, to;
    } cases[] = {
        {TallyPeriod::Planning, QDate(2011, 3, 7), 1, QDate(2011, 6, 1), QDate(2011, 3, 7), QDate(2011, 3, 8)},
        {TallyPeriod::Today, {}, 1, QDate(2011, 6, 1), QDate(2011, 6, 1), QDate(2011, 6, 1)},
        {TallyPeriod::Yesterday, {}, 1, QDate(2011, 3, 1), QDate(2011, 2, 28), QDate(2011, 2, 28)},
        {TallyPeriod::ThisMonth, {}, 1, QDate(2012, 2, 10), QDate(2012, 2, 1), QDate(2012, 2, 29)},
        {TallyPeriod::LastMonth, {}, 1, QDate(2012, 1, 15), QDate(2011, 12, 1), QDate(2011, 12, 31)},
        // Thursday 1 January 2015: this week and the last both cross the year's end.
        {TallyPeriod::ThisWeek, {}, 1, QDate(2015, 1, 1), QDate(2014, 12, 29), QDate(2015, 1, 4)},
        {TallyPeriod::LastWeek, {}, 1, QDate(2015, 1, 1), QDate(2014, 12, 22), QDate(2014, 12, 28)},
        {TallyPeriod::LastWeek, {}, 1, QDate(2015, 1, 5), QDate(2014, 12, 29), QDate(2015, 1, 4)},
        {TallyPeriod::ThisYear, {}, 1, QDate(2012, 5, 5), QDate(2012, 1, 1), QDate(2012, 12, 31)},
        {TallyPeriod::LastYear, {}, 1, QDate(2012, 5, 5), QDate(2011, 1, 1), QDate(2011, 12, 31)},
    };
    for (const Case& c : cases) {
        // The names are looked up by the period's number, so their list must keep the order of the
        // enumeration.
        SCOPED_TRACE(planning::tallyPeriodNames().at(int(c.period)).toStdString() + " "
                     + c.today.toString(Qt::ISODate).toStdString());
        QDate from, to;
        // With a false answer there would be no dates to compare, so the test stops here.
        ASSERT_TRUE(planning::tallyPeriod(c.period, c.planDate, c.days, c.today, from, to));
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(to, c.to);
    }
    QDate from(2011, 1, 1), to(2011, 1, 2);
    // Custom has no dates of its own: the function answers false and leaves the start as it was,
    // so dates typed by the user can stand.
    EXPECT_FALSE(planning::tallyPeriod(TallyPeriod::Custom, QDate(2012, 1, 1), 1, QDate(2012, 1, 1), from, to));
    EXPECT_EQ(from, QDate(2011, 1, 1));
    // The nine computed periods of the table and Custom.
    EXPECT_EQ(planning::tallyPeriodNames().size(), 10);
}

namespace {

// A fixed date, so that the sums do not depend on the day of the run.
const QDate Monday(2011, 3, 14);

// Lays down the advisers, their group and the programmes that the tests share, then signs in user
// 2.
class TimeTallyTest : public ::testing::Test {
protected:
    TimeTallyTest()
    {
        formtest::ensureApplication();
        // Runs before adviser 3 is inserted, so that one does not get these hours. The first test
        // reads them back as 7,5 H and 1 600 H.
        run(QStringLiteral(
            "update GEN_CONSEILLER set VISU_PLAN_CONS = 1, HEURE_DAY_CONS = 7.5, HEURE_YEAR_CONS = 1600"));
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) values (3, "
                           "'TROIS', 'Agent', 1)"));
        // Update or insert with a matching clause works whether or not the adviser is already in
        // the group.
        for (int adviser = 1; adviser <= 3; ++adviser)
            run(QStringLiteral("update or insert into LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) values (?, 2) "
                               "matching (NUM_CONS_LIA, NUM_GRP_LIA)"),
                {adviser});
        // The second value is the parent: 12 hangs on 11 and 11 on 10, which gives the path
        // Arboriculture/Conseil verger/Taille in the totals. Entry 20 has NIVEAU_PRG 2 where the
        // others have 1, and no element is booked on it.
        for (const char* row : {"10, 1, 'Arboriculture', 'PRG', 1", "11, 10, 'Conseil verger', 'ACT', 1",
                                "12, 11, 'Taille', 'TAC', 1", "20, 1, 'Formation', 'PRG', 2"})
            run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, "
                               "TYPE_PRG, NIVEAU_PRG, NUM_FISCAL_PRG, ICON_PRG) values (%1, 926003, 3)")
                    .arg(QLatin1String(row)));
        // Gives the first programme tab its title. No such label is set for the second, which
        // keeps "Programmes II".
        environment.services.params.insert(QStringLiteral("PLAN_LABEL_PRGI"), QStringLiteral("Actions"));
        login(2);
    }
    // The session is not a member of the fixture, so its user number is put back by hand.
    ~TimeTallyTest() override { Session::current().userNumber = 0; }

    // Changes the session number and CurrentUser together. The lock test calls it before it opens
    // each window, so that the window starts under the right user.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database.connection, user);
    }

    void run(const QString& sql, const QVariantList& params = {}) const
    {
        frameworktest::execute(database.path, sql, params);
    }

    // The element starts at 8:00 and lasts whole hours on the same day, so hours may be 15 at
    // most: 8 + 16 is no valid QTime. Without a programme, the time counts under "Non défini".
    void element(int number, int adviser, QDate day, int hours, int action, int outside = 0,
                 const QVariant& programme = {})
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, RDV_EXT_PLAN, NUM_ACTION_PRG_PLAN, "
                           "TPS_ALLOUE_PLAN) values (?, ?, ?, ?, ?, 'x', ?, ?, 1)"),
            {number, adviser, QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(8 + hours, 0)), action, outside,
             programme});
    }

    std::unique_ptr<TFAM030A> open()
    {
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1100, 700);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // The date and the number of days are set before the refresh, since the tally's first period
    // is taken from them: Monday and 1 day give Monday to Tuesday.
    void showTally(TFAM030A& window, QDate date, int days = 1)
    {
        window.SetInactivePlan();
        window.setPlanDate(date);
        window.edJour()->setValue(days);
        window.pgPlan()->setCurrentWidget(window.tsTime);
        window.RefreshPlan();
    }

    // Takes the displayed text and not the raw value, so the number format, as in 9,00H, is
    // checked too, and keeps the dataset's own order. The cursor is left at the end.
    static QStringList rows(db::Query* query, const QStringList& fields)
    {
        QStringList texts;
        for (query->first(); !query->eof(); query->next()) {
            QStringList values;
            for (const QString& field : fields)
                values << query->fieldByName(field)->displayText();
            texts << values.join(QLatin1Char('|'));
        }
        return texts;
    }

    formtest::FormTestDatabase database;
    // Takes the raw pointer of the connection, so it must stay declared after the database that
    // owns it.
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

// The period takes in elements 1, 2 and 3, that is 2 + 3 + 4 = 9 hours. Without the absence 5
// remain, 2 of them outside and 3 in the office. Element 4 falls on Wednesday and element 5
// belongs to adviser 3, so neither counts.
TEST_F(TimeTallyTest, TheTallySumsThePeriodByKindAndProgrammeAndWritesNothing)
{
    element(1, 2, Monday, 2, 920001, 1, 12); // outside, booked on the task
    element(2, 2, Monday, 3, 920001, 0, 12);
    element(3, 2, Monday.addDays(1), 4, 920005); // an absence, not booked
    element(4, 2, Monday.addDays(2), 1, 920001); // out of the period
    element(5, 3, Monday, 5, 920001); // another adviser's
    auto window = open();
    showTally(*window, Monday, 1);
    EXPECT_EQ(window->edDateDeb->date(), Monday);
    EXPECT_EQ(window->edDateFin->date(), Monday.addDays(1));
    EXPECT_EQ(window->cbConsTps->count(), 1); // no ADMIN_TPS: the user alone
    EXPECT_EQ(window->cbConsTps->currentData().toInt(), 2);
    EXPECT_EQ(window->QGesTPS->recordCount(), 3);
    // Ranks 5 to 2 are the running totals and rank 1 the single kinds, with the highest rank
    // first.
    EXPECT_EQ(rows(window->QTotalTps, {QStringLiteral("RANG"), QStringLiteral("TYP"), QStringLiteral("REEL")}),
              (QStringList{"5|Cumul période|9,00H", "4|Cumul hors absence|5,00H", "3|Cumul bureau|3,00H",
                           "2|Cumul déplacement|2,00H", "1|Absence|4,00H", "1|Rendez-vous|5,00H"}));
    // The 5 hours booked on task 12 appear under its whole path, and the 4 hours of absence under
    // no programme.
    EXPECT_EQ(rows(window->QTotalPrg, {QStringLiteral("TYPE"), QStringLiteral("REEL")}),
              (QStringList{"Arboriculture/Conseil verger/Taille|5,00H", "Non défini|4,00H"}));
    // Nothing is booked on a programme of the second kind, so all 9 hours are undefined there.
    EXPECT_EQ(rows(window->QTotalPrg2, {QStringLiteral("TYPE"), QStringLiteral("REEL")}),
              QStringList{"Non défini|9,00H"});
    // One bar for each of the six lines of totals, in the same order: the first is the whole
    // period.
    EXPECT_EQ(window->chartTps->categories().size(), 6);
    EXPECT_EQ(window->chartTps->values(0).front(), 9.0);
    EXPECT_EQ(window->pgTps->tabText(1), QStringLiteral("Actions"));
    EXPECT_EQ(window->pgTps->tabText(2), QStringLiteral("Programmes II"));
    EXPECT_EQ(window->lbHeureJour->text(), QStringLiteral("7,5 H"));
    EXPECT_EQ(window->lbHeureAnnee->text(), QStringLiteral("1 600 H"));

    // Nothing a user does in the tally reaches the database.
    EXPECT_EQ(window->QGesTPS->updateObject(), nullptr);
    EXPECT_FALSE(window->QGesTPS->cachedUpdates());
    EXPECT_TRUE(window->gridTPS->ReadOnly());

    // "Mois dernier" reloads over its month.
    window->cbPeriode->setCurrentIndex(int(TallyPeriod::LastMonth));
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Stepping back from the first of this month also works in January, when it gives 1 December.
    EXPECT_EQ(window->edDateDeb->date(), first.addMonths(-1));
    // A date typed in makes the period custom.
    window->edDateDeb->setDate(Monday);
    // The chooser follows the typed date, and as Custom computes no dates, the typed one is kept.
    EXPECT_EQ(window->cbPeriode->currentIndex(), int(TallyPeriod::Custom));
}

// User 1 sees the tally of adviser 3 unmarked, while user 2 sees it marked but not their own.
TEST_F(TimeTallyTest, TheLockPictureMarksAnotherAdvisersTally)
{
    // The right stays set for all three cases. It fills the chooser for user 2 as well, who
    // without it was offered one adviser in the test above, so it does not decide the lock by
    // itself.
    environment.services.rights.insert(QStringLiteral("ADMIN_TPS/1"));
    struct Case {
        int user;
        int adviser;
        bool locked;
    } cases[] = {{1, 3, false}, {2, 3, true}, {2, 2, false}};
    for (const Case& c : cases) {
        // Writes user and adviser as two digits: 23 is user 2 on adviser 3.
        SCOPED_TRACE(c.user * 10 + c.adviser);
        login(c.user);
        auto window = open();
        showTally(*window, Monday);
        ASSERT_GE(window->cbConsTps->count(), 3);
        window->cbConsTps->setCurrentIndex(window->cbConsTps->findData(c.adviser));
        // findData gives -1 for an adviser who is not listed; this check catches that before the
        // pictures are judged.
        EXPECT_EQ(window->cbConsTps->currentData().toInt(), c.adviser);
        EXPECT_EQ(window->imgLockAction->isVisible(), c.locked);
        QApplication::processEvents(); // the tool bar lays its widgets out
        EXPECT_EQ(window->imgLock->isVisible(), c.locked);
    }
}

// The first pass finds no note and gets one with its heading, to which a line is added; the second
// must find that text again. A colleague's agenda then shows an empty memo that cannot be written
// in.
TEST_F(TimeTallyTest, TheMonthNoteIsMadeOncePerMonthAndAColleaguesAgendaShowsNone)
{
    for (int pass = 0; pass < 2; ++pass) {
        auto window = open();
        window->SetInactivePlan();
        // Any day of the month would do, since the note is stored by month, year and adviser.
        window->setPlanDate(QDate(2012, 1, 16));
        window->pgRdv()->setCurrentWidget(window->tsRDVMois);
        // Set before the refresh, which needs to know whose agenda it loads. Adviser 2 is also the
        // signed-in user, so the note can be edited.
        window->mNUM_CONS = 2;
        window->RefreshPlan();
        EXPECT_EQ(window->edNote->toPlainText(),
                  pass == 0 ? QStringLiteral("Notes de janvier 2012:")
                            : QStringLiteral("Notes de janvier 2012:\nRéunion"));
        EXPECT_FALSE(window->edNote->isReadOnly());
        if (pass == 0) {
            // Qt gives keyboard focus only within the active window, and the posting below hangs
            // on the memo losing it.
            window->activateWindow();
            window->edNote->setFocus();
            QApplication::processEvents();
            // Appends a paragraph of its own, hence the line break in the text expected in the
            // second pass.
            window->edNote->appendPlainText(QStringLiteral("Réunion"));
            EXPECT_TRUE(window->QNotes->isEditing());
            window->lstCons()->setFocus(); // leaving the memo posts the note
            QApplication::processEvents();
            EXPECT_FALSE(window->QNotes->isEditing());
        }
        window->close(); // the closing commits it
    }
    // One row after two passes shows that the second reused the note. A new connection reads it,
    // so it must have been committed.
    EXPECT_EQ(testdb::firstValue(*database.connect(),
                                 QStringLiteral("select count(*) from GEN_PLANNING_NOTES where MOIS_PNT = 1 and "
                                                "ANNEE_PNT = 2012 and NUM_CONS_PNT = 2"))
                  .toInt(),
              1);
    auto window = open();
    window->SetInactivePlan();
    window->setPlanDate(QDate(2012, 1, 16));
    window->pgRdv()->setCurrentWidget(window->tsRDVMois);
    // User 2 is still signed in, so adviser 3 is a colleague here.
    window->mNUM_CONS = 3;
    window->RefreshPlan();
    window->lstCons()->setCurrentIndex(window->lstCons()->findData(3));
    EXPECT_TRUE(window->edNote->toPlainText().isEmpty());
    EXPECT_TRUE(window->edNote->isReadOnly());
    // The memo's background takes the button colour, which tells the user that it is closed to
    // typing.
    EXPECT_EQ(window->edNote->palette().color(QPalette::Base), window->edNote->palette().color(QPalette::Button));
}

// Works on the demonstration data with today's date, so adviser 2 must have elements in the
// current week, with some of them booked on a programme.
TEST(TimeTallyDemoTest, TheThreeTabsShowFilledForADemoAdviser)
{
    formtest::ensureApplication();
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    auto connection = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{connection.get()};
    Session::current().userNumber = 2;
    CurrentUser::attach(*connection, 2);
    {
        // The inner block destroys the window before the environment and the connection it works
        // on.
        auto window = std::make_unique<TFAM030A>();
        window->SetParam(QStringLiteral("FAM030A"), QStringLiteral("FAM030A : Planning"), 80, false, false);
        window->resize(1200, 760);
        window->show();
        QApplication::processEvents();
        window->pgPlan()->setCurrentWidget(window->tsTime);
        // No refresh is called here: choosing the period is enough to load the tally.
        window->cbPeriode->setCurrentIndex(int(TallyPeriod::ThisWeek));
        EXPECT_GT(window->QGesTPS->recordCount(), 0);
        ASSERT_FALSE(window->QTotalTps->isEmpty());
        window->QTotalTps->first();
        // Rank 5 is the total of the whole period, so it comes first and must be above zero.
        EXPECT_EQ(window->QTotalTps->fieldByName(QStringLiteral("RANG"))->asInteger(), 5);
        EXPECT_GT(window->QTotalTps->fieldByName(QStringLiteral("REEL"))->asDouble(), 0);
        bool booked = false;
        // Looks for at least one line under a real programme; a tally made only of undefined time
        // would not show the tab filled.
        for (window->QTotalPrg->first(); !window->QTotalPrg->eof(); window->QTotalPrg->next())
            booked = booked || window->QTotalPrg->fieldByName(QStringLiteral("TYPE"))->asString() != "Non défini";
        EXPECT_TRUE(booked);
        EXPECT_FALSE(window->chartTps->categories().isEmpty());
        EXPECT_EQ(window->gridTotalPrg->Columns().Count(), 2);
        EXPECT_EQ(window->gridTotalTps->Columns().Count(), 2);
        for (QWidget* tab : {window->tsBilan, window->tsPrg, window->tsPrg2}) {
            window->pgTps->setCurrentWidget(tab);
            // Several rounds, because handling one event can queue others, such as a layout
            // followed by a repaint.
            for (int pass = 0; pass < 3; ++pass)
                QApplication::processEvents();
            // The pictures land beside the test program, named after the tab, so a later run
            // replaces them.
            EXPECT_TRUE(
                window->grab().save(QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("planning-tally-%1.png").arg(tab->objectName()))));
        }
    }
    // This test has no fixture whose destructor would sign the user out.
    Session::current().userNumber = 0;
}
