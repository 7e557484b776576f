// The RMA import window, the services list and the service detail on a
// database made from the shipped schema, with SQLite files through ODBC
// standing for the Access archive: the alert timer held while the window is
// open, a cancelled file dialog or a refused connection touching nothing, a
// run off the GUI thread with its labels and its end message, "&Fermer"
// during a run cancelling it, and the list newest first opening its detail.

#include "modules/analysis/UAM027E.h"
#include "modules/analysis/UAM027F.h"
#include "modules/analysis/UAM027G.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/db_edit.h"
#include "rma_test_archive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Kept in the global namespace so that GoogleTest finds it for QString.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Replaces the window's file dialog and its connection lookup with functions that answer from the
// members below. A test sets those members, clicks, and then reads what was asked and shown.
class RmaWindowsTest : public ::testing::Test {
protected:
    RmaWindowsTest()
    {
        formtest::ensureApplication();
        environment.services.allowAll = true;
        // The list and the detail are created from their class names, so both must be registered
        // before a test asks for them.
        TClassRegistry::instance().RegisterWidgetClass<TFAM027F>(QStringLiteral("TFAM027F"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM027G>(QStringLiteral("TFAM027G"));
        // No value stands for a cancelled dialog. The counter tells whether the window asked at
        // all.
        TFAM027E::archiveChooser() = [this](QWidget*) -> std::optional<QString> {
            ++chooserShown;
            return chosen;
        };
        // An archive that no test has prepared gets a driver that does not exist, so connecting to
        // it fails. The mode is noted to show which source the window chose.
        TFAM027E::connection() = [this](RmaImport::Mode mode, const QString& archive) {
            modes << mode;
            return connections.value(archive, QStringLiteral("DRIVER={Pilote absent};DATABASE=") + archive);
        };
    }
    // The two hooks outlive the fixture and hold its address; left in place, they would be called
    // on a destroyed object by whatever opens the window next.
    ~RmaWindowsTest() override
    {
        TFAM027E::archiveChooser() = {};
        TFAM027E::connection() = {};
    }
    // Returns the .mdb path the user would pick, while the data lies in a .db file that the map
    // ties to it. The window sees only the first.
    QString archive(const QString& name, int services)
    {
        const QString file = m_folder.filePath(name + QStringLiteral(".mdb"));
        connections[file] = rmatest::archive(m_folder.filePath(name + QStringLiteral(".db")), services);
        return file;
    }
    QString seen(const QString& sql)
    {
        auto other = database.connect();
        return testdb::firstValue(*other, sql).toString();
    }
    // Keeps the GUI thread's events flowing while the import runs, so that labels, timers and the
    // end of the run are handled. After 60 seconds it gives up, and the test then fails on its own
    // checks instead of hanging.
    static void wait(TFAM027E& window)
    {
        QElapsedTimer waited;
        waited.start();
        while (window.importRunning() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The answer of the dialog must be set before the click, as the window asks for it during the
    // click. Returns once the run is over, whether it succeeded or not.
    void importArchive(TFAM027E& window, const QString& file)
    {
        chosen = file;
        window.rbArchive->setChecked(true);
        window.btImportClick();
        wait(window);
    }

    QTemporaryDir m_folder;
    formtest::FormTestDatabase database;
    // Built from the database's connection without owning it, so it must stay declared after the
    // database: it is then created later and destroyed first.
    formtest::FormEnvironment environment{database.connection.get()};
    std::optional<QString> chosen;
    QMap<QString, QString> connections;
    QList<RmaImport::Mode> modes;
    int chooserShown = 0;
};

TEST_F(RmaWindowsTest, TheAlertTimerIsHeldWhileTheWindowIsOpen)
{
    TFAM027E window;
    EXPECT_EQ(window.mode(), 0);
    EXPECT_TRUE(window.rbRma->isChecked());
    EXPECT_EQ(window.lbTitre->text(), " Rapatriement des prestations RMA");
    EXPECT_TRUE(window.btImport->isDefault());
    window.show();
    // One entry per change: false when the window opens, then true when it closes, never a second
    // hold.
    EXPECT_EQ(environment.main->alertTimerStates, QList<bool>{false});
    window.btFermer->click();
    EXPECT_EQ(environment.main->alertTimerStates, (QList<bool>{false, true}));
    EXPECT_FALSE(window.isVisible());
}

// A first import puts two services in the copy, so that "nothing touched" can be told from an
// empty table.
TEST_F(RmaWindowsTest, ACancelledFileDialogOrARefusedConnectionTouchesNothing)
{
    {
        TFAM027E window;
        importArchive(window, archive(QStringLiteral("first"), 2));
    }
    const QString before = seen(QStringLiteral("select count(*) from RMA_O_PREST"));
    ASSERT_EQ(before, "2");
    // Drops the end message of that first import; the checks below count from zero.
    environment.messages.shown.clear();
    TFAM027E window;
    window.rbArchive->setChecked(true);
    chosen.reset();
    window.btImportClick();
    // One call for the first import and one for the dialog just cancelled.
    EXPECT_EQ(chooserShown, 2);
    EXPECT_FALSE(window.importRunning());
    EXPECT_TRUE(environment.messages.shown.isEmpty());

    // This path is not in the map, so the run starts with the missing driver and fails.
    chosen = m_folder.filePath(QStringLiteral("pas-une-base.mdb"));
    window.btImportClick();
    wait(window);
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.lastText(), "La connexion avec la base Access RMA à echoué !");
    EXPECT_EQ(seen(QStringLiteral("select count(*) from RMA_O_PREST")), before);
    // The button must come back after a failure too, or the user could not try again.
    EXPECT_TRUE(window.btImport->isEnabled());

    // The first mode without a connection string in the installation's settings.
    window.rbRma->setChecked(true);
    connections[QString()] = QString();
    // No wait here: with no connection string the message is expected during the click, before a
    // run starts.
    window.btImportClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM027E::NoConnectionText);
    EXPECT_EQ(modes.last(), RmaImport::Mode::Database);
}

// The window opens in its first mode, so no file is asked for and the string registered above is
// used. A driver's own error could repeat that string, so the message must be the fixed text, and
// the progress label is checked as well.
TEST_F(RmaWindowsTest, TheFirstModesPasswordIsNeverShown)
{
    // The installation's string for the outside database, refused by its driver.
    connections[QString()] = QStringLiteral("DRIVER={Pilote absent};UID=cnasea;PWD=secret-rma");
    TFAM027E window;
    window.btImportClick();
    wait(window);
    EXPECT_EQ(modes, QList<RmaImport::Mode>{RmaImport::Mode::Database});
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.lastText(), TFAM027E::DatabaseFailedText);
    EXPECT_FALSE(window.lbProgress->text().contains("secret"));
}

TEST_F(RmaWindowsTest, TheImportRunsOffTheGuiThreadAndEndsWithItsMessage)
{
    TFAM027E window;
    window.show();
    QStringList labels;
    int ticks = 0;
    bool disabledMeanwhile = false;
    QTimer timer;
    // Runs on the GUI thread and so only while that thread is free, which is the proof that the
    // import works elsewhere. It samples the label and keeps changes only; quick steps may slip
    // between two ticks, so the test looks for the last step and not for the full list.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (window.importRunning() && !window.btImport->isEnabled())
            disabledMeanwhile = true;
        if (labels.isEmpty() || labels.last() != window.lbProgress->text())
            labels << window.lbProgress->text();
    });
    timer.start(1);
    // With 400 services the run lasts long enough for several ticks.
    importArchive(window, archive(QStringLiteral("rma"), 400));
    EXPECT_EQ(environment.messages.lastText(), "Importation réalisée");
    EXPECT_EQ(window.lbProgress->text(), "Terminé");
    EXPECT_TRUE(labels.contains("Intégration des données RMA (14/14)")) << labels.join(u',').toStdString();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_GT(ticks, 3) << "the GUI timer ticked during the import";
    EXPECT_TRUE(window.btImport->isEnabled());
    EXPECT_EQ(seen(QStringLiteral("select count(*) from RMA_O_INDIV")), "400");
}

