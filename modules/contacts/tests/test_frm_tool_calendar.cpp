// The calendar side panel on the demo database, as Claire MARTIN (user 2):
// the marks of her deadlines and of those passed on to her, their hints and
// colours, the header's day and ISO week, a chosen day moving only an active
// planning window, the day's menu and the appointment double-click.

#include "modules/contacts/UFrmToolCalendar.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "core/framework/UPlanningRole.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/ui/grouped_list.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// A widget the window area can host that also plays the planning role, so the panel can find it as
// a planning window. It logs the calls it receives.
class PlanningProbe : public QWidget, public TPlanningRole {
public:
    // The log line carries the date held at that moment, so it also proves that the new date was
    // set before the refresh.
    void RefreshPlan() override { calls << QStringLiteral("refresh ") + date.toString(Qt::ISODate); }
    void SetInactivePlan() override { calls << QStringLiteral("inactive"); }
    QDate planDate() const override { return date; }
    void setPlanDate(QDate day) override { date = day; }
    QStringList calls;
    QDate date;
};

// Runs the panel as user 2 on its own copy of the demo data, with one dossier of user 2 and one of
// user 3 to hang deadlines on.
class FrmToolCalendarTest : public ::testing::Test {
protected:
    FrmToolCalendarTest() : database(EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With)))
    {
        Session::current().userNumber = 2;
        TFormEnvironment::current().mainWindow = &main;
        // The demo deadlines go first, so the marks counted later come only from the rows a test
        // adds.
        exec(QStringLiteral("delete from GEN_SUIVI_INDIV_ECH"));
        dossier2 = dossierOf(2);
        dossier3 = dossierOf(3);
        // Built last, once the user, the main window and the data are in place for it to read.
        frame = std::make_unique<TFrmToolCalendar>(nullptr, database.get());
        frame->resize(260, 520);
    }
    ~FrmToolCalendarTest() override
    {
        // The panel goes while its database and main window still exist. Only then are the shared
        // pointers cleared.
        frame.reset();
        TFormEnvironment::current().mainWindow = nullptr;
        Session::current().userNumber = 0;
    }
    void exec(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    // Gives 0 when the user has no dossier, which the deadline test rules out before using the
    // number.
    int dossierOf(int user)
    {
        return testdb::firstValue(
                   *database, QStringLiteral("select first 1 NUM_SUIV from GEN_SUIVI_INDIV where NUM_CONS_SUIV = ?"),
                   {user})
            .toInt();
    }
    // The name is read from the data, so the expected hints do not depend on which dossier was
    // picked.
    QString person(int dossier)
    {
        return testdb::firstValue(
                   *database, QStringLiteral("select NOM_INDIV_SUIV from V_GEN_SUIV_ALL where NUM_SUIV = ?"), {dossier})
            .toString();
    }
    // The key is drawn from the database's generator, so several deadlines can be added without
    // choosing numbers.
    void addDeadline(int dossier, const QDate& date, int done, const QString& label)
    {
        exec(QStringLiteral("insert into GEN_SUIVI_INDIV_ECH (NUM_ECH, NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, "
                            "LIBELLE_ECH) values (gen_id(INC_NUM_ECH, 1), ?, ?, ?, ?)"),
             {dossier, date, done, label});
    }
    // Builds the expected hint line: 7 January 2009 with the label "Visite" gives "07/01/2009: ",
    // the person's name, then ", Visite".
    static QString hintLine(const QDate& date, const QString& who, const QString& label)
    {
        return date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(": ") + who + QStringLiteral(", ") + label;
    }

    std::unique_ptr<db::Database> database;
    TStandInMainWindow main;
    std::unique_ptr<TFrmToolCalendar> frame;
    int dossier2 = 0;
    int dossier3 = 0;
    // Read once for each test, so the day offsets within it share one base.
    const QDate today = QDate::currentDate();
};

