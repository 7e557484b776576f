// The main window's side of the online backup: the weekly offer at start-up,
// the refusal away from the database server, one backup at a time with its
// status on btSaveEnCours, the closing that stops its transfer, and the
// progress window of zip work.

#include "shell_test_support.h"

#include "core/framework/tests/FakeBackupFtp.h"
#include "core/framework/UOnlineBackupJob.h"
#include "shell/UExceptionHandler.h"
#include "shell/UMainBackup.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"
#include "shell/USplash.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using shelltest::ShellEnvironment;

// Each test runs the real main window on a test database, with the machine name, the clock and the
// backup settings replaced through hooks on TMainBackup and the transfer going to a fake FTP
// server in memory of the fixture. A test sets the BACKUP_ parameters, calls BackupAuto or
// BackupNow, then compares the recorded messages, the job, the status button and the server's
// files. Start-up is finished before the hooks go in, so they act on the backups a test asks for
// itself.
class OnlineBackupTriggerTest : public ::testing::Test {
protected:
    OnlineBackupTriggerTest()
    {
        shelltest::prepareMainWindow(env, splash, window, [this](int code) { endings << code; });
        EXPECT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
        // Messages of the start-up are dropped, because the tests compare the whole list of shown
        // texts and count its entries.
        env.recorder.shown.clear();
        user = Session::current().userNumber;
        server = env.functions->GetServerName();
        TMainBackup& backup = window->backup();
        // By default this computer is the server, so a backup is not refused. The hook reads the
        // member when it is called, and a test that wants another machine replaces the hook
        // itself.
        backup.computerName = [this] { return server; };
        // Read at each call, so a test moves the clock by assigning to now.
        backup.now = [this] { return now; };
        // Starts from the session's settings and replaces four of them. INST42 comes back in the
        // remote folder and file name, and the temporary folder belongs to the fixture so that
        // what a job leaves behind can be checked.
        backup.settings = [this] {
            TOnlineBackup::Settings settings = TOnlineBackup::Settings::ofSession();
            settings.installationId = QStringLiteral("INST42");
            settings.backupHost = QStringLiteral("sauvegarde.org");
            settings.temporaryFolder = temporary.path();
            settings.openFtp = ftp.factory();
            return settings;
        };
        ftp.addFolder("Tamro");
        // The dialog shower is set for the whole process and captures this fixture, which is why
        // the destructor has to take it back.
        TExceptionHandler::setDialogShower([this](const QString& message, const QString&) { errors << message; });
    }
    ~OnlineBackupTriggerTest() override
    {
        TExceptionHandler::setDialogShower({});
        // The window goes before the members are destroyed. In plain reverse order of declaration
        // ftp, temporary and endings would be gone while the window, whose hooks refer to them,
        // still lived.
        window.reset();
        splash.reset();
    }

    void setParam(const QString& id, const QString& value)
    {
        // Inserts the row or overwrites it, so a test may set the same parameter again, as the
        // loop over the offer cases does.
        env.execute("update or insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values (?, ?) matching (ID_PARAM)",
                    {id, value});
    }
    QString param(const QString& id)
    {
        return env.value("select VALUE_PARAM from APP_PARAM where ID_PARAM = ?", {id}).toString();
    }
    QToolButton* statusButton() { return window->ribbonParts().button("btSaveEnCours"); }
    QStringList shownTexts() const
    {
        // Gives the texts in the order shown, so that comparing the list also fails on a message
        // too many.
        QStringList texts;
        for (const ui::MessageRecorder::Shown& shown : env.recorder.shown)
            texts << shown.text;
        return texts;
    }

    // Declared first and so destroyed last: the window and the splash work on its database and
    // functions.
    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
    QList<int> endings;
    QStringList errors;
    int user = 0;
    QString server;
    QDateTime now{QDate(2026, 3, 7), QTime(13, 0)};
    QTemporaryDir temporary;
    backuptest::FakeFtpServer ftp;
};

