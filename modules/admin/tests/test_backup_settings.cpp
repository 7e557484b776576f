// The online backup's settings dialog: the terms' acceptance, the weekly
// backup's choice, the last backup's date, and the service's list.

#include "modules/admin/UAM003A.h"

#include "FakeBackupFtp.h"
#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "platform/net/net_error.h"
#include "platform/ui/job_progress_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTimeZone>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Gives each test a fresh database, form environment and simulated FTP server. The Session is
// shared by the whole process, so the constructor sets again the values these tests rely on,
// including the backup host that one of them changes.
class BackupSettingsTest : public ::testing::Test {
protected:
    BackupSettingsTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 3;
        Session::current().installation.backupInstallationId = QStringLiteral("INST42");
        Session::current().installation.backupHost = QStringLiteral("sauvegarde.exemple.fr");
    }
    ~BackupSettingsTest() override { Session::current().userNumber = 0; }

    // The FTP factory is replaced before show(), so the window never gets a chance to open a real
    // connection.
    std::unique_ptr<TFAM003A> shownWindow()
    {
        auto window = std::make_unique<TFAM003A>();
        window->openFtp = ftp.factory();
        window->show();
        return window;
    }

    // The parameters the dialog reads and writes. Tests fill them before the window is shown, and
    // look here afterwards for what it stored.
    QHash<QString, QString>& params() { return environment.services.params; }

    formtest::FormTestDatabase database;
    // Declared after the database because its initializer uses that connection; members are
    // destroyed in reverse order, so the connection also outlives it.
    formtest::FormEnvironment environment{database.connection.get()};
    backuptest::FakeFtpServer ftp;
};

// Missing parameters have different defaults: without BACKUP_ACCEPT the terms are not accepted,
// while without BACKUP_AUTO the weekly box is ticked. "5" ticks it just as "3" does, and the date
// is shown as it was stored, with slashes or dots.
TEST_F(BackupSettingsTest, ShowsTheStoredChoices)
{
    struct Case {
        const char* accept; // nullptr: absent
        const char* automatic;
        const char* date;
        bool accepted;
        bool weekly;
        const char* label;
    };
    const Case cases[] = {
        {"OUI", "3", "01/03/2026", true, true, "Dernière sauvegarde : 01/03/2026"},
        {"NON", "0", "", false, false, "Dernière sauvegarde : non effectuée"},
        {nullptr, nullptr, nullptr, false, true, "Dernière sauvegarde : non effectuée"},
        {"OUI", "5", "01.03.2026", true, true, "Dernière sauvegarde : 01.03.2026"},
    };
    for (const Case& c : cases) {
        params().clear();
        // A null pointer leaves the parameter out altogether, which is a different case from
        // storing an empty text.
        if (c.accept)
            params().insert("BACKUP_ACCEPT", c.accept);
        if (c.automatic)
            params().insert("BACKUP_AUTO", c.automatic);
        if (c.date)
            params().insert("BACKUP_DATE", c.date);
        auto window = shownWindow();
        SCOPED_TRACE(c.label);
        EXPECT_EQ(window->cbAccept->isChecked(), c.accepted);
        EXPECT_EQ(window->cbAuto->isChecked(), c.weekly);
        EXPECT_EQ(window->lbDerniere->text(), c.label);
        // value() gives a null QString for a missing key, and that compares equal to "", so the
        // third case also shows that the default was not written back.
        EXPECT_TRUE(params().value("BACKUP_AUTO") == (c.automatic ? c.automatic : "")) << "showing writes nothing";
    }
}

