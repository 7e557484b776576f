// The main window's alert pass on a real demo database, logged in as Claire
// MARTIN (user 2): the alerts come from the dispatcher and its domain
// procedures (a test's own "PLAN" domain among them), the appointments from
// the planning; the sound and the tray are recorded, the alert manager and
// the calendar side panel are stand-ins.

#include "shell_test_support.h"

#include "core/framework/UAlertListRole.h"
#include "core/framework/UCalendarFrameRole.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainMDI.h"
#include "core/framework/UPlanningRole.h"
#include "shell/UAlertItems.h"
#include "shell/UAlertNotifier.h"
#include "shell/UMainRUO.h"
#include "shell/UMainActions.h"
#include "shell/USplash.h"

#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/script_runner.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>

namespace {

using shelltest::ShellEnvironment;

// Shared between a test and the notifier that the window owns, so that a test can read or reset
// what was signalled without reaching into the window. Setting visible by hand puts the tray in a
// chosen state without logging a switch.
struct NotifierLog {
    QStringList sounds;
    QStringList balloons;
    QList<bool> traySwitches;
    bool visible = false;
};

// Keeps a reference to the log, not a copy, so the log must outlive the window that owns this
// notifier.
class RecordingNotifier : public TAlertNotifier {
public:
    explicit RecordingNotifier(NotifierLog& log) : m_log(log) {}
    // Only the file name is kept, which frees the expectations from the folder the sounds are
    // installed in.
    void playSound(const QString& path) override { m_log.sounds << QFileInfo(path).fileName(); }
    void setTrayVisible(bool visible) override
    {
        // Each call is logged, even one that changes nothing, so an empty list proves that the
        // pass did not touch the tray at all.
        m_log.traySwitches << visible;
        m_log.visible = visible;
    }
    bool trayVisible() const override { return m_log.visible; }
    void showBalloon(const QString& title, const QString& text, int msecs) override
    {
        m_log.balloons << QStringLiteral("%1|%2|%3").arg(title, text).arg(msecs);
    }

private:
    NotifierLog& m_log;
};

// Gives the window a real grouped list to fill and counts how often it is told to show it. Since
// each pass that completes ends up in ShowEvent once, the tests use the counter to tell how many
// passes ran.
class CalendarStandIn : public QWidget, public TCalendarFrameRole {
public:
    CalendarStandIn() : list(new ui::GroupedList(this)) {}
    ui::GroupedList* lstEvents() override { return list; }
    void ShowEvent() override
    {
        // Counted before the hook runs, so a hook that reads the counter already finds the current
        // call in it.
        ++shown;
        if (onShow)
            onShow();
    }
    ui::GroupedList* list;
    int shown = 0;
    // Runs in the middle of a pass, which lets a test ask for another pass from inside the first.
    std::function<void()> onShow;
};

// What the alert manager stand-in saw when asked to show the alerts.
QStringList gManagerCalls;

// Named as the manager's class: the factory finds an open window by its class.
class TFAM039A : public TFMainMDI, public TAlertListRole {
    Q_OBJECT
public:
    using TFMainMDI::TFMainMDI;
    void RefreshListAlertes() override
    {
        // The count is read at the moment of the call, so the recorded text shows whether the
        // lists were already refreshed by then. A missing list object is recorded as -1.
        const TAlertLists* lists = FMainRUO->alertLists();
        gManagerCalls << QStringLiteral("RefreshListAlertes %1").arg(lists ? lists->NbAlertes() : -1);
    }
};

class PlanningStandIn : public TFMainMDI, public TPlanningRole {
public:
    using TFMainMDI::TFMainMDI;
    void RefreshPlan() override { ++refreshes; }
    int refreshes = 0;
};

// A window whose closing runs the alert timer's handler, as a timer falling due then would.
class ClosingProbe : public TFMainMDI {
public:
    using TFMainMDI::TFMainMDI;
    bool probed = false;
    bool threw = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Set before the handler is called, so a test can tell "closed without trouble" from
        // "never closed".
        probed = true;
        try {
            FMainRUO->TimerAlerteRUOTimer();
        } catch (...) {
            // The exception is noted and not passed on, because Qt does not support exceptions
            // leaving an event handler.
            threw = true;
        }
        TFMainMDI::closeEvent(event);
    }
};