// BACKUP_AUTO holds the number of the user who gets the offer. Counted from midnight on 1 March, 7
// March at 11:00 is 6 days 11 hours and brings no offer, while 13:00 is 6 days 13 hours and does,
// so the turning point lies between them. Slashes and dots both read as a date; another user's
// number or 0 brings no offer.
TEST_F(OnlineBackupTriggerTest, TheWeeklyOfferFollowsTheRule)
{
    struct Case {
        QString backupAuto;
        const char* backupDate;
        QTime at;
        bool offered;
    };
    const Case cases[] = {
        {QString::number(user), "01/03/2026", QTime(11, 0), false},
        {QString::number(user), "01/03/2026", QTime(13, 0), true},
        {QString::number(user), "01.03.2026", QTime(13, 0), true},
        {QString::number(user + 1), "01/03/2026", QTime(13, 0), false},
        {"0", "01/03/2026", QTime(13, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.backupDate) + " " + c.at.toString().toStdString());
        setParam("BACKUP_AUTO", c.backupAuto);
        setParam("BACKUP_DATE", c.backupDate);
        now = QDateTime(QDate(2026, 3, 7), c.at);
        env.recorder.shown.clear();
        // The offer is declined, so no job starts and the next case again begins without one.
        env.recorder.answers = {ui::MessageAnswer::No};
        window->backup().BackupAuto();
        EXPECT_EQ(shownTexts(), c.offered ? QStringList{TMainBackup::OfferText} : QStringList{});
        EXPECT_EQ(window->backup().job(), nullptr);
    }
}

// The unreadable date goes to the exception handler's dialog and not to the message recorder, so
// the two are checked apart. The error has to quote the stored value.
TEST_F(OnlineBackupTriggerTest, ADateThatDoesNotReadIsTheApplicationsErrorAndNoOffer)
{
    setParam("BACKUP_AUTO", QString::number(user));
    setParam("BACKUP_DATE", "1er mars");
    window->backup().BackupAuto();
    EXPECT_TRUE(env.recorder.shown.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("1er mars")) << errors.first().toStdString();
}

// The offer comes first on any machine; the place is checked after the Yes. Hence two messages in
// this order, no job, and not even a connection to the FTP server.
TEST_F(OnlineBackupTriggerTest, AcceptingTheOfferAwayFromTheServerIsRefusedWithBothNames)
{
    setParam("BACKUP_AUTO", QString::number(user));
    setParam("BACKUP_DATE", "01/03/2026");
    window->backup().computerName = [] { return QStringLiteral("POSTE-12"); };
    env.recorder.answers = {ui::MessageAnswer::Yes};
    window->backup().BackupAuto();
    EXPECT_EQ(shownTexts(),
              QStringList({TMainBackup::OfferText,
                           "Vous ne pouvez utiliser cet utilitaire que sur le poste principal ou Tamro est installé  "
                           "(ou sur le serveur Tamro) \r\n\r\nNom du serveur : "
                               + server + "\r\nNom du poste actuel : POSTE-12"}));
    EXPECT_EQ(env.recorder.shown.last().kind, ui::MessageKind::Information);
    EXPECT_EQ(window->backup().job(), nullptr);
    EXPECT_EQ(ftp.connections, 0);
}

// The hook returns the server's name in lower case if it is already all upper case, and in upper
// case otherwise, so it differs from the real name as soon as that has a letter in it.
TEST_F(OnlineBackupTriggerTest, TheServerNameIsComparedWithoutRegardToCase)
{
    // The computer's name comes in upper case, a server's host name as it reports it.
    window->backup().computerName = [this] { return server.toUpper() == server ? server.toLower() : server.toUpper(); };
    window->BackupNow();
    EXPECT_EQ(shownTexts(), QStringList{TMainBackup::StartedText});
    TOnlineBackupJob* job = window->backup().job();
    ASSERT_NE(job, nullptr);
    // The job uses the fixture's temporary folder and fake server, so the test waits for its end
    // before they are destroyed.
    job->waitForFinished();
}

