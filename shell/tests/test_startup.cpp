/*
 * Runs the main window through its start-up and its ways of ending, and checks what each leaves in
 * the database, in the messages shown and in the end codes. The tests call FormShow() directly,
 * which logs in and gives false when the start is refused; timers are fired by calling their
 * methods, so nothing waits for a real delay. APP_SESSION is the common witness: an O row for a
 * connection, an F row for its disconnection. End code 0 goes with a close after a successful
 * start, 1 with a refusal before the login. Locks are checked from a second attachment to the same
 * database.
 */
#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "core/framework/USessionJournal.h"
#include "shell/UExceptionHandler.h"
#include "shell/UMainRUO.h"
#include "shell/UMaintenanceWatch.h"
#include "shell/USmartMessage.h"
#include "shell/USplash.h"
#include "modules/admin/UAM012D.h"
#include "modules/admin/UAbout.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/db/database.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include "db/testing/embedded_test_database.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QPushButton>
#include <QTimer>

namespace {

using shelltest::ShellEnvironment;

// Another workstation on the same database: the locks it takes live as long
// as its attachment.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const QString& path) : m_database(testdb::EmbeddedTestDatabase::connect(path)) {}
    // Asks for the lock and gives the holder's surname when someone else has it, or an empty text
    // when it is granted. An empty answer therefore means that this workstation now holds it.
    QString lock(int user, const QString& id)
    {
        db::Transaction transaction(m_database.get());
        // As the application asks: without waiting, so that a dead holder is seen.
        transaction.setParams({"read_committed", "rec_version", "nowait"});
        transaction.start();
        QString surname;
        {
            // The inner block ends the statement before its transaction is committed.
            db::Statement statement(m_database.get(), &transaction);
            statement.prepare("select O_NOM_CONS from P_APP_GET_VERROU(?, '', ?)");
            statement.setParam(0, user);
            statement.setParam(1, id);
            statement.execute();
            if (statement.fetch())
                surname = statement.value(0).toString();
        }
        transaction.commit();
        return surname;
    }

private:
    std::unique_ptr<db::Database> m_database;
};

// The main window on the test's database, logging in by itself as Claire
// MARTIN through her outside account, with every fixed wait at 0.
class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        // The callback receives the end code in place of a real exit, so that a test can go on
        // after the application's end and look at what is left.
        shelltest::prepareMainWindow(env, splash, window, [this](int code) { endings << code; });
    }
    // The window must go before the other members. Its callback writes to "endings", which is
    // declared last and would otherwise be destroyed first, before the window that may still use
    // it.
    ~StartupTest() override
    {
        window.reset();
        splash.reset();
    }
    // Counts the journal rows of one type for this application: "O" for openings, "F" for ends.
    int rows(const QString& type)
    {
        return env.count("select count(*) from APP_SESSION where TYPE_SES = ? and ID_LOG_SES = 'Tamro'", {type});
    }
    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    // End codes in the order received. Comparing the whole list also catches an end announced
    // twice.
    QList<int> endings;
};

TEST_F(StartupTest, StartThenCloseJournalsOneConnectionAndItsDisconnection)
{
    ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
    EXPECT_EQ(splash->outcome(), TFSplash::Outcome::LoggedIn);
    EXPECT_EQ(window->windowTitle(), "Connecté à Démonstration");
    EXPECT_EQ(window->StatusPanel1->text(), "Utilisateur : Claire MARTIN");
    EXPECT_EQ(window->StatusPanel0->text(), " V 4.2");
    EXPECT_EQ(window->lbEnt->text(), "Chambre d'agriculture de démonstration");
    EXPECT_TRUE(window->TimerAlerteRUO->isActive());
    EXPECT_TRUE(window->maintenanceWatch()->watching());
    // The department comes from the company's postal code: two digits in the settings file, and
    // the same padded to three in the database, so 35 becomes 035.
    EXPECT_EQ(env.serverIni->readString("server", "pelmor"), "35");
    EXPECT_EQ(env.value("select LOG_PELMOR from APP_VERSION where LOG_NOM = 'Tamro'").toString(), "035");
    EXPECT_EQ(env.value("select LOG_VERSION from APP_VERSION where LOG_NOM = 'Tamro'").toString(), "4.2");
    // Kept now for the comparison after the close, when the F row must point to this same session.
    const qint64 session = Session::current().sessionNumber;
    EXPECT_EQ(env.value("select ID_SES from APP_SESSION where TYPE_SES = 'O'").toLongLong(), session);
    EXPECT_EQ(env.functions->DBBrelac->param("user_name"), "TAM_0_2");

    window->close();
    EXPECT_EQ(rows("O"), 1);
    EXPECT_EQ(rows("F"), 1);
    // The F row is a row of its own, and FIN_SES carries the number of the O row that it ends.
    EXPECT_EQ(env.value("select FIN_SES from APP_SESSION where TYPE_SES = 'F'").toLongLong(), session);
    EXPECT_EQ(env.value("select LIBELLE_SES from APP_SESSION where TYPE_SES = 'F'").toString(), "Déconnexion Tamro");
    EXPECT_FALSE(env.functions->DBBrelac->connected());
    EXPECT_EQ(endings, QList<int>{0});
}