const char* const TestDomainSql =
    "CREATE PROCEDURE P_ALERT_PLAN (NUM_CONS INTEGER) RETURNS ("
    " DATE_SHOW_ALERT DATE, DATE_ECHEANCE_ALERT DATE, FULL_NOM_CONS_ORIGIN_ALERT VARCHAR(80),"
    " FULL_NOM_CONS_ALERT VARCHAR(80), FULL_NOM_INDIV_ALERT VARCHAR(150), MESSAGE_ALERT VARCHAR(500),"
    " ORIGIN_DOMAINE_ALERT VARCHAR(10), NUM_ALERT INTEGER, FULL_HTML_MESSAGE_ALERT VARCHAR(2000),"
    " ORIGIN_NUM_ALERT INTEGER, ORIGIN_NUM_FICHE_ALERT INTEGER, NUM_CONS_ALERT INTEGER,"
    " LIBELLE_DOMAINE_ALERT VARCHAR(50))"
    " AS DECLARE VARIABLE I INTEGER = 0; DECLARE VARIABLE N INTEGER;"
    " BEGIN"
    "  N = IIF(NUM_CONS = 2, GEN_ID(TEST_ALERTS_2, 0), IIF(NUM_CONS = 3, GEN_ID(TEST_ALERTS_3, 0), 0));"
    "  WHILE (I < N) DO BEGIN"
    "   I = I + 1;"
    "   DATE_SHOW_ALERT = CURRENT_DATE - 10 * (I - 1); DATE_ECHEANCE_ALERT = CURRENT_DATE + 1;"
    "   FULL_NOM_CONS_ORIGIN_ALERT = 'Yann LE BRETON'; FULL_NOM_CONS_ALERT = 'Claire MARTIN';"
    "   FULL_NOM_INDIV_ALERT = 'EARL DU BOIS'; MESSAGE_ALERT = 'Rendez-vous ' || I;"
    "   ORIGIN_DOMAINE_ALERT = 'PLAN'; NUM_ALERT = 100 * NUM_CONS + I; FULL_HTML_MESSAGE_ALERT = '<b>RDV</b>';"
    "   ORIGIN_NUM_ALERT = NUM_ALERT; ORIGIN_NUM_FICHE_ALERT = 7000 + I; NUM_CONS_ALERT = NUM_CONS;"
    "   LIBELLE_DOMAINE_ALERT = 'Planning en alerte';"
    "   SUSPEND;"
    "  END"
    " END";

QString schemaFile(const QString& name)
{
    // The two literals are joined as they stand, so the macro's value has to end with a slash for
    // the relative part to climb from that folder.
    return QDir(QStringLiteral(TAMRO_DEMO_RESOURCES "../../schema")).filePath(name);
}