TEST_F(BackupSettingsTest, ItsPartsAndCaptions)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), "Sauvegarde en ligne");
    ASSERT_EQ(window->pgSauvegarde->count(), 2);
    EXPECT_EQ(window->pgSauvegarde->tabText(0), "Sauvegarde");
    EXPECT_EQ(window->pgSauvegarde->tabText(1), "Consultation");
    EXPECT_EQ(window->lbConditions->text(), "Conditions générales :");
    EXPECT_EQ(window->cbAccept->text(), "J'ai lu et compris les conditions d'utilisation et y adhère sans réserves");
    EXPECT_EQ(window->btSauvegarder->text(), "Sauvegarder...");
    EXPECT_EQ(window->cbAuto->text(), "Sauvegarder automatiquement chaque semaine");
    EXPECT_EQ(window->lbListe->text(), "Liste de vos sauvegardes actuellement en ligne sur le serveur :");
    EXPECT_EQ(window->btAnnuler->text(), "&Annuler");
    EXPECT_FALSE(window->mmConditions->toPlainText().isEmpty());
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "a fixed dialog";
    // Only the first page has been visible so far, so no connection may have been made.
    EXPECT_EQ(ftp.connections, 0) << "the list is read when its page is shown";
}

// Goes through a refusal and then an acceptance in the same window. The answer is stored both
// times, "NON" then "OUI", but only the second click closes the dialog with Accepted.
TEST_F(BackupSettingsTest, BackingUpNeedsTheTermsAccepted)
{
    auto window = shownWindow();
    window->cbAccept->setChecked(false);
    window->btSauvegarder->click();
    EXPECT_EQ(params().value("BACKUP_ACCEPT"), "NON");
    EXPECT_EQ(environment.messages.lastText(),
              "Merci de bien vouloir accepter les conditions d'utilisation pour pouvoir utiliser ce service");
    EXPECT_TRUE(window->isVisible()) << "the dialog stays";
    EXPECT_NE(window->result(), QDialog::Accepted);

    // Cleared so that the last check sees only the messages of the second click.
    environment.messages.shown.clear();
    window->cbAccept->setChecked(true);
    window->btSauvegarder->click();
    EXPECT_EQ(params().value("BACKUP_ACCEPT"), "OUI");
    EXPECT_EQ(window->result(), QDialog::Accepted) << "the caller backs up now";
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

// Ticking stores "3" and unticking stores "0", without the save button being used.
TEST_F(BackupSettingsTest, TheWeeklyBoxIsWrittenAtOnce)
{
    params().insert("BACKUP_AUTO", "0");
    auto window = shownWindow();
    ASSERT_FALSE(window->cbAuto->isChecked());
    window->cbAuto->click();
    EXPECT_EQ(params().value("BACKUP_AUTO"), "3");
    window->cbAuto->click();
    EXPECT_EQ(params().value("BACKUP_AUTO"), "0");
}

TEST_F(BackupSettingsTest, TheConsultationPageListsTheInstallationsBackups)
{
    const QDateTime sent(QDate(2026, 3, 1), QTime(22, 15), QTimeZone::utc());
    // The backups are looked for in a folder named after the installation, here the INST42 set by
    // the fixture, below "Tamro".
    ftp.addFolder("Tamro");
    ftp.addFolder("Tamro/INST42");
    ftp.folders["Tamro/INST42"]["Tamro_Backup_INST42.zip.crypt.16"] = {{}, sent, qint64(1024) * 1024 * 52};
    // One and a half mebibytes, 1572864 bytes: the list is expected to show "2 Mo", where cutting
    // off the fraction would give 1.
    ftp.folders["Tamro/INST42"]["Tamro_Backup_INST42.zip.crypt.17"] = {{}, sent.addDays(7), 1024 * 1024 * 3 / 2};
    // A file that is not a backup: the group must still count two children, not three.
    ftp.folders["Tamro/INST42"]["notes.txt"] = {"x", sent, -1};
    auto window = shownWindow();
    window->pgSauvegarde->setCurrentWidget(window->tsConsultation);

    ASSERT_EQ(window->lvSauvegardes->topLevelItemCount(), 1);
    QTreeWidgetItem* group = window->lvSauvegardes->topLevelItem(0);
    EXPECT_EQ(group->text(0), "Sauvegardes...");
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(0)->text(0), "Tamro_Backup_INST42.zip.crypt.16");
    // The server's time is UTC and the list shows local time. The expected text is converted in
    // the same way, so the test holds in any time zone.
    EXPECT_EQ(group->child(0)->text(1), sent.toLocalTime().toString("dd/MM/yyyy HH:mm:ss"));
    EXPECT_EQ(group->child(0)->text(2), "52 Mo");
    EXPECT_EQ(group->child(1)->text(2), "2 Mo");
    QStringList headers;
    for (int column = 0; column < window->lvSauvegardes->columnCount(); ++column)
        headers << window->lvSauvegardes->headerItem()->text(column);
    EXPECT_EQ(headers, QStringList({"Fichier", "Date", "Taille"}));
    EXPECT_EQ(ftp.lastHost, "sauvegarde.exemple.fr");

    // Shown again, the list is read again, not added to.
    window->pgSauvegarde->setCurrentWidget(window->tsSauvegarde);
    // Taken away while the other page is in front. One child on return shows a fresh reading: an
    // old list would have two, and an added one three.
    ftp.folders["Tamro/INST42"].remove("Tamro_Backup_INST42.zip.crypt.16");
    window->pgSauvegarde->setCurrentWidget(window->tsConsultation);
    ASSERT_EQ(window->lvSauvegardes->topLevelItemCount(), 1);
    EXPECT_EQ(window->lvSauvegardes->topLevelItem(0)->childCount(), 1);
}

