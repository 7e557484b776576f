// The follow-up list by type on the demonstration database, offscreen: its
// columns from the type's visible items, the edit mode over the copy under
// the record locks, the refusals while editing, and leaving the mode with a
// save, a cancel or a row the server refuses.

#include "modules/dossiers/UAM024H.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/cell_overlay.h"
#include "platform/db/query.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QCoreApplication>
#include <QTabBar>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::firstValue;

class BatchRecordingWindow : public TStandInMainWindow {
public:
    void CreateUAM024M(int mACT, const QStringList& list, const QString& view, const QString& mWhere) override
    {
        batch = {QString::number(mACT), list.join(u','), view, mWhere};
    }
    QStringList batch;
};

class FollowUpByTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM024H>(QStringLiteral("TFAM024H"));
        database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
        other = EmbeddedTestDatabase::connect(database->databaseName());
        environment = std::make_unique<formtest::FormEnvironment>(database.get());
        environment->services.allowAll = true;
        main.setLockDatabase(database.get(), 3);
        TFormEnvironment::current().mainWindow = &main;
    }
    void TearDown() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment->main.get();
        environment.reset();
    }
    TFAM024H* open(const QString& type = QStringLiteral("Installation"))
    {
        auto* list = qobject_cast<TFAM024H*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM024H"), QStringLiteral("FAM024H"), QStringLiteral("AM024-H:Données attributaires"), 15,
            true, true, false));
        if (list) {
            list->ChangeAct(type);
            list->TabEch->setCurrentIndex(2); // every follow-up of the type
        }
        QCoreApplication::processEvents();
        return list;
    }
    static QStringList columnFields(TFAM024H* list)
    {
        QStringList fields;
        for (int i = 0; i < list->gridData->Columns().Count(); ++i)
            fields << list->gridData->Columns()[i]->FieldName();
        return fields;
    }
    static void edit(TFAM024H* list, int numSuiv, const QString& field, const QString& text)
    {
        ASSERT_TRUE(list->memCopy->locate(QStringLiteral("NUM_SUIV"), QString::number(numSuiv)));
        list->memCopy->edit();
        list->memCopy->fieldByName(field)->setValue(text);
        list->memCopy->post();
    }
    int locksHeld() { return firstValue(*other, QStringLiteral("select count(*) from APP_VERROU")).toInt(); }
    QVariant stored(const QString& column, int numSuiv)
    {
        return firstValue(*other, QStringLiteral("select %1 from ATTR_900001 where NUM_SUIV = ?").arg(column),
                          {numSuiv});
    }
    QStringList texts() const
    {
        QStringList shown;
        for (const auto& message : environment->messages.shown)
            shown << message.text;
        return shown;
    }

    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
    BatchRecordingWindow main;
};

TEST_F(FollowUpByTypeTest, TheColumnsAreTheHeaderFieldsThenTheVisibleItemsOfTheType)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cbActivite->findText(QStringLiteral("Toutes activités...")), -1);
    EXPECT_EQ(list->Activite, 900001);
    EXPECT_EQ(list->QData->sql().value(0),
              QStringLiteral("select * from V_GEN_SUIV_ENTETE_ALL inner join  ATTR_900001 "
                             "ATTR on V_GEN_SUIV_ENTETE_ALL.NUM_SUIV_ET=ATTR.NUM_SUIV"));
    const QStringList fields = columnFields(list);
    EXPECT_EQ(fields.mid(0, 8),
              (QStringList{"NUM_SUIV", "NUM_ADM_SUIV", "NOM_INDIV_SUIV", "NUM_INDIV_SUIV", "DATE_DEB_SUIV",
                           "DATE_FIN_SUIV", "LIB_MOTIF_FIN_SUIV", "NOM_CONS_SUIV"}));
    EXPECT_FALSE(fields.contains(QStringLiteral("C_17"))); // not visible
    EXPECT_FALSE(fields.contains(QStringLiteral("NUM_CONS_SUIV")));
    EXPECT_EQ(list->gridData->FrozenCols(), 3);
    EXPECT_EQ(list->QData->recordCount(), 2);
    EXPECT_FALSE(list->isToolVisible(list->btAdd));
    EXPECT_FALSE(list->isToolVisible(list->btDel));
}

