// The main window's ways to the planning window on a real demo database,
// logged in as Claire MARTIN (user 2): a stand-in planning window records
// what it was asked and shows, as the planning's own query does, only the
// appointments of the advisers of its group (users 1 and 2) on its day. The
// calendar side panel is the real one.

#include "shell_test_support.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UPlanningRole.h"
#include "shell/UMainRUO.h"
#include "shell/USplash.h"
#include "modules/contacts/UFrmToolCalendar.h"

#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/navigation_pane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTabWidget>

namespace {

QStringList gPlanningLog;

// Named as the planning's class: the factory finds an open window by its class.
class TFAM030A : public TFMainMDI, public TPlanningRole {
    Q_OBJECT
public:
    explicit TFAM030A(QWidget* parent) : TFMainMDI(parent)
    {
        m_pgPlan = new QTabWidget(this);
        // The first tab added becomes the current one, here and in the inner tabs, so a test that
        // finds the appointments or the day page in front knows that the main window switched to
        // it.
        m_pgPlan->addTab(new QWidget, QStringLiteral("Temps"));
        m_tsRDV = new QWidget;
        m_pgPlan->addTab(m_tsRDV, QStringLiteral("Rendez-vous"));
        m_tsRessources = new QWidget;
        m_pgPlan->addTab(m_tsRessources, QStringLiteral("Ressources"));
        m_pgRdv = new QTabWidget(m_tsRDV);
        m_pgRdv->addTab(new QWidget, QStringLiteral("Semaine"));
        m_tsRDVJour = new QWidget;
        m_pgRdv->addTab(m_tsRDVJour, QStringLiteral("Jour"));
        m_lstCons = new QComboBox(this);
        m_lstCons->addItem(QStringLiteral("Tout le monde"), -1);
        // Users 3 to 5 can be chosen although the query below holds rows of users 1 and 2 alone.
        // That gap is what the fallback test needs.
        for (int user = 1; user <= 5; ++user)
            m_lstCons->addItem(QString::number(user), user);
        m_lkTypeRes = new QComboBox(this);
        // The first item becomes current, so the type starts out chosen and a later index of -1
        // proves that it was cleared.
        m_lkTypeRes->addItem(QStringLiteral("Véhicule"), 927001);
        m_lkTypeRes->addItem(QStringLiteral("Salle"), 927002);
        m_lkSite = new QComboBox(this);
        m_lkSite->addItem(QStringLiteral("Tous les sites"), -1);
        m_lkSite->addItem(QStringLiteral("Siège"), 1);
        // Starts on a single site, so that the change to all sites can be seen.
        m_lkSite->setCurrentIndex(1);
        m_edJour = new QSpinBox(this);
        m_edJour->setRange(1, 31);
        m_edJourRes = new QSpinBox(this);
        m_edJourRes->setRange(1, 31);
        // A start value other than the 3 days that showing a booking must set.
        m_edJourRes->setValue(7);
        // The query has a transaction of its own, so a refresh can end it without touching other
        // work on the connection.
        m_transaction = new db::Transaction(GlobalFunction->DBBrelac, this);
        m_planner = new db::Query(GlobalFunction->DBBrelac, m_transaction, this);
        // For user 1 or 2 the query gives that user's rows of the day. For any other value, such
        // as -1 or 3, the last condition is true for every row and both users' appointments come.
        // The order by number makes the last row the one added last, whatever its hour.
        m_planner->setSql(
            QStringLiteral("select NUM_PLAN, NUM_CONS_PLAN from GEN_PLANNING"
                           " where cast(DATE_TIME_DEB_PLAN as date) = :DAY and NUM_CONS_PLAN in (1, 2)"
                           " and (NUM_CONS_PLAN = :NUM_CONS or :NUM_CONS not in (1, 2)) order by NUM_PLAN"));
    }

