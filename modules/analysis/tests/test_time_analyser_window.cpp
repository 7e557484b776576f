// The time analyser on the test database, offscreen: what an opening with
// nothing chosen reads and sums, the models, the drop of individuals.
#include "modules/analysis/UAM022A.h"

#include "FormTestSupport.h"
#include "platform/db/connection_job.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/bar_chart.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QTableView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using analysis::TimeAnalyserSelection;

// Each test gets its own database, environment and at most one window. A test first adds its
// plannings, then calls open(), and calls finish() after each ApplyChanges() whose results it
// wants to see.
class TimeAnalyserWindowTest : public ::testing::Test {
protected:
    TimeAnalyserWindowTest()
    {
        formtest::ensureApplication();
        // The period is fixed before a window exists, because the window reads it when it opens
        // and the tests place their plannings around March 2026.
        database.exec(QStringLiteral("update STAT_DATE set DEB_DATE = '2026-03-01', FIN_DATE = '2026-03-31'"));
        environment = std::make_unique<formtest::FormEnvironment>(database.connection.get());
    }
    ~TimeAnalyserWindowTest() override
    {
        // The window goes first, while the environment and the connection it works with still
        // exist. Deleting a null window is harmless, for tests that closed it themselves.
        delete window;
        environment.reset();
    }
    // A planning element of half an hour.
    void addPlanning(int number, const QString& start, const QString& outside)
    {
        // The number fills %1 twice, as the planning and as its individual, so a matching
        // individual number is set without a further argument. The outside value is put in as bare
        // SQL text, which lets a caller pass "null" as well as "1" or "0".
        database.exec(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, "
                                     "RDV_EXT_PLAN, NUM_INDIV_PLAN) values (%1, '%2', dateadd(30 minute to "
                                     "cast('%2' as timestamp)), %3, %1)")
                          .arg(number)
                          .arg(start, outside));
    }
    TFAM022A* open()
    {
        window = new TFAM022A;
        window->resize(1200, 800);
        window->show();
        // Opening starts a reading, so the window is returned once its results are in.
        finish();
        return window;
    }
    // Waits for the running reading, if there is one, then lets the event loop deliver what the
    // job has queued for the window. Without the second step the job could be over and the tables
    // still show the previous results.
    void finish()
    {
        if (db::ConnectionJob* job = window->readJob())
            job->waitForFinished();
        QCoreApplication::processEvents();
    }
    // The rows of a result table, column by column as text.
    QStringList rows(int table, const QStringList& fields) const
    {
        QStringList out;
        db::MemTable* data = window->tables[size_t(table)];
        // This moves the table's own cursor and leaves it at the end, so a test should not count
        // on the current row afterwards.
        for (data->first(); !data->eof(); data->next()) {
            QStringList row;
            for (const QString& field : fields)
                row << data->fieldByName(field)->displayText();
            out << row.join(u'|');
        }
        return out;
    }

    // The database is declared before the environment, which uses its connection; members are
    // destroyed in reverse order, so the connection outlives it.
    formtest::FormTestDatabase database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    // Owned by the fixture. A test that closes and deletes the window has to set this back to
    // null.
    TFAM022A* window = nullptr;
};

TEST_F(TimeAnalyserWindowTest, TheToolsAndReportsButtonsShowTheListWindowsPictures)
{
    open();
    EXPECT_EQ(formtest::pictureFaults(*window, {{"btOutils", 13}, {"btEtats", 68}}), QStringList());
}

