// The follow-up list on the demonstration database: the tabs and their
// views, the type filter, the rights of the current row's type, the delete
// of a follow-up with its orphaned attribute rows, and the extraction models
// run with the values typed for their parameters.

#include "modules/dossiers/UAM024E.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UListTools.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/connection_job.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/job_progress_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QTabBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

// Each test gets its own copy of the demonstration database and a form environment on it. The list
// exporter is replaced by one that only records what it is handed, so a test can read the rows an
// extraction would have exported.
class FollowUpListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM024E>(QStringLiteral("TFAM024E"));
        path = EmbeddedTestDatabase::freshCopy(DemoData::With);
        database = EmbeddedTestDatabase::connect(path);
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
        environment->services.allowAll = true;
        // The exporter is static and outlives the fixture; the previous one is kept for TearDown
        // to put back.
        previousExporter = TListTools::listExporter();
        // Reads the first column of each row as a number, so a model run here needs an integer
        // first column. The clear() comes before the loop: an empty result leaves an empty list,
        // whereas an exporter that was not called leaves what the test had put there.
        TListTools::listExporter() = [this](db::DataSet& rows, const QString& caption, QWidget*) {
            exportedCaption = caption;
            exported.clear();
            for (rows.first(); !rows.eof(); rows.next())
                exported << rows.field(0)->asInteger();
        };
    }
    void TearDown() override
    {
        // The replacement captures this fixture, so it must not stay installed once the fixture is
        // gone.
        TListTools::listExporter() = previousExporter;
        // Closed windows are only deleted when their deferred delete event is handled, hence the
        // explicit sendPostedEvents. That must come before the environment and the database go,
        // since the lists read from them.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        environment.reset();
    }

    // Creates the list by its class name, as registered in SetUp. The result is null when the
    // factory gives no TFAM024E, so callers check it first.
    TFAM024E* open()
    {
        auto* list = qobject_cast<TFAM024E*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFAM024E"), QStringLiteral("FAM024E"),
                                                   QStringLiteral("AM024-E:Dossiers"), 15, true, false, false));
        QCoreApplication::processEvents();
        // If the opening left the query closed, an empty search opens it, because numbers() and
        // goTo() walk its rows.
        if (list && !list->QData->active())
            list->Search(QString(), true);
        return list;
    }
    // Walks the rows to the end and so moves the current row: a test that needs a given row calls
    // goTo() after this. The numbers are sorted so that expectations do not depend on the view's
    // order.
    static QList<int> numbers(TFAM024E* list)
    {
        QList<int> shown;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            shown << list->QData->fieldByName(QStringLiteral("NUM_SUIV"))->asInteger();
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    void exec(const QString& sql) { testdb::execute(*database, sql); }
    int scalar(const QString& sql) { return testdb::firstValue(*database, sql).toInt(); }
    // Adds a model to type 900001. The number serves as key, label and order at once: 11 gives
    // "Modèle 11", placed before 12.
    void addModel(int number, const QString& code)
    {
        testdb::execute(*database,
                        QStringLiteral("insert into REF_MODELE_SQL (NUM_SQL, ACTIVITE_SQL, LIBELLE_SQL, ORDER_SQL, "
                                       "CODE_SQL) values (?, 900001, ?, ?, ?)"),
                        {number, QStringLiteral("Modèle %1").arg(number), number, code});
    }
    // The list's current row on a follow-up of the given number.
    // Runs a model and waits for its job to end, the window's events going on.
    static void extract(TFAM024E* list, int numSql)
    {
        list->RunExtraction(numSql);
        // The job pointer is null when no job is under way, for instance when the extraction ended
        // before one started.
        if (db::ConnectionJob* job = list->extractionJob())
            job->waitForFinished();
        // Handles the events still queued, so that the tests read the exported rows and the
        // messages after the window has dealt with the job's end.
        QCoreApplication::processEvents();
    }
    // ASSERT_TRUE needs a function returning void, which is why this one does not return the
    // result of the search.
    static void goTo(TFAM024E* list, int number)
    {
        ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_SUIV"), number));
    }

    QString path;
    std::unique_ptr<db::Database> database;
    // Holds a plain pointer to the database, so it is declared after it and destroyed before it.
    std::unique_ptr<formtest::FormEnvironment> environment;
    TListTools::ListExporter previousExporter;
    QString exportedCaption;
    // Tests put -1 here, which is no follow-up's number, to tell an exporter that was not called
    // from one that got no rows.
    QList<int> exported;
};