    // The call is logged before the date is tested, so a refresh without a date leaves an entry
    // too but runs no query.
    void RefreshPlan() override
    {
        const int user = m_lstCons->currentData().toInt();
        gPlanningLog << QStringLiteral("refresh %1 %2").arg(user).arg(m_date.toString(Qt::ISODate));
        if (!m_date.isValid())
            return;
        // Close, commit, then open again: the query starts in a new transaction and so sees
        // appointments committed since the last refresh.
        m_planner->close();
        if (m_transaction->active())
            m_transaction->commit();
        m_planner->setParam(QStringLiteral("DAY"), m_date);
        m_planner->setParam(QStringLiteral("NUM_CONS"), user);
        m_planner->open();
    }
    void SetInactivePlan() override { gPlanningLog << QStringLiteral("inactive"); }
    QDate planDate() const override { return m_date; }
    void setPlanDate(QDate date) override { m_date = date; }
    QTabWidget* pgPlan() const override { return m_pgPlan; }
    QWidget* tsRDV() const override { return m_tsRDV; }
    QWidget* tsRessources() const override { return m_tsRessources; }
    QTabWidget* pgRdv() const override { return m_pgRdv; }
    QWidget* tsRDVJour() const override { return m_tsRDVJour; }
    QComboBox* lstCons() const override { return m_lstCons; }
    QSpinBox* edJour() const override { return m_edJour; }
    QSpinBox* edJourRes() const override { return m_edJourRes; }
    QComboBox* lkTypeRes() const override { return m_lkTypeRes; }
    QComboBox* lkSite() const override { return m_lkSite; }
    db::Query* QPlanner() const override { return m_planner; }