TEST_F(TimeAnalyserWindowTest, NothingChosenReadsThePeriodAndSumsItsTimes)
{
    // Three elements inside March cover the three states of the place: outside, at the office and
    // not given. The fourth starts on 1 April and must not be read.
    addPlanning(1, QStringLiteral("2026-03-02 09:00"), QStringLiteral("1"));
    addPlanning(2, QStringLiteral("2026-03-03 09:00"), QStringLiteral("0"));
    addPlanning(3, QStringLiteral("2026-03-04 09:00"), QStringLiteral("null"));
    addPlanning(4, QStringLiteral("2026-04-01 09:00"), QStringLiteral("1"));
    open();

    // With nothing stored for a category its panel counts as all selected, and its button then
    // carries the text for the other mode.
    for (int category :
         {TimeAnalyserSelection::Advisers, TimeAnalyserSelection::Individuals, TimeAnalyserSelection::ActionTypes}) {
        TFAM022A::Panel& panel = window->panel(category);
        EXPECT_TRUE(panel.allSelected) << category;
        EXPECT_EQ(panel.toggle->text(), TFAM022A::SimpleText) << category;
    }
    // Three half hours make the total of 1,50H, while travel and office have 0,50H each; the
    // remaining half hour is the element whose place is null.
    EXPECT_EQ(rows(0, {QStringLiteral("NUM_PLAN_TPS")}), QStringList({"1", "2", "3"}));
    // The element without a place counts in the period's total only.
    EXPECT_EQ(rows(1, {QStringLiteral("RANG"), QStringLiteral("TYP"), QStringLiteral("REEL")}),
              QStringList({"1||1,50H", "2|Cumul déplacement|0,50H", "3|Cumul bureau|0,50H", "4|Cumul période|1,50H"}));
    // The three elements have no dossier, action or task, so they fall into one group, counted as
    // 3, and each missing name is replaced by a text.
    EXPECT_EQ(rows(2,
                   {QStringLiteral("LIBELLE"), QStringLiteral("REGIME"), QStringLiteral("NB"),
                    QStringLiteral("DOSSIER"), QStringLiteral("ACTION"), QStringLiteral("TACHE")}),
              QStringList({"Non défini|n/a|3|Sans dossiers|Sans actions|Sans tâches"}));
    EXPECT_EQ(rows(3, {QStringLiteral("LIBELLE"), QStringLiteral("DOSSIER")}),
              QStringList({"Non défini|Sans programme"}));
    ui::BarChart* chart = window->findChild<ui::BarChart*>(QStringLiteral("ChartBilan"));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->categories().size(), 4);

    // An empty period: no summary row, not even empty sums.
    window->dtDeb->setDate(QDate(2025, 1, 1));
    // January 2025 holds no planning, so every result must come back empty once the changes are
    // applied.
    window->dtFin->setDate(QDate(2025, 1, 31));
    window->ApplyChanges();
    finish();
    // The summaries are included on purpose: a sum without grouping would still give one row over
    // no data, and that row must not reach the tables.
    for (int table = 0; table < 5; ++table)
        EXPECT_EQ(window->tables[size_t(table)]->recordCount(), 0) << table;
    EXPECT_EQ(database.scalar(QStringLiteral("select extract(year from DEB_DATE) from STAT_DATE")), 2025)
        << "the period is committed for the dashboards";
}

TEST_F(TimeAnalyserWindowTest, AChosenAdviserRestrictsTheRowsAndAModelRestoresTheChoices)
{
    // All advisers are made visible in the planning so that the query below can find one whatever
    // the test data had set.
    database.exec(QStringLiteral("update GEN_CONSEILLER set VISU_PLAN_CONS = 1"));
    const int adviser = database.scalar(QStringLiteral("select min(NUM_CONS) from V_GEN_CONSEILLER "
                                                       "where VISU_PLAN_CONS = 1"));
    ASSERT_GT(adviser, 0);
    addPlanning(1, QStringLiteral("2026-03-02 09:00"), QStringLiteral("1"));
    // The update has no where clause, so it must run before the second planning is added. That one
    // then stays without an adviser, which is what the restriction is tested on.
    database.exec(QStringLiteral("update GEN_PLANNING set NUM_CONS_PLAN = %1").arg(adviser));
    addPlanning(2, QStringLiteral("2026-03-03 09:00"), QStringLiteral("0"));
    open();

    TFAM022A::Panel& advisers = window->panel(TimeAnalyserSelection::Advisers);
    // The click leaves the all-selected mode, and individual rows can then be checked.
    advisers.toggle->click();
    EXPECT_FALSE(advisers.allSelected);
    EXPECT_EQ(advisers.toggle->text(), TFAM022A::AllText);
    // The adviser's number is kept in the row's user data, so the row is found by number and not
    // by its label or position.
    for (int row = 0; row < advisers.grid->count(); ++row)
        if (advisers.grid->item(row)->data(Qt::UserRole).toInt() == adviser)
            advisers.grid->item(row)->setCheckState(Qt::Checked);
    window->ApplyChanges();
    finish();
    // Planning 2 has no adviser and is therefore dropped as soon as one is chosen.
    EXPECT_EQ(rows(0, {QStringLiteral("NUM_PLAN_TPS")}), QStringList({"1"}));

    // Saved twice under one label: one model; another case: a second one.
    environment->messages.inputAnswers = {QStringLiteral("Suivi"), QStringLiteral("Suivi"), QStringLiteral("suivi")};
    // Each click takes the next of the three prepared answers as its label: "Suivi", "Suivi", then
    // "suivi".
    window->EnregistrerClick();
    window->EnregistrerClick();
    window->EnregistrerClick();
    // The comparison in SQL respects case, so this counts "Suivi" alone; the total of 2 then shows
    // that "suivi" became a model of its own.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_TPS_REF_MOD where LIBELLE_MOD = 'Suivi'")), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_TPS_REF_MOD")), 2);
    // One row, for the one chosen adviser: the second save replaced the first one's row instead of
    // adding to it.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_TPS_REF_MOD_DET D join STAT_TPS_REF_MOD M "
                                             "on M.NUM_MOD = D.NUM_MOD_DET where M.LIBELLE_MOD = 'Suivi'")),
              1);

    // A model without advisers switches their panel to all selected.
    database.exec(QStringLiteral("insert into STAT_TPS_REF_MOD (NUM_MOD, LIBELLE_MOD) values (99, 'Vide')"));
    window->ApplyChanges();
    finish();
    // Model 99 was inserted directly in the database, without the window. The ASSERT makes sure it
    // is really the chosen one before it is loaded.
    window->chooseModel(99);
    ASSERT_EQ(window->chosenModel(), 99);
    // The answer is prepared before the click, because loading asks for a confirmation.
    environment->messages.answers = {ui::MessageAnswer::Yes};
    window->ChargerClick();
    finish();
    EXPECT_TRUE(advisers.allSelected);
    EXPECT_EQ(rows(0, {QStringLiteral("NUM_PLAN_TPS")}), QStringList({"1", "2"}));
    // All selected is stored as no rows at all, not as a row for every adviser.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_TPS_REF")), 0);
}