TEST_F(FrmToolCalendarTest, MarksFollowTheDeadlinesOfTheUserAndOfThoseWhoPassThemOn)
{
    ASSERT_GT(dossier2, 0);
    ASSERT_GT(dossier3, 0);
    addDeadline(dossier2, today, 0, QStringLiteral("Bilan"));
    addDeadline(dossier2, today.addDays(1), 0, QStringLiteral("Visite"));
    addDeadline(dossier2, today.addDays(1), 0, QStringLiteral("Relance"));
    // Done deadlines on both sides of today: being done decides the colour, not the date.
    addDeadline(dossier2, today.addDays(-3), 1, QStringLiteral("Fait"));
    addDeadline(dossier2, today.addDays(9), 1, QStringLiteral("Fait d'avance"));
    addDeadline(dossier3, today.addDays(5), 0, QStringLiteral("Transmis"));
    addDeadline(dossier3, today.addDays(6), 0, QStringLiteral("Pas transmis"));
    frame->ShowEvent();
    // User 3's deadlines are not user 2's until he passes them on.
    EXPECT_FALSE(frame->Cal->marks().contains(today.addDays(6)));
    // The first column is the user who receives, the second the one who passes on. The other way
    // round, user 2 would gain nothing.
    exec(QStringLiteral("insert into LIA_CONS_ECH (NUM_CONS1_ECH, NUM_CONS2_ECH) values (2, 3)"));
    frame->ShowEvent();

    const auto& marks = frame->Cal->marks();
    // Seven deadlines fall on six days, since tomorrow has two.
    EXPECT_EQ(marks.size(), 6);
    struct Case {
        int offset;
        QColor color;
    };
    for (const Case& c : {Case{0, TFrmToolCalendar::DueColor}, Case{1, TFrmToolCalendar::ComingColor},
                          Case{-3, TFrmToolCalendar::DoneColor}, Case{9, TFrmToolCalendar::DoneColor},
                          Case{5, TFrmToolCalendar::ComingColor}}) {
        // Checked first, so that the colour compared belongs to a mark that exists.
        ASSERT_TRUE(marks.contains(today.addDays(c.offset))) << c.offset;
        EXPECT_EQ(marks[today.addDays(c.offset)].color, c.color) << c.offset;
    }
    // The loop compares with the constants themselves, so their values are fixed here separately.
    EXPECT_EQ(TFrmToolCalendar::DueColor, QColor(238, 149, 21));
    EXPECT_EQ(TFrmToolCalendar::ComingColor, QColor(251, 230, 148));
    EXPECT_EQ(TFrmToolCalendar::DoneColor, QColor(203, 225, 252));

    // Two deadlines on one day: one mark, a two-line hint, shown as the day's tip.
    const TCalendarMark& both = marks[today.addDays(1)];
    const QString who = person(dossier2);
    const QStringList lines = both.hint.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    // The order of two deadlines on the same day is left open, so each line is looked for rather
    // than compared by position.
    EXPECT_TRUE(lines.contains(hintLine(both.date, who, QStringLiteral("Visite"))));
    EXPECT_TRUE(lines.contains(hintLine(both.date, who, QStringLiteral("Relance"))));
    // The mark takes its name from the last line of the hint: the text after the final ", " is the
    // label alone.
    EXPECT_EQ(both.name, lines.last().section(QStringLiteral(", "), -1));
    EXPECT_EQ(frame->Cal->dateTextFormat(both.date).toolTip(), both.hint);
    // The month's grid gives it as the day cell's tip.
    frame->setCalendarDate(both.date);
    // This is the object name Qt gives the table inside its calendar widget. The test depends on
    // that internal detail, hence the null check.
    auto* grid = frame->Cal->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(grid, nullptr);
    QStringList tips;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            tips << grid->model()->index(row, column).data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tips.contains(both.hint));
    EXPECT_EQ(marks[today.addDays(5)].hint, hintLine(today.addDays(5), person(dossier3), QStringLiteral("Transmis")));

    // The next reading starts again: a deleted deadline's mark goes, its tip too.
    exec(QStringLiteral("delete from GEN_SUIVI_INDIV_ECH where LIBELLE_ECH = 'Transmis'"));
    frame->ShowEvent();
    EXPECT_FALSE(frame->Cal->marks().contains(today.addDays(5)));
    EXPECT_TRUE(frame->Cal->dateTextFormat(today.addDays(5)).toolTip().isEmpty());

    // The day's menu lists its deadlines and nothing of another day.
    frame->setCalendarDate(today.addDays(1));
    frame->FillPopCalendar();
    QStringList entries;
    for (QAction* action : frame->popCalendar->actions())
        entries << action->text();
    // Sorted because the menu's order is not part of what is tested.
    entries.sort();
    EXPECT_EQ(entries, QStringList({QStringLiteral("Relance"), QStringLiteral("Visite")}));
}