// With sequence 4 the remote file ends in .4 and the stored number becomes 5, ready for the next
// backup. Success is told by the button alone, and a click on it hides it.
TEST_F(OnlineBackupTriggerTest, ABackupRunsWhileTheUserWorksAndShowsItsStatus)
{
    setParam("BACKUP_SEQUENCE", "4");
    setParam("BACKUP_DATE", "01/01/2020");
    ASSERT_FALSE(statusButton()->isVisibleTo(window.get()));
    window->BackupNow();
    EXPECT_EQ(shownTexts(), QStringList{TMainBackup::StartedText});
    TOnlineBackupJob* job = window->backup().job();
    ASSERT_NE(job, nullptr);
    job->waitForFinished();
    EXPECT_EQ(job->outcome(), TOnlineBackup::Outcome::Saved) << job->text().toStdString();
    EXPECT_TRUE(statusButton()->isVisibleTo(window.get()));
    EXPECT_EQ(statusButton()->text(), "Sauvegarde terminée");
    EXPECT_EQ(ftp.fileNames("Tamro/INST42"), QStringList{"Tamro_Backup_INST42.zip.crypt.4"});
    EXPECT_EQ(param("BACKUP_SEQUENCE"), "5");
    // The stored date follows the real clock and not the fixture's now. It has the day-first form
    // that BackupAuto reads: 01/03/2026 is taken as 1 March.
    EXPECT_EQ(param("BACKUP_DATE"), QDate::currentDate().toString("dd/MM/yyyy"));
    statusButton()->click();
    EXPECT_FALSE(statusButton()->isVisibleTo(window.get()));
}

// A failed backup is told once, in a message with its cause; its button
// stays, with the cause as hint, until the next backup.
TEST_F(OnlineBackupTriggerTest, AFailedBackupIsToldOnceWithItsCauseAndItsButtonStays)
{
    struct Case {
        const char* what;
        bool refuse;
        const char* backupHost; // null: the installation's
        QString expected;
    };
    const Case cases[] = {
        {"the service refuses the connection", true, nullptr, QStringLiteral("Echec de l'envoi de la sauvegarde : ")},
        {"no backup server set", false, "",
         QStringLiteral("Echec de l'envoi de la sauvegarde : ") + TOnlineBackup::NoBackupServerText},
    };
    // A copy of the hook is needed, since the replacement below calls it; reading the member there
    // would make the hook call itself without end.
    const auto settingsOfTheTest = window->backup().settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ftp.refuseConnections = c.refuse;
        window->backup().settings = [&] {
            TOnlineBackup::Settings settings = settingsOfTheTest();
            // The test is on the pointer, not on the text: null keeps the fixture's host, any
            // other value takes its place.
            if (c.backupHost)
                settings.backupHost = QString::fromLatin1(c.backupHost);
            return settings;
        };
        env.recorder.shown.clear();
        window->BackupNow();
        TOnlineBackupJob* job = window->backup().job();
        ASSERT_NE(job, nullptr);
        job->waitForFinished();
        // Pending events are run before the messages are counted, so that what the finished job
        // posted to the window has arrived.
        QCoreApplication::processEvents();
        EXPECT_EQ(job->outcome(), TOnlineBackup::Outcome::UploadFailed);
        // The list was cleared for this case, so the two are the start message and the failure.
        ASSERT_EQ(env.recorder.shown.size(), 2) << shownTexts().join(u'|').toStdString();
        const ui::MessageRecorder::Shown& told = env.recorder.shown.last();
        EXPECT_EQ(told.kind, ui::MessageKind::Warning);
        EXPECT_TRUE(told.text.startsWith(c.expected)) << told.text.toStdString();
        // Longer than the bare prefix: a cause must follow it, whatever its wording.
        EXPECT_GT(told.text.size(), QStringLiteral("Echec de l'envoi de la sauvegarde : ").size());
        if (c.refuse)
            EXPECT_TRUE(told.text.contains("sauvegarde.org")) << told.text.toStdString();
        EXPECT_EQ(statusButton()->text(), "Echec de l'envoi de la sauvegarde");
        EXPECT_EQ(statusButton()->toolTip(), told.text);
        // After a failure the click repeats the message and leaves the button; after a success it
        // hides the button.
        statusButton()->click();
        EXPECT_TRUE(statusButton()->isVisibleTo(window.get())) << "the failure stays in sight";
        EXPECT_EQ(env.recorder.shown.size(), 3) << "a click tells it again";
    }
    // The next backup that goes through takes the failure away.
    ftp.refuseConnections = false;
    // The loop's hook refers to a case that is out of scope by now, so the original is put back
    // before another backup reads its settings.
    window->backup().settings = settingsOfTheTest;
    env.recorder.shown.clear();
    window->BackupNow();
    window->backup().job()->waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->backup().job()->outcome(), TOnlineBackup::Outcome::Saved);
    EXPECT_EQ(shownTexts(), QStringList{TMainBackup::StartedText});
    // Success empties the remembered failure, which is what lets the click below hide the button
    // again.
    EXPECT_TRUE(window->backup().failure().isEmpty());
    statusButton()->click();
    EXPECT_FALSE(statusButton()->isVisibleTo(window.get()));
}