TEST_F(FollowUpByTypeTest, TheEditModeHoldsEveryRowAndLeavingItSavesTheCopyAndReleasesTheLocks)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    environment->messages.shown.clear();
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    EXPECT_EQ(locksHeld(), 2);
    EXPECT_EQ(texts(), QStringList{TFAM024H::EditNoticeText});
    EXPECT_FALSE(list->TabEch->isVisibleTo(list));
    EXPECT_FALSE(list->ToolBarForm->isVisibleTo(list));
    EXPECT_TRUE(list->acAnnuler->isVisible());
    EXPECT_FALSE(list->acLot->isVisible());
    EXPECT_EQ(list->ToolBarForm->windowTitle(), QStringLiteral(" Modification : Données attributaires Installation"));
    EXPECT_EQ(list->memCopy->recordCount(), 2);

    // Tabs and sorting wait for the end of the edit mode.
    environment->messages.shown.clear();
    list->TabEch->setCurrentIndex(0);
    EXPECT_EQ(list->mCurrentView, QStringLiteral("V_GEN_SUIV_ENTETE_ALL"));
    list->titleClick(QStringLiteral("NOM_INDIV_SUIV"));
    EXPECT_EQ(texts(), (QStringList{TFAM024H::FinishEditText, TFAM024H::NoSortText}));

    edit(list, 1, QStringLiteral("C_3"), QStringLiteral("l'élevage"));
    edit(list, 2, QStringLiteral("C_2"), QStringLiteral("7,25"));
    edit(list, 2, QStringLiteral("LIB_MOTIF_FIN_SUIV"), QStringLiteral("Aucun motif de ce nom"));
    list->acModif->setChecked(false);
    EXPECT_FALSE(list->editMode());
    EXPECT_EQ(list->lastSave().saved, 2);
    EXPECT_EQ(locksHeld(), 0);
    EXPECT_EQ(stored(QStringLiteral("C_3"), 1).toString(), QStringLiteral("l'élevage"));
    EXPECT_EQ(stored(QStringLiteral("C_2"), 2).toDouble(), 7.25);
    EXPECT_EQ(
        firstValue(*other, QStringLiteral("select NUM_MOTIF_FIN_SUIV from GEN_SUIVI_INDIV where NUM_SUIV = 2")).toInt(),
        910001);
    EXPECT_TRUE(list->TabEch->isVisibleTo(list));
    EXPECT_EQ(list->gridData->DataSource(), list->DSData);
    EXPECT_EQ(list->QData->recNo(), 1);
}

TEST_F(FollowUpByTypeTest, CancellingTheChangesWritesNothing)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    edit(list, 1, QStringLiteral("C_3"), QStringLiteral("Oublié"));
    list->acAnnuler->trigger();
    EXPECT_FALSE(list->editMode());
    EXPECT_FALSE(list->acModif->isChecked());
    EXPECT_EQ(stored(QStringLiteral("C_3"), 1).toString(), QStringLiteral("Lait"));
    EXPECT_EQ(locksHeld(), 0);
    EXPECT_FALSE(list->noSave);
}

TEST_F(FollowUpByTypeTest, ARowTheServerRefusesStopsTheSaveReleasesEveryLockAndSaysWhichFollowUp)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    // The copy is in the list's order, by name: find which row comes second.
    list->memCopy->first();
    const int first = list->memCopy->fieldByName(QStringLiteral("NUM_SUIV"))->asString().toInt();
    const int second = first == 1 ? 2 : 1;
    edit(list, first, QStringLiteral("C_3"), QStringLiteral("Enregistré"));
    edit(list, second, QStringLiteral("C_3"), QString(200, u'x'));
    environment->messages.shown.clear();
    list->acModif->setChecked(false);
    EXPECT_FALSE(list->editMode());
    EXPECT_EQ(list->lastSave().saved, 1);
    EXPECT_EQ(list->lastSave().failedNumber, second);
    EXPECT_EQ(stored(QStringLiteral("C_3"), first).toString(), QStringLiteral("Enregistré"));
    EXPECT_EQ(locksHeld(), 0);
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_TRUE(
        environment->messages.shown[0].text.startsWith(QStringLiteral("L'enregistrement du suivi n°%1 ").arg(second)))
        << qPrintable(environment->messages.shown[0].text);
}

TEST_F(FollowUpByTypeTest, ATypeWithEveryItemHiddenShowsTheHeaderAndStillRewritesEveryAttributeColumn)
{
    testdb::execute(*database,
                    QStringLiteral("update REF_MODELE_DON set VISIBLE_DON = 0 where ACTIVITE_MOD_DON = "
                                   "900001"));
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(columnFields(list).size(), 8);
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    // Written elsewhere meanwhile: leaving the mode writes the copy's value back.
    testdb::execute(*other, QStringLiteral("update ATTR_900001 set C_3 = 'Autre', C_10 = 9 where NUM_SUIV = 1"));
    list->acModif->setChecked(false);
    EXPECT_EQ(stored(QStringLiteral("C_3"), 1).toString(), QStringLiteral("Lait"));
    EXPECT_EQ(stored(QStringLiteral("C_10"), 1).toInt(), 2);
}