class AlertPassTest : public ::testing::Test {
protected:
    AlertPassTest()
    {
        // The list is global and would otherwise carry calls over from the preceding test.
        gManagerCalls.clear();
        // The ending callback stores the exit code, so a test can see that the application would
        // have ended, and with which code.
        shelltest::prepareMainWindow(env, splash, window, [this](int code) { endings << code; });
        window->setAlertNotifier(std::make_unique<RecordingNotifier>(log));
        calendar = new CalendarStandIn;
        window->setCalendarFrame(calendar);
        replace("TFAM039A", [](QObject* owner) -> QObject* { return new TFAM039A(qobject_cast<QWidget*>(owner)); });
        // The demonstration's own alerts of the users the tests read are done with.
        env.execute("update GEN_APPEL_TEL set ALERTE_CONS_TEL = 0");
        env.execute("update GEN_SUIVI_INDIV_ECH set REALISE_ECH = 1");
        env.execute("delete from FAC_COM_RELANC");
        // Both sequences must exist before the procedure that names them is created. They start at
        // 0, so no test alert is there until setAlerts() is called.
        env.execute("create sequence TEST_ALERTS_2");
        env.execute("create sequence TEST_ALERTS_3");
        // The planning's shipped domains give way to the test's own "PLAN" domain.
        for (const char* domain : {"P_ALERT_PLAN", "P_ALERT_INV", "P_ALERT_RES", "P_ALERT_DEM"})
            env.execute(QStringLiteral("drop procedure %1").arg(QLatin1String(domain)));
        // Only possible after the drops above, as the shipped procedure has the same name.
        env.execute(TestDomainSql);
        // The procedures run with rights of their own: the domain needs usage of both sequences,
        // and the dispatcher needs the right to execute the domain.
        env.execute("grant usage on sequence TEST_ALERTS_2 to procedure P_ALERT_PLAN");
        env.execute("grant usage on sequence TEST_ALERTS_3 to procedure P_ALERT_PLAN");
        env.execute("grant execute on procedure P_ALERT_PLAN to procedure P_VIEW_APP_MSG_ALERT_EC");
    }
    ~AlertPassTest() override
    {
        // The child windows go first, while the main window they belong to still exists.
        TFormFactory::instance().CloseAllMDIForm();
        // No event loop runs between tests, so pending deleteLater() calls have to be delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Some tests close the window themselves, and the check avoids closing it a second time.
        if (window && window->running())
            window->close();
        // Destroyed here and not left to the member order: log and endings are declared after
        // window, so they would be gone before it, while its notifier and its ending callback
        // still refer to them.
        window.reset();
        splash.reset();
        for (const QString& name : m_registered)
            TClassRegistry::instance().UnregisterClass(name);
    }
    void replace(const QString& className, TClassRegistry::Constructor constructor)
    {
        TClassRegistry::instance().UnregisterClass(className);
        TClassRegistry::instance().RegisterClass(className, std::move(constructor));
        m_registered << className;
    }
    // Takes effect at the next pass, since the domain procedure reads the sequence each time it
    // runs. Only users 2 and 3 have a sequence; another number makes the statement fail.
    void setAlerts(int user, int count)
    {
        env.execute(QStringLiteral("alter sequence TEST_ALERTS_%1 restart with %2").arg(user).arg(count));
    }
    // Counts by the type of the inner widget, so other open windows do not disturb the result.
    int managerWindows() const
    {
        int count = 0;
        for (QMdiSubWindow* sub : window->MDIArea->subWindowList())
            count += dynamic_cast<TFAM039A*>(sub->widget()) ? 1 : 0;
        return count;
    }
    QToolButton* button() const { return window->findChild<QToolButton*>(QStringLiteral("btnAlertes")); }
    // FormShow() already runs a pass, so the log is emptied afterwards and a test sees only what
    // its own steps signal. The log is assigned to, not replaced, because the notifier refers to
    // this very object.
    void start()
    {
        ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
        log = NotifierLog();
    }
    int addAppointment(const QDateTime& start, int minutes, int action, int outside, const QString& place, int user = 2,
                       int privee = 0)
    {
        // The number is drawn first so that it can serve both in the label and as the returned
        // key, by which a test finds its appointment again in the lists.
        const int number = env.count("select gen_id(INC_NUM_PLAN, 1) from rdb$database");
        // The end is worked out from the length: 23:00 with 30 minutes is stored as 23:00 to
        // 23:30.
        env.execute("insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN,"
                    " LIBELLE_PLAN, NUM_CONS_PLAN, RDV_EXT_PLAN, RDV_EXT_LIEU_PLAN, PRIVEE_PLAN)"
                    " values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {number, start, start.addSecs(60 * minutes), action, QStringLiteral("Visite %1").arg(number), user,
                     outside, place, privee});
        return number;
    }

    // Declared first and so destroyed last: the window works on this environment's database until
    // it is gone.
    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    CalendarStandIn* calendar = nullptr;
    NotifierLog log;
    QList<int> endings;
    QStringList m_registered;
};