TEST_F(TimeAnalyserWindowTest, IndividualsDroppedFromTheSearchGridAreAddedOnce)
{
    open();
    // Neither grid has any content: the drop is told apart by the name of the grid it comes from.
    QTableView search;
    search.setObjectName(QStringLiteral("dbgSearch"));
    QTableView other;
    other.setObjectName(QStringLiteral("dbgOther"));
    EXPECT_FALSE(window->DragAcceptIndiv({41}, &other));
    EXPECT_TRUE(window->selection().numbers(TimeAnalyserSelection::Individuals).isEmpty());
    EXPECT_TRUE(window->DragAcceptIndiv({41, 42}, &search));
    // The result says that the drop was accepted, not that something was added: 41 is already
    // there, and the call still returns true.
    EXPECT_TRUE(window->DragAcceptIndiv({41}, &search));
    window->ApplyChanges();
    finish();
    EXPECT_EQ(window->selection().numbers(TimeAnalyserSelection::Individuals), QList<int>({41, 42}));
    // Category 4 is the individuals. Two rows for three dropped numbers confirm that the repeat
    // was not stored either.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_TPS_REF where NUM_CAT_TPS_REF = 4")), 2);
    EXPECT_FALSE(window->panel(TimeAnalyserSelection::Individuals).allSelected);
}