TEST_F(StartupTest, AnotherVersionOfTheDatabaseEndsBeforeTheLogin)
{
    // The program expects 420, so any other value in this row is a mismatch. The check comes
    // before the login, hence no session row at all.
    env.execute("update APP_VERSION set LOG_VERSION = '421' where LOG_NOM = 'DBBRELAC'");
    EXPECT_FALSE(window->FormShow());
    EXPECT_EQ(env.recorder.lastText(),
              "Les versions de Tamro (420) et de sa base de données (421)  ne correspondent pas !\r\rIl est possible "
              "qu'un patch ne soit pas passé correctement\rTentez de repasser votre dernier patch pour Tamro ou "
              "contactez votre support technique.");
    EXPECT_EQ(env.recorder.shown.last().kind, ui::MessageKind::Error);
    EXPECT_EQ(env.count("select count(*) from APP_SESSION"), 0);
    EXPECT_EQ(endings, QList<int>{1});
    // Closing after a refused start must not journal a disconnection, as there was no connection
    // to end.
    window->close();
    EXPECT_EQ(env.count("select count(*) from APP_SESSION"), 0);
}

TEST_F(StartupTest, WithoutTheLauncherTheApplicationEnds)
{
    // These arguments lack what the launcher passes, and the start stops on that before anything
    // else.
    window->setArguments({"Tamro_Core", "applipath=/a/"});
    EXPECT_FALSE(window->FormShow());
    EXPECT_EQ(env.recorder.lastText(), "Veuillez utilisez le lanceur pour ouvrir cette application.");
    EXPECT_EQ(endings, QList<int>{1});
    // The department is written to the settings later in the start-up; its absence shows how early
    // the refusal came.
    EXPECT_FALSE(env.serverIni->valueExists("server", "pelmor"));
}

TEST_F(StartupTest, MissingDatabasePathRefusesThePreLoginConnection)
{
    env.serverIni->deleteKey("SERVER", "Pathperso0");
    EXPECT_FALSE(window->FormShow());
    // The message starts with the fixed text, then a blank line, then the details. With no path
    // set, the details say so instead of showing an empty value.
    EXPECT_TRUE(env.recorder.lastText().startsWith(TFMainRUO::PreLoginFailedText + "\r\n\r\n"));
    EXPECT_TRUE(env.recorder.lastText().contains("Base de données : (aucune)"))
        << env.recorder.lastText().toStdString();
    EXPECT_EQ(endings, QList<int>{1});
}

// Each refusal says which file and why, under the fixed text.
TEST_F(StartupTest, APreLoginRefusalGivesThePathAndTheServersReason)
{
    // The folder itself does not exist, so the server cannot open the file and has a reason to
    // give.
    const QString absent = env.folder.filePath("absent/TAMRO.FDB");
    env.serverIni->writeString("SERVER", "Pathperso0", absent);
    EXPECT_FALSE(window->FormShow());
    const QString text = env.recorder.lastText();
    EXPECT_TRUE(text.startsWith(TFMainRUO::PreLoginFailedText)) << text.toStdString();
    EXPECT_TRUE(text.contains("Base de données : " + absent)) << text.toStdString();
    // Takes everything after the first "Raison : ". If the label were missing the result would be
    // empty, and the next check would fail too.
    const QString reason = text.section("Raison : ", 1);
    EXPECT_FALSE(reason.trimmed().isEmpty()) << text.toStdString();
    // A reason in brackets starting with "(aucune" is the filler for no reason, which does not
    // count as one here.
    EXPECT_FALSE(reason.startsWith("(aucune")) << text.toStdString();
    EXPECT_EQ(endings, QList<int>{1});
}