// Of the four demonstration follow-ups only 2 is past, so the first tab shows 1, 3 and 4, the
// second 2, and the third all four.
TEST_F(FollowUpListTest, TabsShowTheirViewsAndGreyTheEndDateOnlyOnTheFirst)
{
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TabSuivi->tabText(0), QStringLiteral("Suivis en cours "));
    EXPECT_EQ(numbers(list), (QList<int>{1, 3, 4}));
    TDBGColumn* endDate = list->gridData->Columns()[3];
    EXPECT_EQ(endDate->FieldName(), QStringLiteral("DATE_FIN_SUIV"));
    // Taken while the first tab is current; the later checks compare with it instead of naming a
    // colour.
    const QColor grey = endDate->Color();
    list->TabSuivi->setCurrentIndex(1);
    EXPECT_EQ(list->mCurrentView, QStringLiteral("V_GEN_SUIV_PASSE"));
    EXPECT_EQ(numbers(list), QList<int>{2});
    list->TabSuivi->setCurrentIndex(2);
    EXPECT_EQ(numbers(list), (QList<int>{1, 2, 3, 4}));
    EXPECT_NE(endDate->Color(), grey);
    // Going back to the first tab must grey the column again, so the colour follows each change of
    // tab and is not set once at opening.
    list->TabSuivi->setCurrentIndex(0);
    EXPECT_EQ(endDate->Color(), grey);
}

TEST_F(FollowUpListTest, TheTypeFilterAndTheRightsOfTheCurrentRowsType)
{
    // With allowAll off, the list of rights below decides. Both are set before the list opens, so
    // that its buttons are worked out from them from the start.
    environment->services.allowAll = false;
    // The two types get opposite rights: 900001 has /3 and not /2, and its rows can be deleted but
    // none added; 900002 has /2 and not /3, and there it is the reverse.
    environment->services.rights = {QStringLiteral("SUIV_900002/1"), QStringLiteral("SUIV_900002/2"),
                                    QStringLiteral("SUIV_900001/1"), QStringLiteral("SUIV_900001/3")};
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    // The type is chosen by its label and mActivite takes its number. Only follow-up 1 shows,
    // because the first tab is still current and the filter adds to it.
    list->ChangeACT(QStringLiteral("Installation"));
    EXPECT_EQ(list->mActivite, 900001);
    EXPECT_EQ(numbers(list), QList<int>{1});
    EXPECT_TRUE(list->windowTitle().endsWith(QStringLiteral("Dossiers Installation")));
    EXPECT_TRUE(list->btDel->isEnabled());
    EXPECT_FALSE(list->btAdd->isEnabled());
    // Now the current row is of the other type and both buttons must swap their state, which would
    // fail if the rights were read only once.
    list->ChangeACT(QStringLiteral("Conseil en élevage"));
    EXPECT_EQ(numbers(list), (QList<int>{3, 4}));
    EXPECT_FALSE(list->btDel->isEnabled());
    EXPECT_TRUE(list->btAdd->isEnabled());
    EXPECT_TRUE(list->ReportPath.endsWith(QStringLiteral("Etats/Suivi/Conseil en élevage/")));
}

TEST_F(FollowUpListTest, DeletingRemovesTheFollowUpAndOrphanedAttributeRows)
{
    // An attribute row whose follow-up is already gone goes with it.
    exec(QStringLiteral("insert into ATTR_900002 (NUM_SUIV, C_11) values (99, 1)"));
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    goTo(list, 3);
    // The answer No must leave the row in the table; the same click is then repeated with Yes.
    environment->messages.answers = {ui::MessageAnswer::No};
    list->btDelClick();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_SUIV = 3")), 1);
    // Sets the current row again, so that the second click does not depend on where the first one
    // left it.
    goTo(list, 3);
    environment->messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(environment->messages.lastText(), TFAM024E::DeleteQuestion);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_SUIV = 3")), 0);
    // list() joins the numbers with commas and a text such as "3,4" converts to 0, so 4 here means
    // that row 4 alone remains: both 3 and the orphan 99 are gone.
    EXPECT_EQ(scalar(QStringLiteral("select list(NUM_SUIV) from ATTR_900002")), 4);
    // No search is run in between, so the list itself must have reloaded after the delete.
    // Follow-up 2 is missing because it belongs to the second tab.
    EXPECT_EQ(numbers(list), (QList<int>{1, 4}));
}

