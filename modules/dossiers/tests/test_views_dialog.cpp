/*
 * Drives the dialog that drops and recreates the attribute views of follow-up types, on a fresh
 * database copy for each test. A button click queues runs on the views manager, whose outcome
 * arrives later as coloured rows in the result list, so a test must let the event loop turn until
 * the runs have ended before it reads them. The tests also cover the error report and the alert
 * timer of the main window, which is held while the dialog is open.
 */
#include "ContactsFixture.h"

#include "modules/dossiers/UAM024J.h"

#include "core/framework/UAttribTableGenerator.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/os/os_error.h"
#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testdb::execute;

// The dialog depends on what is set up before it: the type and its items, then the attribute
// tables generated from them, then the registered main window. It gets a factory for its manager,
// which works from the path and parameters of the copy and not from the fixture's own connection.
class ViewsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = testdb::EmbeddedTestDatabase::freshCopy();
        database = testdb::EmbeddedTestDatabase::connect(path);
        dossierstest::addContactsFixture(*database);
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values "
                               "(900001, 900, 'Bio')"));
        // Two items under one departmental code: that kind's view is refused.
        for (int item : {1, 2})
            execute(*database,
                    QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, LIB_MOD_DON, "
                                   "TYPE_MOD_DON, CODE_DEP_DON) values (?, 900001, 'Surface', 'Texte', 'SURF')"),
                    {item});
        TAttribTableGenerator::run(*database, {QStringLiteral("USERPUBLIC"), QString()});
        // The window must be registered before the dialog exists, since opening the dialog already
        // changes the alert timer's state.
        TFormEnvironment::current().mainWindow = &mainWindow;
        dialog = std::make_unique<TFAM024J>(nullptr, database.get(), [this] {
            return std::make_unique<TViewsManager>(nullptr, path, testdb::EmbeddedTestDatabase::params(),
                                                   QStringLiteral("USERPUBLIC"));
        });
        dialog->show();
    }

    void TearDown() override
    {
        // The dialog goes first, while the main window is still registered.
        dialog.reset();
        TFormEnvironment::current().mainWindow = nullptr;
    }

    // Lets the queued runs end, their events reaching the dialog meanwhile.
    // Waits for that many runs to end (one minute at most): counted by one
    // connection, since two runs may end in one turn of the event loop.
    void finishRuns(int runs)
    {
        int finished = 0;
        const QMetaObject::Connection counting =
            QObject::connect(dialog->manager(), &TViewsManager::runFinished, [&finished] { ++finished; });
        QDeadlineTimer bound(60000);
        // Each turn handles events for at most 20 ms, so the deadline is looked at again even if
        // events keep coming.
        while (finished < runs && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The lambda refers to a local counter, so it must not stay connected once this function
        // returns.
        QObject::disconnect(counting);
        // A failed ASSERT leaves only this helper; the calling test carries on with whatever rows
        // have arrived.
        ASSERT_GE(finished, runs) << "the runs did not end within a minute";
    }

    QStringList results() const
    {
        QStringList rows;
        for (int row = 0; row < dialog->memSQL->rowCount(); ++row)
            rows << dialog->memSQL->data(dialog->memSQL->index(row, 0)).toString();
        return rows;
    }

    ui::MessageRecorder recorder;
    TStandInMainWindow mainWindow;
    QString path;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<TFAM024J> dialog;
};

TEST_F(ViewsDialogTest, NoKindTickedOnlyWarns)
{
    // With no kind ticked the click ends at a single warning: no question is asked and no run adds
    // a row.
    dialog->btRecreateView->click();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.lastText(), TFAM024J::NoKindWarning);
    EXPECT_EQ(recorder.shown.last().kind, ui::MessageKind::Warning);
    EXPECT_EQ(dialog->memSQL->rowCount(), 0);
    // The chosen-type buttons need a type first.
    dialog->BtSuppr1->click();
    EXPECT_EQ(dialog->memSQL->rowCount(), 0);
}