// A missing postal code warns but does not stop the start. The department falls back to 00, padded
// to 000 in the database.
TEST_F(StartupTest, EmptyPostalCodeGivesDepartment00)
{
    env.execute("update APP_ENTREPRISE set CODE_POSTAL_ENT = null");
    ASSERT_TRUE(window->FormShow());
    EXPECT_EQ(env.recorder.shown.first().text,
              "Pour un fonctionnement optimal du logiciel, pensez à renseigner votre code postal\r\n"
              "sur votre fiche entreprise (module administration)");
    EXPECT_EQ(env.serverIni->readString("server", "pelmor"), "00");
    EXPECT_EQ(env.value("select LOG_PELMOR from APP_VERSION where LOG_NOM = 'Tamro'").toString(), "000");
}

TEST_F(StartupTest, MaintenanceFlagAtStartEndsTheApplication)
{
    env.execute("update APP_MAINTENANCE set MAINTENANCE = 1");
    // The update changes nothing when the table is empty, so the row is added in that case. Either
    // way the flag is set before the start.
    if (env.count("select count(*) from APP_MAINTENANCE") == 0)
        env.execute("insert into APP_MAINTENANCE (MAINTENANCE) values (1)");
    EXPECT_FALSE(window->FormShow());
    EXPECT_EQ(splash->outcome(), TFSplash::Outcome::ApplicationEnds);
    // Searched among all the messages, because the one that explains the end need not be the last.
    const bool told = std::any_of(env.recorder.shown.begin(), env.recorder.shown.end(),
                                  [](const auto& shown) { return shown.text == TSmartMessage::MaintenanceNowPlain; });
    EXPECT_TRUE(told) << "the user is told why the application ends";
    EXPECT_FALSE(env.functions->DBBrelac->connected());
    EXPECT_EQ(env.count("select count(*) from APP_SESSION"), 0);
}

TEST_F(StartupTest, MaintenanceSetWhileWorkingAnnouncesThenClosesNormally)
{
    ASSERT_TRUE(window->FormShow());
    // Taken here so that the end of the test can prove that the close released it.
    ASSERT_EQ(window->Lock("TFAM019D_7", "", false), "");
    // A first pass with the flag at 0 must start nothing; it is the reference for the pass below.
    window->maintenanceWatch()->ThreadMaintenanceTimer();
    EXPECT_FALSE(window->tmMaintenance->isActive()); // flag still 0

    env.execute("update APP_MAINTENANCE set MAINTENANCE = 1");
    if (env.count("select count(*) from APP_MAINTENANCE") == 0)
        env.execute("insert into APP_MAINTENANCE (MAINTENANCE) values (1)");
    window->maintenanceWatch()->ThreadMaintenanceTimer();
    // Once the flag is seen the watch stops, so the announcement and its countdown start a single
    // time.
    EXPECT_FALSE(window->maintenanceWatch()->watching());
    EXPECT_TRUE(window->tmMaintenance->isActive());
    // In milliseconds: the user has one minute between the announcement and the close.
    EXPECT_EQ(window->tmMaintenance->interval(), 60000);
    EXPECT_EQ(window->lbRibbonCaption->text(), TFMainRUO::MaintenanceCaption);

    // Called directly instead of waiting the minute. This is a normal close, with its F row and
    // end code 0.
    window->tmMaintenanceTimer();
    EXPECT_EQ(rows("F"), 1);
    EXPECT_EQ(endings, QList<int>{0});
    // The closed client's record locks are free for the others.
    OtherWorkstation yann(env.databasePath);
    // User 3 gets an empty answer, so the lock was free; the row read next names user 3 as the new
    // holder.
    EXPECT_EQ(yann.lock(3, "TFAM019D_7"), "");
    EXPECT_EQ(env.count("select NUM_CONS_VER from APP_VERROU where ID_VER = 'TFAM019D_7'"), 3);
}

TEST_F(StartupTest, ARecordLockedByAnotherUserIsToldThroughTheMainWindow)
{
    ASSERT_TRUE(window->FormShow());
    OtherWorkstation yann(env.databasePath);
    ASSERT_EQ(yann.lock(3, "TFAM019D_12"), "");
    // Start-up messages are dropped so that the counts below concern the locks alone.
    env.recorder.shown.clear();

    // The third argument asks for the message. The answer is the holder's name with or without it,
    // as the second call shows.
    EXPECT_EQ(window->Lock("TFAM019D_12", "", true), "Yann LE BRETON");
    ASSERT_EQ(env.recorder.shown.size(), 1);
    EXPECT_EQ(env.recorder.shown.last().kind, ui::MessageKind::Information);
    EXPECT_EQ(env.recorder.lastText(),
              "Ce formulaire est en cours d'utilisation par Yann LE BRETON\r\rvotre accès "
              "est uniquement autorisé en lecture seule");
    // Told only when asked, and never for a lock that is granted.
    EXPECT_EQ(window->Lock("TFAM019D_12", "", false), "Yann LE BRETON");
    EXPECT_EQ(window->Lock("TFAM019D_13", "", true), "");
    EXPECT_EQ(env.recorder.shown.size(), 1);
    window->close();
}