    // Public, so that the tests can read the controls directly and not through the role's
    // accessors.
    QTabWidget* m_pgPlan;
    QWidget* m_tsRDV;
    QWidget* m_tsRessources;
    QTabWidget* m_pgRdv;
    QWidget* m_tsRDVJour;
    QComboBox* m_lstCons;
    QComboBox* m_lkTypeRes;
    QComboBox* m_lkSite;
    QSpinBox* m_edJour;
    QSpinBox* m_edJourRes;
    db::Transaction* m_transaction;
    db::Query* m_planner;
    // Invalid until setPlanDate is called, which is why the opener's first refresh logs no date.
    QDate m_date;
};

// Pictures are written beside the test program, not into the current directory.
QString artefact(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

class PlanningDisplayTest : public ::testing::Test {
protected:
    PlanningDisplayTest()
    {
        gPlanningLog.clear();
        shelltest::prepareMainWindow(env, splash, window, [](int) {});
        calendar = new TFrmToolCalendar;
        window->setCalendarFrame(calendar);
        TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM030A"));
        TClassRegistry::instance().RegisterClass(QStringLiteral("TFAM030A"), [](QObject* owner) -> QObject* {
            return new TFAM030A(qobject_cast<QWidget*>(owner));
        });
    }
    ~PlanningDisplayTest() override
    {
        // Planning windows go first, while the main window and the database connection that their
        // queries use still exist.
        TFormFactory::instance().CloseAllMDIForm();
        // Deletions asked for with deleteLater wait for an event loop, and none runs here, so they
        // are carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A test that skipped before start() has no running window to close.
        if (window && window->running())
            window->close();
        window.reset();
        splash.reset();
        // Taken out again so that no later test in this process gets this file's window under that
        // name.
        TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM030A"));
    }
    // A failed assertion here leaves start() alone; the test that called it goes on with its next
    // line.
    void start() { ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString(); }
    TFAM030A* planning() const
    {
        for (QMdiSubWindow* sub : window->MDIArea->subWindowList())
            if (auto* found = dynamic_cast<TFAM030A*>(sub->widget()))
                return found;
        return nullptr;
    }
    // Adds an appointment of one hour and returns its number. The number comes from the database
    // generator and grows with each call, so a later call sorts after an earlier one in the
    // planning's query.
    int addAppointment(const QDateTime& begin, int user)
    {
        const int number = env.count("select gen_id(INC_NUM_PLAN, 1) from rdb$database");
        env.execute("insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN,"
                    " LIBELLE_PLAN, NUM_CONS_PLAN, RDV_EXT_PLAN, PRIVEE_PLAN) values (?, ?, ?, 920001, ?, ?, 0, 0)",
                    {number, begin, begin.addSecs(3600), QStringLiteral("Visite %1").arg(number), user});
        return number;
    }
    // RDB$RELATIONS lists views as well as tables. Unquoted names are stored in upper case, so the
    // name has to be given that way.
    bool relationExists(const char* name)
    {
        return env.count("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = ?", {QString::fromLatin1(name)})
            > 0;
    }

    shelltest::ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    TFrmToolCalendar* calendar = nullptr;
};

const QDate Wednesday(2031, 3, 12);

// The day holds user 3 at 10:00, user 1 at 9:00 and user 2 at 8:00. A refresh for user 3 gives the
// rows of users 1 and 2, without the one wanted, and the last row is user 2's, so the planning
// turns to user 2. The hours run against the numbers, so an order by time would end on user 1 and
// fail.
TEST_F(PlanningDisplayTest, AnAppointmentTheQueryDoesNotHoldFallsBackToTheLastRowsUser)
{
    start();
    const int others = addAppointment(QDateTime(Wednesday, QTime(10, 0)), 3);
    addAppointment(QDateTime(Wednesday, QTime(9, 0)), 1);
    const int last = addAppointment(QDateTime(Wednesday, QTime(8, 0)), 2);
    window->ShowOnPLanning(others);
    TFAM030A* shown = planning();
    ASSERT_NE(shown, nullptr);
    // The opener's own refresh, then the owner's day, then the last row's user.
    EXPECT_EQ(gPlanningLog,
              QStringList({"refresh -1 ", "inactive", "refresh 3 2031-03-12", "inactive", "refresh 2 2031-03-12"}));
    EXPECT_EQ(shown->m_pgPlan->currentWidget(), shown->m_tsRDV);
    EXPECT_EQ(shown->m_pgRdv->currentWidget(), shown->m_tsRDVJour);
    EXPECT_EQ(shown->m_planner->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger(), last);

    // One it holds: one refresh, the row current.
    const int own = addAppointment(QDateTime(Wednesday.addDays(1), QTime(14, 0)), 1);
    // The window stays open, so the second call's first refresh still carries user 2 and 12 March,
    // the state the first call left.
    gPlanningLog.clear();
    window->ShowOnPLanning(own);
    EXPECT_EQ(gPlanningLog, QStringList({"refresh 2 2031-03-12", "inactive", "refresh 1 2031-03-13"}));
    EXPECT_EQ(shown->m_planner->fieldByName(QStringLiteral("NUM_PLAN"))->asInteger(), own);
}

TEST_F(PlanningDisplayTest, AnElementDeletedSinceItWasListedIsSaidGoneAndThePlanningDoesNotMove)
{
    start();
    // The side panel is on today, styled, its header today's.
    EXPECT_EQ(calendar->Cal->selectedDate(), QDate::currentDate());
    EXPECT_EQ(calendar->lbDay->text(), QDate::currentDate().toString(QStringLiteral("dd")));
    const int number = addAppointment(QDateTime(QDate::currentDate().addDays(20), QTime(10, 0)), 2);
    window->LoadAlertesEx(false);
    // The panel's row is looked up by the planning number in its id column, across the groups, and
    // kept while the appointment is deleted behind it.
    QTreeWidgetItem* listed = nullptr;
    ui::GroupedList* events = calendar->lstEvents();
    ASSERT_EQ(events->groupCount(), 3);
    for (int g = 0; g < events->groupCount(); ++g)
        for (int i = 0; i < events->group(g)->childCount(); ++i)
            if (events->group(g)->child(i)->text(TFrmToolCalendar::colIdPlanning) == QString::number(number))
                listed = events->group(g)->child(i);
    ASSERT_NE(listed, nullptr);
    // Another attachment deletes it.
    env.execute("delete from GEN_PLANNING where NUM_PLAN = ?", {number});
    // The row still stands in the list, so the double-click acts on a number the database no
    // longer has. It must end in the message, before a planning window is opened or refreshed.
    calendar->lstEventsDblClick(listed);
    EXPECT_EQ(env.recorder.lastText(), TFMainRUO::ElementGoneText);
    EXPECT_EQ(planning(), nullptr);
    EXPECT_TRUE(gPlanningLog.isEmpty());

    // The same for a booking and an invitation that are not there.
    for (const char* view : {"V_GEN_PLAN_RESSOURCE", "V_GEN_PLANNING_INVIT"}) {
        if (!relationExists(view))
            continue;
        // The same text was shown just before; without clearing, the check below would pass on the
        // old message.
        env.recorder.shown.clear();
        if (QByteArray(view) == "V_GEN_PLAN_RESSOURCE")
            window->ShowONRessource(999999);
        else
            window->ShowDispoInvitPlanning(999999, 2);
        EXPECT_EQ(env.recorder.lastText(), TFMainRUO::ElementGoneText) << view;
        EXPECT_EQ(planning(), nullptr);
    }
}

// The booking is on 12 March, so the planning starts on the 11th and shows the 11th, 12th and
// 13th. The user stays on everybody, -1.
TEST_F(PlanningDisplayTest, ABookingWithoutTypeOrSiteClearsBothAndShowsThreeDaysFromTheDayBefore)
{
    if (!relationExists("V_GEN_PLAN_RESSOURCE"))
        GTEST_SKIP() << "the bookings view V_GEN_PLAN_RESSOURCE is not in this schema yet";
    start();
    const int resource = env.count("select gen_id(INC_NUM_RES, 1) from rdb$database");
    // The resource is inserted without a type or a site, and its period from 2030 to 2032 covers
    // the booking.
    env.execute("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, DATE_DEB_RES, DATE_FIN_RES)"
                " values (?, 'Vidéoprojecteur', '2030-01-01', '2032-12-31')",
                {resource});
    const int booking = env.count("select gen_id(INC_NUM_PLAN_RES, 1) from rdb$database");
    env.execute("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_GEN_RES, DATE_DEB_PLAN_RES, DATE_FIN_PLAN_RES,"
                " NUM_CONS_RES) values (?, ?, ?, ?, 2)",
                {booking, resource, QDateTime(Wednesday, QTime(9, 0)), QDateTime(Wednesday, QTime(12, 0))});
    window->ShowONRessource(booking);
    TFAM030A* shown = planning();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(gPlanningLog, QStringList({"refresh -1 ", "inactive", "refresh -1 2031-03-11"}));
    EXPECT_EQ(shown->m_pgPlan->currentWidget(), shown->m_tsRessources);
    // The two -1 differ: for the type it is an index and means that nothing is chosen, for the
    // site it is the data of the item that stands for all sites.
    EXPECT_EQ(shown->m_lkTypeRes->currentIndex(), -1);
    EXPECT_EQ(shown->m_lkSite->currentData().toInt(), -1);
    EXPECT_EQ(shown->m_edJourRes->value(), 3);
}

// From Wednesday 12 March the planning goes back four days to Saturday the 8th, and nine days from
// there end on Sunday the 16th, so the week is shown with the weekends on both sides.
TEST_F(PlanningDisplayTest, AnInvitationOnAWednesdayShowsNineDaysFromTheSaturdayBefore)
{
    if (!relationExists("V_GEN_PLANNING_INVIT"))
        GTEST_SKIP() << "the invitations view V_GEN_PLANNING_INVIT is not in this schema yet";
    start();
    const int meeting = addAppointment(QDateTime(Wednesday, QTime(14, 0)), 1);
    env.execute("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (?, 3)", {meeting});
    window->ShowDispoInvitPlanning(meeting, 3);
    TFAM030A* shown = planning();
    ASSERT_NE(shown, nullptr);
    // The planning turns to the invited user 3, although the meeting itself belongs to user 1.
    EXPECT_EQ(gPlanningLog, QStringList({"refresh -1 ", "inactive", "refresh 3 2031-03-08"}));
    // Checks the test's own dates: should the constant move to another weekday, this line tells
    // it.
    EXPECT_EQ(Wednesday.addDays(-4).dayOfWeek(), Qt::Saturday);
    EXPECT_EQ(shown->m_edJour->value(), 9);
    EXPECT_EQ(shown->m_pgRdv->currentWidget(), shown->m_tsRDVJour);
}

TEST_F(PlanningDisplayTest, PictureOfTheAgendaPanelWithItsMarksAndEventGroups)
{
    // Deadlines of Claire's dossiers around today, one done, and appointments in each group.
    start();
    // Deadlines hang on a dossier, so one of user 2's is taken from the demo data, and the test
    // stops if there is none.
    const int dossier = env.count("select first 1 NUM_SUIV from GEN_SUIVI_INDIV where NUM_CONS_SUIV = 2");
    ASSERT_GT(dossier, 0);
    const QDate today = QDate::currentDate();
    // Pairs of an offset in days from today and the done flag: one due today, one due in three
    // days, and one of four days ago that is done.
    const QList<QPair<int, int>> deadlines = {{0, 0}, {3, 0}, {-4, 1}};
    for (const auto& [offset, done] : deadlines)
        env.execute("insert into GEN_SUIVI_INDIV_ECH (NUM_ECH, NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, LIBELLE_ECH)"
                    " values (gen_id(INC_NUM_ECH, 1), ?, ?, ?, 'Bilan')",
                    {dossier, today.addDays(offset), done});
    addAppointment(QDateTime(today, QTime(23, 0)), 2);
    addAppointment(QDateTime(today.addDays(2), QTime(9, 0)), 2);
    addAppointment(QDateTime(today.addDays(20), QTime(9, 0)), 2);
    // Loaded after the inserts, since marks and groups are read from the database by this call.
    window->LoadAlertesEx(false);
    EXPECT_TRUE(calendar->Cal->marks().contains(today));
    EXPECT_EQ(calendar->lstEvents()->groupCount(), 3);
    // The agenda page is brought to the front and the panel given a fixed size, so that the
    // picture shows it at the same size on each run.
    window->PanLeft->setCurrentIndex(window->PanLeft->indexOf(window->BarPanelAgenda));
    calendar->resize(260, 560);
    EXPECT_TRUE(calendar->grab().save(artefact(QStringLiteral("agenda_panel.png"))));
}

} // namespace

#include "test_planning_display.moc"