// The first import leaves three services to compare with. The second is far larger, 3000, so that
// it is still running when the close button is clicked.
TEST_F(RmaWindowsTest, ClosingDuringARunCancelsItAndThePreviousCopyStays)
{
    TFAM027E window;
    window.show();
    importArchive(window, archive(QStringLiteral("first"), 3));
    const QString before = seen(QStringLiteral("select list(NUM_ADM_PREST) from RMA_O_PREST"));
    environment.messages.shown.clear();
    QTimer closer;
    // Waits for step 1, when the run is surely under way, and clicks from the event loop as a user
    // would. It may click again while the label stays the same, and closing has to bear that.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (window.lbProgress->text() == RmaImport::stepText(1))
            window.btFermer->click();
    });
    closer.start(0);
    importArchive(window, archive(QStringLiteral("long"), 3000));
    EXPECT_FALSE(window.isVisible()) << "the window closes once the run has rolled back";
    EXPECT_TRUE(environment.messages.shown.isEmpty()) << "no success message";
    EXPECT_EQ(seen(QStringLiteral("select list(NUM_ADM_PREST) from RMA_O_PREST")), before);
    // Closing through a cancel must release the alert timer just as an ordinary close does.
    EXPECT_EQ(environment.main->alertTimerStates.last(), true);
}