TEST_F(BackupSettingsTest, AServerThatCannotBeReachedIsTheApplicationsError)
{
    ftp.refuseConnections = true;
    auto window = shownWindow();
    // Called directly, not by changing page, so that the exception reaches this test without
    // crossing Qt's signal delivery.
    EXPECT_THROW(window->RefreshBackupList(), net::NetError);
    // The group heading remains after the failure, with nothing under it.
    ASSERT_EQ(window->lvSauvegardes->topLevelItemCount(), 1);
    EXPECT_EQ(window->lvSauvegardes->topLevelItem(0)->childCount(), 0);
}

// A null host and one made only of spaces both count as no server: a single information message
// appears and no connection is tried.
TEST_F(BackupSettingsTest, WithoutABackupServerTheConsultationSaysNoneIsSet)
{
    for (const QString& host : {QString(), QStringLiteral("  ")}) {
        Session::current().installation.backupHost = host;
        environment.messages.shown.clear();
        auto window = shownWindow();
        window->pgSauvegarde->setCurrentWidget(window->tsConsultation);
        ASSERT_EQ(environment.messages.shown.size(), 1);
        EXPECT_EQ(environment.messages.shown.first().text, TFAM003A::NoServerText);
        EXPECT_EQ(environment.messages.shown.first().kind, ui::MessageKind::Information);
        EXPECT_EQ(ftp.connections, 0);
        ASSERT_EQ(window->lvSauvegardes->topLevelItemCount(), 1);
        EXPECT_EQ(window->lvSauvegardes->topLevelItem(0)->childCount(), 0);
    }
}

// RefreshBackupList() has to let events run while it waits, or the timer below could never fire
// and the call would not return.
TEST_F(BackupSettingsTest, AListingWithoutAnswerStopsOnItsWindowsCancelWithoutAnError)
{
    ftp.addFolder("Tamro");
    ftp.holdListing = true;
    auto window = shownWindow();
    // The user clicks "Annuler" once the listing waits for the server.
    QTimer cancel;
    // The timer asks every 10 ms and clicks only once the server is holding the listing and the
    // progress window's button can be used; an earlier click would test a different moment.
    QObject::connect(&cancel, &QTimer::timeout, window.get(), [&] {
        auto* progress = window->findChild<ui::JobProgressDialog*>();
        if (ftp.listingHeld && progress && progress->isVisible() && progress->btAnnuler->isEnabled())
            progress->btAnnuler->click();
    });
    cancel.start(10);
    EXPECT_NO_THROW(window->RefreshBackupList());
    cancel.stop();
    ASSERT_EQ(window->lvSauvegardes->topLevelItemCount(), 1);
    EXPECT_EQ(window->lvSauvegardes->topLevelItem(0)->childCount(), 0);
    // Proves that the listing did reach the held state, so the empty group comes from the
    // cancellation and not from a call that ended early.
    EXPECT_TRUE(ftp.listingHeld);
}

} // namespace