// Takes one window through the counts 0, 3, 1, 1 and 0, because what is signalled depends on the
// previous count as well as the new one. The log is emptied between the steps to keep each one's
// signals apart.
TEST_F(AlertPassTest, CountTransitionsSignalAndSummarise)
{
    start();
    // Nothing at start-up: the demonstration's alerts are done with.
    ASSERT_EQ(window->NbAlertes(), 0);
    EXPECT_EQ(window->ResumeAlerte, "Vous n'avez aucune alerte en cours actuellement.");
    setAlerts(2, 3);
    window->LoadAlertesEx(false);
    EXPECT_EQ(log.sounds, QStringList{"Notifier.wav"});
    EXPECT_EQ(log.balloons, QStringList{"Tamro|Vous avez une nouvelle alerte dans Tamro|20000"});
    EXPECT_TRUE(log.visible);
    EXPECT_TRUE(button()->isVisibleTo(window.get()));
    EXPECT_EQ(button()->text(), "Vous avez une nouvelle alerte (3 en cours)");
    EXPECT_EQ(window->ResumeAlerte, "Vous avez actuellement 3 alertes en cours.");
    EXPECT_EQ(window->NbAlertes(), 3);
    // The previous count is that of the start-up pass.
    EXPECT_EQ(window->NbPrevAlertes, 0);
    ASSERT_EQ(window->alerts().ListPlan().size(), 3);
    // Ordered by date, latest first; the image by the distance to today.
    const QStringList first = window->alerts().ListPlan().first();
    ASSERT_EQ(first.size(), 13);
    EXPECT_EQ(first.at(0), "0");
    EXPECT_EQ(first.at(7), "PLAN");
    // Row 1 of the test domain is dated today, so it precedes row 2, which is 10 days older.
    EXPECT_EQ(first.at(11), "7001");
    EXPECT_EQ(first.at(12), "2");
    EXPECT_EQ(window->alerts().ListPlan().at(1).at(0), "1"); // 10 days old

    log = NotifierLog();
    setAlerts(2, 1);
    window->LoadAlertesEx(false);
    // Falling to a single alert has its own sound, takes the tray icon away and shows no balloon,
    // yet the button stays.
    EXPECT_EQ(log.sounds, QStringList{"Avertir.wav"});
    EXPECT_EQ(log.traySwitches, QList<bool>{false});
    EXPECT_TRUE(log.balloons.isEmpty());
    EXPECT_EQ(button()->text(), "Vous avez une nouvelle alerte (1 en cours )");
    EXPECT_TRUE(button()->isVisibleTo(window.get()));
    EXPECT_EQ(window->ResumeAlerte, "Vous avez actuellement 1 alertes en cours.");

    log = NotifierLog();
    // An unchanged count is silent: neither a sound nor a tray switch, and the button keeps its
    // text.
    window->LoadAlertesEx(false); // 1 -> 1
    EXPECT_TRUE(log.sounds.isEmpty());
    EXPECT_TRUE(log.traySwitches.isEmpty());
    EXPECT_EQ(button()->text(), "Vous avez une nouvelle alerte (1 en cours )");

    // The tray is put on by hand, so that the following pass would have something to switch off if
    // it tried.
    log.visible = true;
    setAlerts(2, 0);
    window->LoadAlertesEx(false);
    EXPECT_TRUE(log.sounds.isEmpty());
    EXPECT_TRUE(log.traySwitches.isEmpty()) << "the tray is left as it is";
    EXPECT_FALSE(button()->isVisibleTo(window.get()));
    EXPECT_EQ(button()->text(), "Vous n'avez pas d'alertes en cours");
    EXPECT_EQ(window->ResumeAlerte, "Vous n'avez aucune alerte en cours actuellement.");
    EXPECT_TRUE(window->alerts().ListPlan().isEmpty());
    EXPECT_EQ(window->NbAlertes(), 0);

    // Asked for HTML, the no-alert summary greets the user.
    window->LoadAlertesEx(true);
    EXPECT_TRUE(window->ResumeAlerte.startsWith("<FONT size=9px><IMG src=\"idx:58\"><b>"));
    EXPECT_TRUE(window->ResumeAlerte.contains("<i>Bonjour Claire MARTIN<br/><br/>Vous n'avez aucune alerte en cours "
                                              "actuellement</i><br/><ul></FONT>"));
}

TEST_F(AlertPassTest, NoBalloonWhenTheTrayIsOffForTheOrganisation)
{
    // The option takes away the balloon and the tray icon only: the sound and the button's text
    // are the same as with the tray on.
    env.execute("update APP_PARAM set VALUE_PARAM = 'NON' where ID_PARAM = 'OPT_TASK_ICON_ALERT'");
    start();
    setAlerts(2, 2);
    window->LoadAlertesEx(false);
    EXPECT_EQ(log.sounds, QStringList{"Notifier.wav"});
    EXPECT_TRUE(log.balloons.isEmpty());
    EXPECT_TRUE(log.traySwitches.isEmpty());
    EXPECT_EQ(button()->text(), "Vous avez une nouvelle alerte (2 en cours)");
}

TEST_F(AlertPassTest, AlertsButtonAndActionWithAndWithoutAlerts)
{
    start();
    button()->show();
    // Button and tray are both made visible without any alert, to show that a click clears the two
    // of them.
    log.visible = true;
    button()->click();
    EXPECT_FALSE(button()->isVisibleTo(window.get()));
    EXPECT_FALSE(log.visible);
    EXPECT_EQ(managerWindows(), 0) << "no alert: the button only hides itself";
    EXPECT_TRUE(gManagerCalls.isEmpty());

    // The action opens the manager and runs the pass whatever the count.
    setAlerts(2, 2);
    // No pass is asked for here, so the 2 seen by the manager and by NbAlertes() can only come
    // from the action itself.
    window->actionByName("acAlertes")->trigger();
    ASSERT_EQ(managerWindows(), 1);
    EXPECT_EQ(gManagerCalls, QStringList{"RefreshListAlertes 2"});
    EXPECT_EQ(window->NbAlertes(), 2);

    gManagerCalls.clear();
    // The click is decided on the count of the last pass, 2, and so opens the manager. The pass it
    // runs then finds 1, which is the number the manager is given.
    setAlerts(2, 1);
    button()->show();
    button()->click();
    EXPECT_FALSE(button()->isVisibleTo(window.get()));
    EXPECT_EQ(gManagerCalls, QStringList{"RefreshListAlertes 1"});
    EXPECT_EQ(managerWindows(), 1) << "one manager window";
}