TEST_F(StartupTest, SessionKilledByAnotherLoginClosesWithoutASecondDisconnection)
{
    ASSERT_TRUE(window->FormShow());
    // First pass with no kill mark: the timer must leave the session running.
    window->TimerAlerteRUOTimer();
    EXPECT_TRUE(endings.isEmpty());
    env.execute("update APP_SESSION set KILL_SES = 1 where ID_SES = ?", {Session::current().sessionNumber});
    window->TimerAlerteRUOTimer();
    EXPECT_EQ(endings, QList<int>{0});
    // The session was already ended from elsewhere, so a disconnection row here would be a second
    // end for it.
    EXPECT_EQ(rows("F"), 0);
}

TEST_F(StartupTest, LostConnectionClosesWithoutADisconnectionRow)
{
    ASSERT_TRUE(window->FormShow());
    // The error is made up and handed straight to the handler. The database still answers, so the
    // missing F row below shows that none was attempted with success, not that the row was out of
    // reach.
    TExceptionHandler::handle(
        std::make_exception_ptr(db::DatabaseError(QStringLiteral("Error writing data to the connection."), 335544727)));
    EXPECT_TRUE(env.recorder.lastText().startsWith("La connexion a été perdue"));
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_EQ(rows("O"), 1);
    EXPECT_EQ(rows("F"), 0);
}

TEST_F(StartupTest, JournalOfConnectionsOpensAsATabWithItsTitles)
{
    ASSERT_TRUE(window->FormShow());
    // The start-up opened the home page: closed, the journal is the one window.
    if (TFMainMDI* home = window->homePage())
        ASSERT_TRUE(home->closeWindow());
    // Closed windows are deleted later, through a posted event. It is delivered now, otherwise the
    // home page could still be in the list counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->acJournalCons->trigger();
    const QList<QMdiSubWindow*> windows = window->MDIArea->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto* journal = qobject_cast<TFAM012D*>(windows.first()->widget());
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(journal->objectName(), "FAM012D");
    EXPECT_EQ(window->MDITabSet()->count(), 1);
    ASSERT_TRUE(journal->QData->active());
    EXPECT_EQ(journal->QData->fieldByName("ID_SES")->displayLabel(), "ID Session");
    EXPECT_EQ(journal->QData->fieldByName("DUREE_SES")->displayLabel(), "Durée (min.)");
    // The row under the cursor on opening is the current session.
    EXPECT_EQ(journal->QData->fieldByName("ID_SES")->value().toLongLong(), Session::current().sessionNumber);
    window->acJournalCons->trigger(); // the open window comes to the front
    EXPECT_EQ(window->MDIArea->subWindowList().size(), 1);
    window->close();
    EXPECT_EQ(rows("F"), 1);
}

TEST_F(StartupTest, AboutBoxShowsBothVersions)
{
    ASSERT_TRUE(window->FormShow());
    // The build number in the box is the application's version, set here because the test program
    // has its own. The software and database versions come from elsewhere: 4.2 and 420.
    QCoreApplication::setApplicationVersion("4.2.0.7");
    TFAbout about;
    about.show();
    EXPECT_EQ(about.lbVersion->text(), "version software : 4.2 , build n° 4.2.0.7");
    EXPECT_EQ(about.lbVersionBase->text(), "version base de données : 420");
}

TEST_F(StartupTest, ClosingDuringABackupAsksThenWaitsForItsEnd)
{
    ASSERT_TRUE(window->FormShow());
    int probes = 0;
    bool running = true;
    // The probe reads "running" by reference, so changing the variable is enough to end the
    // pretended backup.
    window->setBackupRunning([&] {
        ++probes;
        return running;
    });
    // Answering No cancels the close: no end code and no F row, and the window can be closed again
    // below.
    env.recorder.answers = {ui::MessageAnswer::No};
    window->close();
    EXPECT_EQ(env.recorder.lastText(), "Une sauvegarde est en cours, quitter tout de meme ?");
    EXPECT_TRUE(endings.isEmpty());
    EXPECT_EQ(rows("F"), 0);

    env.recorder.answers = {ui::MessageAnswer::Yes};
    // This timer can fire only if close() lets events run while it waits. A wait that blocked them
    // would never see the backup end.
    QTimer::singleShot(200, [&] { running = false; });
    window->close();
    // Still true here would mean that close() returned before the backup was over.
    EXPECT_FALSE(running);
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_EQ(rows("F"), 1);
}

} // namespace