TEST_F(RmaWindowsTest, TheListShowsTheNewestServiceFirstAndOpensItsDetailOnThePrestationPage)
{
    {
        TFAM027E window;
        importArchive(window, archive(QStringLiteral("rma"), 5));
    }
    // The cast gives null when the factory made nothing or another class, which the assertion
    // below catches.
    auto* list = qobject_cast<TFAM027F*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM027F"), QStringLiteral("FAM027F"),
                                               QStringLiteral("AM027-F:Prestations RMA"), 15, true, true, false));
    ASSERT_NE(list, nullptr);
    // Lets the events posted while opening the list be handled before its data is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(list->QData->recordCount(), 5);
    QStringList order;
    for (list->QData->first(); !list->QData->eof(); list->QData->next())
        order << list->QData->fieldByName(QStringLiteral("NUM_ADM_VOLPRE"))->asString();
    EXPECT_EQ(order, (QStringList{"VOL5", "VOL4", "VOL3", "VOL2", "VOL1"}));
    // The loop left the cursor past the last row. The detail opens on the current row, so go back
    // to the newest service, VOL5.
    list->QData->first();
    const QString number = list->QData->fieldByName(QStringLiteral("NUM_RUO_PREST"))->asString();
    list->btDetailClick();
    QCoreApplication::processEvents();
    TFAM027G* detail = nullptr;
    // The click returns no window, so the detail is searched among all widgets by class and by
    // name, which ends with the service's key.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* found = qobject_cast<TFAM027G*>(widget); found && found->objectName() == "AM027G" + number)
            detail = found;
    ASSERT_NE(detail, nullptr);
    // The window shows its caption after the window code, as every record window.
    EXPECT_EQ(detail->windowTitle().trimmed(), "Prestation N°VOL5");
    EXPECT_EQ(detail->pcPrestation->currentWidget(), detail->tsPrestation);
    EXPECT_EQ(detail->pcPrestation->tabPosition(), QTabWidget::West);
    EXPECT_EQ(detail->QDetail->fieldByName(QStringLiteral("NOM_INDIV"))->asString(), "NOM5");
    EXPECT_EQ(detail->QDetail->fieldByName(QStringLiteral("LIB_PROG"))->asString(), "Aides à l'installation");
    // The detail only shows imported data, so none of its fields may be edited.
    for (ui::DBEdit* edit : detail->edits)
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
    // Leaves the first page, then hides and shows the window again: the page is reset on each
    // showing, not only when the window is created.
    detail->pcPrestation->setCurrentWidget(detail->tsIndividu);
    detail->hide();
    detail->show();
    EXPECT_EQ(detail->pcPrestation->currentWidget(), detail->tsPrestation) << "always on its first page";
}

} // namespace