TEST_F(AlertPassTest, KillFlagClosesAtTheNextTimerPassOnly)
{
    start();
    // The flag is set in the session's own row, as another session would do it, and is noticed
    // when a pass next reads it.
    env.execute("update APP_SESSION set KILL_SES = 1 where ID_SES = ?", {Session::current().sessionNumber});
    setAlerts(2, 1);
    button()->show();
    button()->click(); // NbAlertes 0: only hides
    window->LoadAlertesEx(false);
    window->actionByName("acAlertes")->trigger();
    // The passes above have read the flag and kept it in KillSession, but acting on it is left to
    // the timer's handler.
    EXPECT_TRUE(window->KillSession);
    EXPECT_TRUE(endings.isEmpty()) << "only the timer closes a killed session";
    // The handler ends the application with code 0 and stops the timer, so no further pass can
    // fall due on a closing window.
    window->TimerAlerteRUOTimer();
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_FALSE(window->TimerAlerteRUO->isActive());
}

TEST_F(AlertPassTest, TimerDoesNothingWhileClosingAndStaysOnAfterAFailure)
{
    start();
    ASSERT_TRUE(window->TimerAlerteRUO->isActive());
    setAlerts(2, 2);
    // A failing pass: the dispatcher is gone; the last good lists stay.
    window->LoadAlertesEx(false);
    ASSERT_EQ(window->NbAlertes(), 2);
    // Without its dispatcher, a pass that really queries the database must throw. Both halves of
    // this test rest on that.
    env.execute("drop procedure P_VIEW_APP_MSG_ALERT_EC");
    EXPECT_THROW(window->TimerAlerteRUOTimer(), db::DatabaseError);
    // The timer keeps running after the exception, so the next tick tries again, and the counts
    // and lists of the last good pass stay on show.
    EXPECT_TRUE(window->TimerAlerteRUO->isActive());
    EXPECT_EQ(window->NbAlertes(), 2);
    EXPECT_EQ(window->alerts().ListPlan().size(), 2);
    EXPECT_TRUE(button()->isVisibleTo(window.get()));

    // While the application closes (its windows are closing), the timer's pass reads nothing:
    // it would fail on the missing dispatcher.
    auto* closing = new ClosingProbe(window->MDIArea);
    window->MDIArea->addSubWindow(closing)->show();
    window->close();
    ASSERT_TRUE(closing->probed);
    // The dispatcher is still missing, so the absence of an exception proves that the handler
    // returned before reading anything.
    EXPECT_FALSE(closing->threw);
    EXPECT_EQ(endings, QList<int>{0});
}