TEST_F(FollowUpByTypeTest, AFollowUpHeldElsewhereRefusesTheEditModeAndLeavesNoLock)
{
    TStandInMainWindow elsewhere;
    elsewhere.setLockDatabase(other.get(), 2);
    ASSERT_TRUE(elsewhere.Lock(QStringLiteral("AM024F2"), QString(), false).isEmpty());
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    environment->messages.shown.clear();
    list->acModif->setChecked(true);
    EXPECT_FALSE(list->editMode());
    EXPECT_FALSE(list->acModif->isChecked());
    EXPECT_EQ(texts(), QStringList{QStringLiteral("Le suivi n°2 est utilisé par Claire MARTIN")});
    EXPECT_EQ(locksHeld(), 1);
    EXPECT_EQ(list->gridData->DataSource(), list->DSData);
    elsewhere.UnLock(QStringLiteral("AM024F2"), QString());
}

TEST_F(FollowUpByTypeTest, ClosingInTheEditModeReleasesEveryLock)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    list->acModif->setChecked(true);
    ASSERT_EQ(locksHeld(), 2);
    list->closeWindow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(locksHeld(), 0);
}

TEST_F(FollowUpByTypeTest, TheBatchModificationGetsTheTypeTheSelectedRowsAndTheView)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_SUIV"), 2));
    list->acLot->trigger();
    EXPECT_EQ(main.batch,
              (QStringList{QStringLiteral("900001"), QStringLiteral("2"), QStringLiteral("V_GEN_SUIV_ENTETE_ALL"),
                           QString()}));
}

} // namespace

namespace {

TEST_F(FollowUpByTypeTest, WithoutATypeNothingCanBeEditedFilteredOrChangedByBatch)
{
    auto* list = qobject_cast<TFAM024H*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM024H"), QStringLiteral("FAM024H"),
                                               QStringLiteral("AM024-H:Données attributaires"), 15, true, true, false));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->acModif->isEnabled());
    EXPECT_FALSE(list->acLot->isEnabled());
    EXPECT_FALSE(list->acFiltre->isEnabled());
    list->ChangeAct(QStringLiteral("Installation"));
    EXPECT_TRUE(list->acModif->isEnabled());
    EXPECT_TRUE(list->acLot->isEnabled());
}

} // namespace

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/job_progress_dialog.h"

#include <QApplication>
#include <QPushButton>

namespace {

// Long lists: the edit mode's work runs as jobs the window keeps painting
// through, and a cancel stops it cleanly.
class FollowUpByTypeJobsTest : public FollowUpByTypeTest {
protected:
    static constexpr int kMany = 2000;
    void SetUp() override
    {
        FollowUpByTypeTest::SetUp();
        db::Transaction transaction(database.get());
        transaction.start();
        db::Statement followUp(database.get(), &transaction);
        followUp.prepare(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, "
                                        "NUM_ACT_SUIV, NUM_INDIV_SUIV) values (?, DATE '2024-01-01', 2, 900001, 4)"));
        db::Statement values(database.get(), &transaction);
        values.prepare(QStringLiteral("insert into ATTR_900001 (NUM_SUIV, C_3) values (?, 'Lait')"));
        for (int row = 0; row < kMany - 2; ++row) {
            followUp.setParam(0, 1000 + row);
            followUp.execute();
            values.setParam(0, 1000 + row);
            values.execute();
        }
        transaction.commit();
    }
    // Clicks the cancel button of the job's dialog once it shows.
    void cancelWhenShown()
    {
        canceller.setInterval(20);
        QObject::connect(&canceller, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<ui::JobProgressDialog*>(widget); dialog && dialog->isVisible())
                    for (auto* button : dialog->findChildren<QPushButton*>())
                        if (button->isEnabled()) {
                            button->click();
                            canceller.stop();
                            return;
                        }
        });
        canceller.start();
    }
    QTimer canceller;
};

TEST_F(FollowUpByTypeJobsTest, TheWindowKeepsGoingWhileTwoThousandRowsAreLockedAndSaved)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    EXPECT_EQ(locksHeld(), kMany);
    EXPECT_GT(ticks, 0);
    ticks = 0;
    list->acModif->setChecked(false);
    EXPECT_EQ(list->lastSave().saved, kMany);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(locksHeld(), 0);
}