TEST_F(ViewsDialogTest, AFailingViewShowsARedRowAndItsReport)
{
    dialog->cbDEP->setChecked(true);
    dialog->cbREG->setChecked(true);
    // The answer has to be queued before the click, because the question is asked while the click
    // is being handled.
    recorder.answers << ui::MessageAnswer::Yes;
    dialog->btRecreateView->click();
    EXPECT_EQ(recorder.lastText(), TFAM024J::CreateQuestion);
    finishRuns(3);

    const QStringList rows = results();
    ASSERT_FALSE(rows.isEmpty());
    // Only the start of the row is compared, as what follows the last colon is the database's own
    // error text.
    const auto failedRow = std::find_if(rows.begin(), rows.end(), [](const QString& row) {
        return row.startsWith(QString::fromUtf8("Erreur : Création de la vue V_ATTR_DEP_900001 : "));
    });
    // A missing row becomes -1, so the assertion below can print all the rows instead of reading
    // past the end.
    const int failed = failedRow == rows.end() ? -1 : int(failedRow - rows.begin());
    ASSERT_GE(failed, 0) << qPrintable(rows.join(u'\n'));
    EXPECT_EQ(dialog->memSQL->item(failed, 0)->foreground().color(), QColor(Qt::red));
    // The refused departmental view does not stop the regional one, which is created in the same
    // batch.
    EXPECT_TRUE(rows.contains(QString::fromUtf8("Création de la vue V_ATTR_REG_900001 exécutée avec succès")));
    EXPECT_EQ(rows.last(), QString::fromUtf8("Terminé"));
    EXPECT_EQ(dialog->memSQL->item(rows.size() - 1, 0)->foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(dialog->btErreur->isHidden());

    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("rapport.txt"));
    dialog->writeErrorReport(report);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("  ----- *****                                  ***** -----\n"
                                               "Rapport d'erreur, création de vues attributaire\n")));
    // The report repeats the failed row word for word and follows it with the statement that was
    // refused.
    EXPECT_TRUE(text.contains(QStringLiteral("     ********   ERREUR ********     \n") + rows[failed]
                              + QStringLiteral(" : \n\nCREATE VIEW V_ATTR_DEP_900001 (")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("  ----- *****          FIN DU RAPPORT          ***** -----\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("password")));
}

TEST_F(ViewsDialogTest, AReportThatCannotBeWrittenSaysSoRatherThanPassingForWritten)
{
    QTemporaryDir folder;
    // The "absent" folder is never created, so the file cannot be opened for writing.
    const QString unwritable = folder.filePath(QStringLiteral("absent/rapport.txt"));
    try {
        dialog->writeErrorReport(unwritable);
        // Reached only if the call returns normally; an exception of another type would pass the
        // catch and fail the test as well.
        ADD_FAILURE() << "an unwritable report was taken for written";
    } catch (const os::OsError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Impossible d'écrire le fichier ") + unwritable))
            << qPrintable(error.message());
    }
}

TEST_F(ViewsDialogTest, TheAlertTimerIsHeldWhileTheDialogIsOpen)
{
    EXPECT_EQ(mainWindow.alertTimerStates, QList<bool>{false});
    // A type must be chosen first: without one this button adds no row, as the warning test shows.
    dialog->lkSuivi->setCurrentIndex(0);
    dialog->BtSuppr1->click();
    // The run is waited for before the dialog is closed, since closing gives up the manager it
    // runs on.
    finishRuns(1);
    EXPECT_EQ(results().last(), QString::fromUtf8("Terminé"));
    dialog->btOk->click();
    // Closing adds true after the false recorded at opening, so the timer is released exactly
    // once.
    EXPECT_EQ(mainWindow.alertTimerStates, (QList<bool>{false, true}));
    // The dialog object itself lives until TearDown; the manager is already gone once the dialog
    // is closed.
    EXPECT_EQ(dialog->manager(), nullptr);
}

} // namespace