TEST_F(AlertPassTest, ForwardedUsersAlertsOfEveryDomainReachTheUser)
{
    // User 3's alerts go to user 2 too: a contact request, a deadline due and the test's own domain.
    env.execute("insert into LIA_CONS_ECH (NUM_CONS1_ECH, NUM_CONS2_ECH) values (2, 3)");
    const int dossier = env.count("select first 1 NUM_SUIV from GEN_SUIVI_INDIV where NUM_CONS_SUIV = 3");
    ASSERT_GT(dossier, 0);
    env.execute("insert into GEN_SUIVI_INDIV_ECH (NUM_ECH, NUM_SUIVI_ECH, DATE_ECH, REALISE_ECH, LIBELLE_ECH)"
                " values (gen_id(INC_NUM_ECH, 1), ?, current_date - 1, 0, 'Bilan annuel')",
                {dossier});
    env.execute("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, DATE_DEB_TEL, NUM_CONS_TEL, ALERTE_CONS_TEL, MOTIF_TEL)"
                " values (90001, current_timestamp, 3, 1, 'Rappeler <vite>')");
    setAlerts(3, 2);
    // And user 1's: a sales document to remind.
    env.execute("insert into LIA_CONS_ECH (NUM_CONS1_ECH, NUM_CONS2_ECH) values (2, 1)");
    const int document = env.count("select first 1 NUM_COM from V_FAC_COMMANDE where NUM_CONS_COM = 1"
                                   " and DATE_REGL_COM is null and coalesce(NATURE_TYP_COM, 0) <> 2");
    ASSERT_GT(document, 0);
    env.execute("insert into FAC_COM_RELANC (NUM_COM_REL, NUM_REL, DATE_REL, OBS_REL) values (?, 1, current_date - 2,"
                " 'Second rappel')",
                {document});
    start();
    window->LoadAlertesEx(false);
    // One contact request, one deadline and two rows of the test domain for user 3, plus one sales
    // document for user 1, make 5.
    EXPECT_EQ(window->NbAlertes(), 5);
    ASSERT_EQ(window->alerts().ListFact().size(), 1);
    EXPECT_EQ(window->alerts().ListFact().first().at(7), "FAC");
    EXPECT_EQ(window->alerts().ListFact().first().at(11), QString::number(document));
    EXPECT_EQ(window->alerts().ListFact().first().at(12), "1");
    ASSERT_EQ(window->alerts().ListAppel().size(), 1);
    ASSERT_EQ(window->alerts().ListEch().size(), 1);
    ASSERT_EQ(window->alerts().ListPlan().size(), 2);
    const QStringList request = window->alerts().ListAppel().first();
    EXPECT_EQ(request.at(7), "TEL");
    EXPECT_EQ(request.at(11), "90001");
    EXPECT_EQ(request.at(12), "3");
    // The reason typed by the user is escaped in the HTML message, so its angle brackets show as
    // text.
    EXPECT_TRUE(request.at(9).contains("&lt;vite&gt;"));
    const QStringList deadline = window->alerts().ListEch().first();
    EXPECT_EQ(deadline.at(7), "ECH");
    EXPECT_EQ(deadline.at(11), QString::number(dossier));
    EXPECT_EQ(deadline.at(0), "0");
    EXPECT_EQ(window->alerts().ListPlan().first().at(12), "3");
    // Without the link, user 2 has none of them.
    env.execute("delete from LIA_CONS_ECH where NUM_CONS1_ECH = 2");
    // The alerts themselves are still in the database; only the links are gone, and the count
    // falls from 5 to 0.
    window->LoadAlertesEx(false);
    EXPECT_EQ(window->NbAlertes(), 0);
}

TEST_F(AlertPassTest, OneFailingDomainLeavesTheOthersRows)
{
    // The division by zero is raised before SUSPEND, so this domain fails without giving a row.
    env.execute("CREATE PROCEDURE P_ALERT_BAD (NUM_CONS INTEGER) RETURNS (DATE_SHOW_ALERT DATE, X INTEGER)"
                " AS BEGIN X = 1 / 0; SUSPEND; END");
    // With the right granted, a call fails on the division and not on a missing privilege.
    env.execute("grant execute on procedure P_ALERT_BAD to procedure P_VIEW_APP_MSG_ALERT_EC");
    setAlerts(2, 2);
    start();
    window->LoadAlertesEx(false);
    EXPECT_EQ(window->NbAlertes(), 2);
    EXPECT_EQ(window->alerts().ListPlan().size(), 2);
}

TEST_F(AlertPassTest, DomainFileBeforeTheDispatcherSkipsItsGrantThenReachesTheLists)
{
    // The two domains are dropped along with the dispatcher so that the first script has to create
    // them again, at a time when there is no dispatcher to grant them to.
    env.execute("drop procedure P_VIEW_APP_MSG_ALERT_EC");
    env.execute("drop procedure P_ALERT_TEL");
    env.execute("drop procedure P_ALERT_ECH");
    env.execute("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, DATE_DEB_TEL, NUM_CONS_TEL, ALERTE_CONS_TEL, MOTIF_TEL)"
                " values (90002, current_timestamp, 2, 1, 'Devis')");
    auto admin = testdb::EmbeddedTestDatabase::connect(env.databasePath);
    // The order is the point of the test: the domain file comes first, then the dispatcher's file,
    // which has to make up for the grants that could not be given.
    for (const char* file : {"404-request-and-deadline-alerts.sql", "063-alert-dispatcher.sql"}) {
        db::Transaction transaction(admin.get());
        db::ScriptRunner runner(admin.get(), &transaction);
        // Each object is committed once created, so the statements that follow in the script can
        // use it.
        runner.setCommitAfterDdl(true);
        runner.setCommitAtEnd(true);
        const db::ScriptResult result = runner.runFile(schemaFile(QString::fromLatin1(file)));
        EXPECT_EQ(result.failed, 0) << file;
        EXPECT_FALSE(result.stopped) << file;
    }
    // The separate connection is closed before the test goes on through its own; the transactions
    // were local to the loop and have ended already.
    admin.reset();
    setAlerts(2, 1);
    start();
    window->LoadAlertesEx(false);
    ASSERT_EQ(window->alerts().ListAppel().size(), 1);
    EXPECT_EQ(window->alerts().ListAppel().first().at(11), "90002");
    // Dropping the dispatcher also took away the right the fixture had granted it on P_ALERT_PLAN,
    // so this row shows that the script granted it anew.
    EXPECT_EQ(window->alerts().ListPlan().size(), 1) << "the standing domains were granted by the dispatcher's file";
}