TEST_F(FollowUpListTest, AFailedDeleteLeavesBothInPlace)
{
    exec(QStringLiteral("insert into ATTR_900002 (NUM_SUIV, C_11) values (99, 1)"));
    // The attribute table refuses deletes: the follow-up's delete goes back too.
    exec(QStringLiteral("create exception E_TEST_NO_DELETE 'refusé'"));
    // The trigger names the exception, which therefore has to exist before it is created.
    exec(QStringLiteral("create trigger TBD_TEST_ATTR for ATTR_900002 before delete as begin "
                        "exception E_TEST_NO_DELETE; end"));
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    goTo(list, 3);
    environment->messages.answers = {ui::MessageAnswer::Yes};
    // The database's error comes out of the click handler instead of being swallowed.
    EXPECT_THROW(list->btDelClick(), db::DatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_SUIV = 3")), 1);
    // The rows of 3 and 4 plus the orphan 99: neither part of the delete was kept.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ATTR_900002")), 3);
}

TEST_F(FollowUpListTest, ExtractionParametersAreAskedInOrderAndBoundAsTyped)
{
    // The apostrophe is doubled for this literal only; the stored value is l'école. Such a value
    // would end a literal early if the typed text were pasted into the model's SQL.
    exec(QStringLiteral("update ATTR_900001 set C_3 = 'l''école' where NUM_SUIV = 1"));
    // ADM stands twice here, and its second test makes the condition true for an empty value. A
    // cancelled ADM box thus lifts that condition, and follow-up 1 is found by PRODUCTION alone.
    addModel(11,
             QStringLiteral("select V.NUM_SUIV from V_GEN_SUIV_ALL V inner join ATTR_900001 A on A.NUM_SUIV = "
                            "V.NUM_SUIV where A.C_3 = :PRODUCTION and (V.NUM_ADM_SUIV = :ADM or :ADM = '')"));
    addModel(12, QStringLiteral("select NUM_SUIV from GEN_SUIVI_INDIV where NUM_ADM_SUIV = :ADM"));
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    list->TabSuivi->setCurrentIndex(2);
    goTo(list, 1);
    // The menu is filled for the current row's type when it pops up, so the row is set first and
    // the entries are read after.
    list->popToolPopup();
    QStringList entries;
    for (QAction* entry : list->Extractions->actions())
        entries << entry->text();
    EXPECT_EQ(entries,
              (QStringList{"Installations par production et nom", "Installations d'un conseiller", "Modèle 11",
                           "Modèle 12"}));

    environment->messages.inputAnswers = {QStringLiteral("l'école"), std::nullopt};
    extract(list, 11);
    EXPECT_EQ(environment->messages.prompts, (QStringList{"PRODUCTION", "ADM"}));
    EXPECT_EQ(exported, QList<int>{1});
    EXPECT_EQ(exportedCaption, QStringLiteral("Modèle 11"));

    // A cancelled box binds an empty text, which finds nothing here.
    environment->messages.prompts.clear();
    environment->messages.inputAnswers = {std::nullopt};
    // The marker must be gone after the run: an empty list shows that the exporter was called with
    // no rows, not that it was skipped.
    exported = {-1};
    extract(list, 12);
    EXPECT_EQ(environment->messages.prompts, QStringList{"ADM"});
    EXPECT_TRUE(exported.isEmpty());

    // The demonstration model asks its two parameters and finds the dossier.
    environment->messages.prompts.clear();
    // Typed in another case and in part only, these values still find follow-up 1, whose C_3 was
    // set to l'école above.
    environment->messages.inputAnswers = {QStringLiteral("ÉCOLE"), QStringLiteral("gall")};
    extract(list, 1);
    EXPECT_EQ(environment->messages.prompts, (QStringList{"PRODUCTION", "NOM"}));
    EXPECT_EQ(exported, QList<int>{1});
    // Its other model names one parameter twice in a row: it is asked once.
    environment->messages.prompts.clear();
    environment->messages.inputAnswers = {QStringLiteral("INST-2019")};
    extract(list, 2);
    EXPECT_EQ(environment->messages.prompts, QStringList{"CONSEILLER"});
    EXPECT_EQ(exported, QList<int>{2});

    // The models follow the current row's type.
    goTo(list, 3);
    list->popToolPopup();
    // Fatal on purpose, since first() below needs a list that is not empty.
    ASSERT_EQ(list->Extractions->actions().size(), 1);
    EXPECT_EQ(list->Extractions->actions().first()->text(), QStringLiteral("Elevages au-dessus d'un troupeau"));
}

TEST_F(FollowUpListTest, AFailingOrWritingExtractionIsReportedAndWritesNothing)
{
    // Fails in the database because the table does not exist.
    addModel(13, QStringLiteral("select * from TABLE_QUI_N_EXISTE_PAS"));
    // A procedure that can be read with a select yet deletes rows on the way, so model 14 looks
    // like a plain query and still tries to write.
    exec(QStringLiteral("create procedure P_TEST_EXTRACT_WRITES returns (N integer) as begin "
                        "delete from GEN_SUIVI_INDIV; N = 1; suspend; end"));
    addModel(14, QStringLiteral("select N from P_TEST_EXTRACT_WRITES"));
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    goTo(list, 1);
    list->popToolPopup();
    for (int model : {13, 14}) {
        // Emptied for each model, so that the message found below comes from this run and not from
        // the one before.
        environment->messages.shown.clear();
        exported = {-1};
        extract(list, model);
        EXPECT_EQ(environment->messages.lastText(), TFAM024E::ExtractionFailed);
        EXPECT_EQ(exported, QList<int>{-1});
    }
    // All four follow-ups are still there, although the procedure's delete has no condition.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from GEN_SUIVI_INDIV")), 4);
}

TEST_F(FollowUpListTest, ASlowExtractionCancelledFromItsDialogEndsQuietlyWhileTheWindowKeepsResponding)
{
    // Joins a system table to itself four times without a condition. With 200 rows, for example,
    // that is 200 to the power of 4, or 1.6 billion combinations, so the query is still running
    // when the button is pressed.
    addModel(15, QStringLiteral("select count(*) from RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D"));
    TFAM024E* list = open();
    ASSERT_NE(list, nullptr);
    goTo(list, 1);
    list->popToolPopup();
    exported = {-1};
    int ticks = 0;
    // Ticks only while events are handled, so the count shows whether the window went on
    // responding.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    // Called directly, because extract() would wait for the end of the job before the dialog could
    // be used.
    list->RunExtraction(15);
    db::ConnectionJob* job = list->extractionJob();
    ASSERT_NE(job, nullptr);
    // The user waits a little, then presses the progress dialog's "Annuler".
    bool clicked = false;
    QTimer user;
    // The timer repeats, so if the dialog is not visible at the first try the next one looks
    // again. The flag keeps it to a single click.
    QObject::connect(&user, &QTimer::timeout, [list, &clicked] {
        if (clicked)
            return;
        for (ui::JobProgressDialog* dialog : list->findChildren<ui::JobProgressDialog*>())
            if (dialog->isVisible())
                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                    if (button->text() == ui::JobProgressDialog::CancelText) {
                        button->click();
                        clicked = true;
                    }
    });
    user.start(800);
    QElapsedTimer waited;
    waited.start();
    // The minute's limit makes a job that does not stop fail the test instead of hanging it.
    while (!job->isFinished() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(job->status(), job::Job::Status::Cancelled);
    // About 40 ticks fit in the 800 ms before the click; asking for more than 10 leaves room for a
    // slow machine.
    EXPECT_GT(ticks, 10);
    // The cancel must interrupt the running query, not wait for its result.
    EXPECT_LT(waited.elapsed(), 30000);
    QCoreApplication::processEvents();
    // A cancelled job neither exports nor shows a message, unlike the failed ones in the test
    // above.
    EXPECT_EQ(exported, QList<int>{-1});
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

} // namespace