TEST_F(FollowUpByTypeJobsTest, ACancelWhileLockingLeavesTheModeOffAndNoLockHeld)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    cancelWhenShown();
    list->acModif->setChecked(true);
    EXPECT_FALSE(list->editMode());
    EXPECT_FALSE(list->acModif->isChecked());
    EXPECT_EQ(locksHeld(), 0);
}

TEST_F(FollowUpByTypeJobsTest, ACancelWhileSavingKeepsTheRowsSavedSoFarAndReleasesEveryLock)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    for (list->memCopy->first(); !list->memCopy->eof(); list->memCopy->next()) {
        list->memCopy->edit();
        list->memCopy->fieldByName(QStringLiteral("C_3"))->setValue(QStringLiteral("Fait"));
        list->memCopy->post();
    }
    environment->messages.shown.clear();
    cancelWhenShown();
    list->acModif->setChecked(false);
    const int saved = list->lastSave().saved;
    EXPECT_TRUE(list->lastSave().cancelled);
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, kMany);
    EXPECT_EQ(firstValue(*other, QStringLiteral("select count(*) from ATTR_900001 where C_3 = 'Fait'")).toInt(), saved);
    EXPECT_EQ(locksHeld(), 0);
    EXPECT_FALSE(list->editMode());
    EXPECT_EQ(texts().value(0), bytype::saveCancelledText(saved));
}

} // namespace

namespace {

TEST_F(FollowUpByTypeTest, TheDatePickerLiesOverDateCellsOnlyAndWritesWhatIsTyped)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    list->window()->resize(1400, 700);
    list->window()->show();
    list->show();
    QCoreApplication::processEvents();
    list->acModif->setChecked(true);
    ASSERT_TRUE(list->editMode());
    ASSERT_TRUE(list->memCopy->locate(QStringLiteral("NUM_SUIV"), QStringLiteral("1")));
    list->gridData->SetSelectedField(list->memCopy->fieldByName(QStringLiteral("C_1")));
    list->dateOverlay->refresh();
    ASSERT_TRUE(list->edDate->isVisible());
    EXPECT_EQ(list->edDate->text(), QStringLiteral("01/04/2025"));
    list->edDate->setText(QStringLiteral("15/06/2026"));
    emit list->edDate->editingFinished();
    EXPECT_EQ(list->memCopy->fieldByName(QStringLiteral("C_1"))->asString(), QStringLiteral("15/06/2026"));
    // Leaving the picker without a date empties the cell.
    list->edDate->setText(QString());
    emit list->edDate->editingFinished();
    EXPECT_TRUE(list->memCopy->fieldByName(QStringLiteral("C_1"))->asString().isEmpty());
    list->gridData->SetSelectedField(list->memCopy->fieldByName(QStringLiteral("C_3")));
    list->dateOverlay->refresh();
    EXPECT_FALSE(list->edDate->isVisible());
    list->acModif->setChecked(false);
    EXPECT_TRUE(stored(QStringLiteral("C_1"), 1).isNull());
}

} // namespace

namespace {

TEST_F(FollowUpByTypeTest, AReadOnlyRightSaysSoAndDisablesTheEditMode)
{
    environment->services.allowAll = false;
    environment->services.rights = {QStringLiteral("SUIV_900001/1"), QStringLiteral("SUIV_900002/1"),
                                    QStringLiteral("SUIV_900002/2")};
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->gridData->isVisibleTo(list));
    EXPECT_FALSE(list->acModif->isEnabled());
    EXPECT_TRUE(texts().contains(TFAM024H::NoRightText));
    list->ChangeAct(QStringLiteral("Conseil en élevage"));
    EXPECT_TRUE(list->acModif->isEnabled());
    EXPECT_EQ(list->QData->recordCount(), 2);
}

TEST_F(FollowUpByTypeTest, TheSearchBoxTakesOverFromTheQueryFilter)
{
    TFAM024H* list = open();
    ASSERT_NE(list, nullptr);
    {
        const QSignalBlocker quiet(list->acFiltre);
        list->acFiltre->setChecked(true); // as the assistant leaves it
    }
    list->edSearch->setText(QStringLiteral("INST-2024"));
    emit list->edSearch->textEdited(list->edSearch->text());
    EXPECT_FALSE(list->acFiltre->isChecked());
    list->Search(QString(), true);
    EXPECT_EQ(list->QData->recordCount(), 1);
}

} // namespace