TEST_F(AlertPassTest, AppointmentsFillTheSidePanelsThreeGroups)
{
    const QDate today = QDate::currentDate();
    // The demonstration's own appointments would upset the exact counts below.
    env.execute("delete from GEN_PLANNING where NUM_CONS_PLAN = 2");
    // Of the six appointments added, three are to be shown: this one, tomorrow's and the one 12
    // days ahead. Each of the others breaks a single condition: it is private, belongs to another
    // user, or lies beyond the 30 days read.
    const int late = addAppointment(QDateTime(today, QTime(23, 0)), 30, 920002, 1, "Ferme du Bois");
    addAppointment(QDateTime(today.addDays(1), QTime(9, 0)), 60, 0, 0, QString());
    addAppointment(QDateTime(today.addDays(12), QTime(9, 0)), 60, 920005, 0, QString());
    addAppointment(QDateTime(today.addDays(2), QTime(9, 0)), 60, 920001, 0, QString(), 2, 1); // private
    addAppointment(QDateTime(today.addDays(2), QTime(9, 0)), 60, 920001, 0, QString(), 3); // another user's
    addAppointment(QDateTime(today.addDays(31), QTime(9, 0)), 60, 920001, 0, QString()); // too far
    start();
    const int before = calendar->shown;
    window->LoadAlertesEx(false);
    EXPECT_EQ(calendar->shown, before + 1);
    ui::GroupedList* list = calendar->list;
    ASSERT_EQ(list->groupCount(), 3);
    EXPECT_EQ(list->group(0)->text(0), "Aujourd'hui");
    EXPECT_EQ(list->group(1)->text(0), "Cette semaine");
    EXPECT_EQ(list->group(2)->text(0), "A venir");
    EXPECT_TRUE(list->previewVisible());
    ASSERT_EQ(window->ListAujourdhui.size(), 1);
    const QStringList first = window->ListAujourdhui.first();
    EXPECT_EQ(first.at(0), "23:00-23:30 (Ferme du Bois)");
    EXPECT_EQ(first.at(1), QString::number(late));
    EXPECT_EQ(first.at(2), "1");
    ASSERT_EQ(list->group(0)->childCount(), 1);
    EXPECT_EQ(list->group(0)->child(0)->text(0), first.at(0));
    // Tomorrow is this week or later by the ISO week rule; 12 days ahead is always later.
    const bool tomorrowThisWeek = alertitems::bucketOf(today.addDays(1), today) == alertitems::Bucket::ThisWeek;
    // Run on a Sunday, tomorrow is in the next ISO week, so the week's group is empty and the
    // later group holds 2. On a Wednesday in mid-year the two groups hold 1 each.
    EXPECT_EQ(window->ListSemaine.size(), tomorrowThisWeek ? 1 : 0);
    EXPECT_EQ(window->ListAvenir.size(), tomorrowThisWeek ? 1 : 2);
    EXPECT_EQ(list->group(1)->childCount(), window->ListSemaine.size());
    EXPECT_EQ(list->group(2)->childCount(), window->ListAvenir.size());
    // The lists are in date order, so the last entry is the one 12 days ahead, whose kind 920005
    // has image 4.
    EXPECT_EQ(window->ListAvenir.last().at(2), "4");

    // A second pass refills the same three groups.
    window->LoadAlertesEx(false);
    EXPECT_EQ(list->groupCount(), 3);
    // Still one child: the groups are emptied before they are filled, so entries do not pile up
    // from pass to pass.
    EXPECT_EQ(list->group(0)->childCount(), 1);
}

TEST_F(AlertPassTest, ActivePlanningWindowIsRefreshed)
{
    start();
    auto* planning = new PlanningStandIn(window->MDIArea);
    QMdiSubWindow* sub = window->MDIArea->addSubWindow(planning);
    sub->show();
    window->show();
    window->activateWindow();
    // The planning is the active child window from here on, so the first check fails to refresh it
    // only because the main window itself is inactive.
    window->MDIArea->setActiveSubWindow(sub);
    // Inactive, the main window leaves the planning alone.
    window->LoadAlertesEx(false);
    EXPECT_EQ(planning->refreshes, 0);
    // Sets Qt's idea of the active window directly, as the desktop may not give a test window the
    // focus. The assertion below makes sure it worked.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(window->isActiveWindow());
    window->LoadAlertesEx(false);
    EXPECT_EQ(planning->refreshes, 1);
    // Another window in front: not refreshed.
    QMdiSubWindow* other = window->MDIArea->addSubWindow(new TFMainMDI(window->MDIArea));
    other->show();
    window->MDIArea->setActiveSubWindow(other);
    window->LoadAlertesEx(false);
    // Still 1 from the pass before: the planning is open and the main window active, but another
    // child window is in front.
    EXPECT_EQ(planning->refreshes, 1);
}