TEST_F(TimeAnalyserWindowTest, AnUncheckedTaskRestrictsToTheRestOfTheTreeAndClosingFreesTheLock)
{
    // Each text gives the number, parent, type and label of an item. They form one chain, dossier
    // 501, action 502, task 503, and go in from the top so that a parent exists before its child.
    for (const char* item : {"501, 0, 'PRG', 'Suivi'", "502, 501, 'ACT', 'Diagnostic'", "503, 502, 'TAC', 'Visite'"})
        database.exec(QStringLiteral("insert into REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, MASTER_ACTION_TPS, TYPE_TPS, "
                                     "LIBELLE_TPS, NUM_FISCAL_TPS) values (%1, 0)")
                          .arg(QLatin1String(item)));
    addPlanning(1, QStringLiteral("2026-03-02 09:00"), QStringLiteral("1"));
    addPlanning(2, QStringLiteral("2026-03-03 09:00"), QStringLiteral("1"));
    addPlanning(3, QStringLiteral("2026-03-04 09:00"), QStringLiteral("1"));
    // 504 - NUM_PLAN gives planning 1 the task 503 and planning 2 the action 502. Planning 3 is
    // left without an item.
    database.exec(QStringLiteral("update GEN_PLANNING set NUM_ACTION_TPS_PLAN = 504 - NUM_PLAN where NUM_PLAN < 3"));
    open();

    QTreeWidget* tree = window->tree(TimeAnalyserSelection::DossierItems);
    // Four nodes: the root and the three items of the chain.
    ASSERT_EQ(window->treeNodes(TimeAnalyserSelection::DossierItems).size(), 4);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    // One child(0) per level: dossier, action, task. The label is checked next, so a changed tree
    // fails there and not in a later result.
    QTreeWidgetItem* task = root->child(0)->child(0)->child(0);
    ASSERT_EQ(task->text(0), QStringLiteral("Visite"));
    // Setting the state from code goes through the same handling as a click, which is why the root
    // is already unchecked on the next line.
    task->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(root->checkState(0), Qt::Unchecked);
    window->ApplyChanges();
    finish();
    EXPECT_EQ(window->selection().numbers(TimeAnalyserSelection::DossierItems), QList<int>({501, 502}));
    // Planning 1 goes with the unchecked task. Planning 3 goes too, since an item must now match
    // and it has none; it returns below once the root is checked and nothing is stored.
    EXPECT_EQ(rows(0, {QStringLiteral("NUM_PLAN_TPS")}), QStringList({"2"}));

    task->setCheckState(0, Qt::Checked);
    EXPECT_EQ(root->checkState(0), Qt::Checked);
    window->ApplyChanges();
    finish();
    EXPECT_TRUE(window->selection().numbers(TimeAnalyserSelection::DossierItems).isEmpty());
    EXPECT_EQ(rows(0, {QStringLiteral("NUM_PLAN_TPS")}), QStringList({"1", "2", "3"}));

    // The guarded pointer becomes null if closing destroys the window, so it is deleted below just
    // when it is still there.
    QPointer<TFAM022A> closing(window);
    window->closeWindow();
    EXPECT_TRUE(environment->main->unlockCalls.contains(QStringLiteral("FAM022A")));
    if (closing)
        delete closing.data();
    // Keeps the fixture's destructor from deleting the same window again.
    window = nullptr;
}

TEST_F(TimeAnalyserWindowTest, ACancelledReadingKeepsThePreviousResultsAndTheWindowUsable)
{
    addPlanning(1, QStringLiteral("2026-03-02 09:00"), QStringLiteral("1"));
    open();
    // This one row is the previous result that a cancelled reading must leave in place.
    ASSERT_EQ(window->tables[0]->recordCount(), 1);
    // The loop starts at 2 because planning 1 exists, so 7999 new rows make 8000 in all. The
    // quantity gives the cancellation a reading long enough to interrupt.
    database.exec(QStringLiteral("execute block as declare i integer = 2; begin while (i <= 8000) do begin "
                                 "insert into GEN_PLANNING (NUM_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN) "
                                 "values (:i, timestamp '2026-03-10 08:00', timestamp '2026-03-10 08:30'); "
                                 "i = i + 1; end end"));

    window->ApplyChanges();
    // No finish() here: the job must still be running when it is cancelled. The pointer is guarded
    // as the window, not the test, owns the job.
    QPointer<db::ConnectionJob> job(window->readJob());
    ASSERT_FALSE(job.isNull());
    job::Job::Status status = job::Job::Status::Running;
    // The job is also the context of the connection, so the lambda cannot be called once the job
    // is gone.
    QObject::connect(job.data(), &job::Job::finished, job.data(),
                     [&status](job::Job::Status ended, const QString&) { status = ended; });
    // The request just asks the job to stop; the wait and the event loop pass that follow let it
    // end and report its status.
    job->requestCancel();
    job->waitForFinished();
    QCoreApplication::processEvents();
    // The reading is usually stopped in its statement; should it have ended
    // first, its rows are the ones shown.
    if (status == job::Job::Status::Cancelled) {
        // One row and its 0,50H show that neither the detail nor the totals were cleared or half
        // filled by the stopped reading.
        EXPECT_EQ(window->tables[0]->recordCount(), 1);
        EXPECT_EQ(rows(1, {QStringLiteral("TYP"), QStringLiteral("REEL")}).last(),
                  QStringLiteral("Cumul période|0,50H"));
    } else {
        EXPECT_EQ(status, job::Job::Status::Succeeded);
        EXPECT_EQ(window->tables[0]->recordCount(), 8000);
    }
    // Cancelling is not an error, so no message may appear, whichever way the reading ended.
    EXPECT_TRUE(environment->messages.shown.isEmpty()) << environment->messages.lastText().toStdString();

    // The same reading is run again without a cancellation, to prove that the window and its
    // connection still work: all 8000 rows arrive.
    window->ApplyChanges();
    finish();
    EXPECT_EQ(window->tables[0]->recordCount(), 8000);
}

} // namespace