TEST_F(FrmToolCalendarTest, TheHeaderGivesTheDayItsMonthAndItsIsoWeek)
{
    struct Case {
        QDate date;
        const char* day;
        const char* detail;
    };
    // An ISO week belongs to the year of its Thursday. Friday 1 January 2010 is thus still in week
    // 53 of 2009, and Monday 29 December 2008 already in week 1 of 2009, yet the label keeps the
    // calendar year beside the week.
    for (const Case& c : {Case{QDate(2009, 1, 7), "07", "mercredi\njanvier 2009, sem. 2"},
                          Case{QDate(2010, 1, 1), "01", "vendredi\njanvier 2010, sem. 53"},
                          Case{QDate(2008, 12, 29), "29", "lundi\ndécembre 2008, sem. 1"}}) {
        frame->setCalendarDate(c.date);
        frame->ShowEvent();
        EXPECT_EQ(frame->lbDay->text(), QString::fromLatin1(c.day));
        EXPECT_EQ(frame->lbDayDetail->text(), QString::fromUtf8(c.detail));
    }
    EXPECT_EQ(TRUOCalendar::todayText(QDate(2009, 1, 7)), QStringLiteral("Aujourd'hui mer. 07.01.2009"));
    EXPECT_EQ(TRUOCalendar::dayNames().first(), QStringLiteral("lun."));
    EXPECT_EQ(TRUOCalendar::monthNames().at(1), QStringLiteral("févr."));
    EXPECT_EQ(frame->Cal->btnPrevYear->toolTip(), QStringLiteral("Année précédente"));
    EXPECT_EQ(frame->Cal->btnNextYear->toolTip(), QStringLiteral("Année suivante"));
    frame->Cal->btnNextYear->click();
    // The last case left the calendar in December 2008: one step moves the year to 2009 and keeps
    // the month.
    EXPECT_EQ(frame->Cal->yearShown(), 2009);
    EXPECT_EQ(frame->Cal->monthShown(), 12);
}

TEST_F(FrmToolCalendarTest, AChosenDayMovesOnlyAnActivePlanningAndAlwaysReadsTheMarks)
{
    main.show();
    // The window area takes ownership of what is added, so these raw pointers are not deleted
    // here.
    auto* other = main.mdiArea()->addSubWindow(new QWidget);
    auto* probe = new PlanningProbe;
    QMdiSubWindow* planning = main.mdiArea()->addSubWindow(probe);
    planning->show();
    other->show();
    // The planning is open but not active, which is the case where a chosen day must leave it
    // alone.
    main.mdiArea()->setActiveSubWindow(other);
    frame->ShowEvent();
    // Added after the panel was shown, so its mark can appear only if choosing a day reads the
    // deadlines again.
    addDeadline(dossier2, today.addDays(2), 0, QStringLiteral("Nouveau"));
    frame->CalDaySelect(today.addDays(2));
    EXPECT_TRUE(probe->calls.isEmpty());
    EXPECT_TRUE(frame->Cal->marks().contains(today.addDays(2)));

    main.mdiArea()->setActiveSubWindow(planning);
    frame->CalDaySelect(QDate(2031, 3, 12));
    // The order matters: the plan is set inactive first, then refreshed with the new date already
    // in place.
    EXPECT_EQ(probe->calls, QStringList({"inactive", "refresh 2031-03-12"}));
}

TEST_F(FrmToolCalendarTest, ADoubleClickedAppointmentIsShownOnThePlanning)
{
    ui::GroupedList* events = frame->lstEvents();
    QTreeWidgetItem* group = events->addGroup(QStringLiteral("Aujourd'hui"));
    // The second text, 4711, is the number the main window is expected to receive.
    QTreeWidgetItem* item =
        events->addItem(group,
                        {QStringLiteral("10:00-11:00"), QStringLiteral("4711"), QStringLiteral("0"),
                         QStringLiteral("DUPONT Jean"), QStringLiteral("Visite"), QStringLiteral("07/01/2009 10:00")});
    // The item was added by hand without an icon, and showing the panel fills it in.
    frame->ShowEvent();
    EXPECT_FALSE(item->icon(TFrmToolCalendar::colIcon).isNull());
    // A double click on the group must do nothing, so only the appointment's number is recorded.
    frame->lstEventsDblClick(group);
    frame->lstEventsDblClick(item);
    EXPECT_EQ(main.shownOnPlanning, QList<int>({4711}));
}

} // namespace