TEST_F(OnlineBackupTriggerTest, OneBackupAtATimeAndTheClosingStopsItsTransfer)
{
    setParam("BACKUP_SEQUENCE", "9");
    // Stops the fake upload in the middle, so the job is surely still running when the second
    // backup is asked for and when the window closes.
    ftp.holdUploadHalfWay = true;
    window->BackupNow();
    TOnlineBackupJob* job = window->backup().job();
    ASSERT_NE(job, nullptr);
    ASSERT_TRUE(env.recorder.shown.size() == 1);
    window->BackupNow();
    EXPECT_EQ(env.recorder.lastText(), TMainBackup::AlreadyRunningText);
    EXPECT_EQ(env.recorder.shown.last().kind, ui::MessageKind::Warning);
    EXPECT_EQ(window->backup().job(), job) << "no second backup";

    // Hidden by its click, the button stays hidden while this backup goes on.
    const QDeadlineTimer bound(60000);
    while (!ftp.uploadHeld && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ftp.uploadHeld) << job->text().toStdString();
    statusButton()->click();
    EXPECT_FALSE(statusButton()->isVisibleTo(window.get()));

    // Yes to the question whether to quit despite the running backup.
    env.recorder.answers = {ui::MessageAnswer::Yes};
    window->close();
    EXPECT_EQ(env.recorder.shown.at(env.recorder.shown.size() - 1).text,
              "Une sauvegarde est en cours, quitter tout de meme ?");
    // No wait stands between the closing and this check: close() itself must bring the held job to
    // its end.
    EXPECT_TRUE(job->isFinished());
    EXPECT_EQ(job->outcome(), TOnlineBackup::Outcome::UploadFailed);
    EXPECT_EQ(statusButton()->text(), "Echec de l'envoi de la sauvegarde");
    // A transfer cut short does not use up its number, so the next backup is again number 9. Its
    // working files are removed as well, as the empty folder below shows.
    EXPECT_EQ(param("BACKUP_SEQUENCE"), "9");
    EXPECT_EQ(endings, QList<int>{0});
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
}

TEST_F(OnlineBackupTriggerTest, ZipWorkShowsTheProgressWindow)
{
    // The pointer is not handed to the backup: the dialog can be reached just through its parent
    // and its object name, so both must stay as they are.
    auto* progress = new QProgressDialog(window.get());
    progress->setObjectName("FProgress");
    // A QProgressDialog starts a timer at construction that can show it by itself; reset() stops
    // it, so that the visibility checked below comes from the zip call.
    progress->reset();
    progress->hide();
    window->backup().KZIPCompressFile(3, 10);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(progress->isModal());
    EXPECT_EQ(progress->labelText(), "Compression en cours...");
    EXPECT_EQ(progress->maximum(), 10);
    EXPECT_EQ(progress->value(), 3);
    // Shown, it keeps its text.
    window->backup().KZIPDecompressFile(7, 20);
    EXPECT_EQ(progress->labelText(), "Compression en cours...");
    EXPECT_EQ(progress->value(), 7);
    // The label is chosen when the dialog goes from hidden to shown. Hiding it here lets the next
    // call set the text for decompression, where the call before moved just the value.
    progress->hide();
    window->backup().KZIPDecompressFile(1, 20);
    EXPECT_EQ(progress->labelText(), "Decompression en cours...");
}

} // namespace