TEST_F(AlertPassTest, PassAskedDuringAPassRunsOnceAfterItNeverInside)
{
    start();
    setAlerts(2, 1);
    bool asked = false;
    int shownInside = -1;
    // Asks for a second pass while the first is still showing its appointments. The asked flag
    // keeps the second pass from asking for a third, which would never end.
    calendar->onShow = [&] {
        if (asked)
            return;
        asked = true;
        // The count changes after the outer pass has read 1 alert, so a final 2 can only come from
        // a later pass.
        setAlerts(2, 2);
        const int before = calendar->shown;
        window->LoadAlertesEx(false);
        // Still 0 if the request was merely noted; a nested pass would have called ShowEvent and
        // made it 1.
        shownInside = calendar->shown - before;
    };
    const int before = calendar->shown;
    window->LoadAlertesEx(false);
    EXPECT_EQ(shownInside, 0) << "the pass asked for inside did not run inside";
    EXPECT_EQ(calendar->shown, before + 2) << "it ran once, after";
    EXPECT_EQ(window->NbAlertes(), 2) << "the last pass decides the counts";
    EXPECT_EQ(window->alerts().ListPlan().size(), 2);
}

// The demonstration as it ships: its user's alerts of the domains that stand
// and his appointments reach the button and the side panel at start-up.
TEST(AlertPassDemo, DemoUsersAlertsAndAppointmentsShowAtStartUp)
{
    // Uses the environment directly and not the fixture, whose constructor clears the
    // demonstration's alerts and replaces its domains.
    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    QList<int> endings;
    shelltest::prepareMainWindow(env, splash, window, [&](int code) { endings << code; });
    NotifierLog log;
    window->setAlertNotifier(std::make_unique<RecordingNotifier>(log));
    auto* calendar = new CalendarStandIn;
    window->setCalendarFrame(calendar);
    // Both counts are read from the database before the window is shown, so the test follows the
    // demonstration's data and has no fixed numbers to keep up to date.
    const int alerts = env.count("select count(*) from P_VIEW_APP_MSG_ALERT_EC(2)");
    const int appointments =
        env.count("select count(*) from GEN_PLANNING where NUM_CONS_PLAN = 2 and COALESCE(PRIVEE_PLAN, 0) <> 1"
                  " and DATE_TIME_DEB_PLAN >= current_date and DATE_TIME_DEB_PLAN <= current_date + 30");
    ASSERT_GT(alerts, 0) << "the demonstration gives its user alerts";
    ASSERT_TRUE(window->FormShow());
    EXPECT_EQ(window->NbAlertes(), alerts);
    auto* button = window->findChild<QToolButton*>(QStringLiteral("btnAlertes"));
    EXPECT_TRUE(button->isVisibleTo(window.get()));
    EXPECT_EQ(button->text(), QStringLiteral("Vous avez une nouvelle alerte (%1 en cours)").arg(alerts));
    EXPECT_EQ(log.sounds, QStringList{"Notifier.wav"});
    const TAlertLists& lists = window->alerts();
    // Every alert must land in exactly one of the seven lists: a row lost or put in two of them
    // would make the sum differ from the dispatcher's count.
    EXPECT_EQ(lists.ListEch().size() + lists.ListAppel().size() + lists.ListFact().size() + lists.ListPlan().size()
                  + lists.ListInvit().size() + lists.ListResa().size() + lists.ListDem().size(),
              alerts);
    ASSERT_EQ(calendar->list->groupCount(), 3);
    int shown = 0;
    for (int i = 0; i < 3; ++i)
        shown += calendar->list->group(i)->childCount();
    // The three groups together hold every appointment of the period, whichever group today's date
    // puts each one in.
    EXPECT_EQ(shown, appointments);
    // Runs only when the variable names a file: the window is then sized, its groups are opened
    // and a picture of it is saved there.
    if (!qEnvironmentVariableIsEmpty("TAMRO_ALERT_PICTURE")) {
        window->resize(1200, 760);
        calendar->list->expandAllGroups();
        window->grab().save(qEnvironmentVariable("TAMRO_ALERT_PICTURE"));
    }
    window->close();
}

} // namespace

#include "test_alert_pass.moc"
