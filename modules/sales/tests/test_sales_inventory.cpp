// The inventories and the manual movement, offscreen on the demo database:
// the sort of the lines' titles, the lines made on first showing
// "Articles", the filter, the application and its refusals, the closed
// inventory, the inventories list and the movement dialog.

#include "modules/sales/UAM002H.h"
#include "modules/sales/UAM002I.h"
#include "modules/sales/UAM002J.h"
#include "modules/sales/USalesStock.h"
#include "modules/sales/USortOrder.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// A plain click on the first column reverses it and drops the others; on another column it starts
// a new ascending sort. With Ctrl, a new column is added at the end, and one already in the sort
// is reversed in its place.
TEST(SortOrderTest, TitleClicksFollowTheListBaseRule)
{
    struct Step {
        const char* field;
        bool ctrl;
        const char* order;
    };
    // The steps share one sort and build on each other, so moving or removing one changes what the
    // following ones must give.
    const Step steps[] = {
        {"REF_ART", false, " order by \"REF_ART\""},
        {"REF_ART", false, " order by \"REF_ART\" desc"},
        {"NB_STOCK_ART", true, " order by \"REF_ART\" desc,\"NB_STOCK_ART\""},
        {"NB_STOCK_ART", true, " order by \"REF_ART\" desc,\"NB_STOCK_ART\" desc"},
        {"REF_ART", false, " order by \"REF_ART\""}, // the first column reversed, the others dropped
        {"NB_REEL_ART", true, " order by \"REF_ART\",\"NB_REEL_ART\""},
        {"NB_REEL_ART", false, " order by \"NB_REEL_ART\""}, // not first: the only one
        {"DATE_SAISIE_ART", false, " order by \"DATE_SAISIE_ART\""},
    };
    TSortOrder sort;
    EXPECT_TRUE(sort.orderBy().isEmpty());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.field);
        EXPECT_TRUE(sort.click(QLatin1String(step.field), step.ctrl));
        EXPECT_EQ(sort.orderBy(), QLatin1String(step.order));
    }
    // The clause already in the statement is replaced, although it is in capitals, by the sort the
    // last step left. The line break before it stays.
    EXPECT_EQ(sort.apply(QStringLiteral("select *\nfrom V\nORDER BY REF_ART")),
              QStringLiteral("select *\nfrom V\n order by \"DATE_SAISIE_ART\""));
    // Ten columns at most: the eleventh click changes nothing.
    TSortOrder full;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(full.click(QStringLiteral("F%1").arg(i), true));
    const QString ten = full.orderBy();
    EXPECT_FALSE(full.click(QStringLiteral("F10"), true));
    // Even a plain click on the first column, which would otherwise reverse it and drop the
    // others, is refused once the sort is full.
    EXPECT_FALSE(full.click(QStringLiteral("F0"), false));
    EXPECT_EQ(full.orderBy(), ten);
    // A field name is quoted as an identifier, never as SQL text.
    TSortOrder odd;
    // A quote inside the name is doubled: A"B becomes "A""B".
    odd.click(QStringLiteral("A\"B"), false);
    EXPECT_EQ(odd.orderBy(), QStringLiteral(" order by \"A\"\"B\""));
}

// Every test has a fresh copy of the demo database, so it may change stocks and inventories
// freely. The windows work through the environment's database, while stored() checks the result
// over a second connection.
class SalesInventoryTest : public ::testing::Test {
protected:
    SalesInventoryTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
        CurrentUser::attach(*database, 1);
        environment.services.allowAll = true;
    }
    // The session outlives the test, so the user number is put back to 0 for whatever runs next.
    ~SalesInventoryTest() override { Session::current().userNumber = 0; }

    // A negative number opens a new inventory, any other the existing one. The events are
    // processed so that what showing the window has queued is done before the test looks at it.
    // The caller owns the window, which must go before the fixture's database does.
    std::unique_ptr<TFAM002J> openInventory(int number)
    {
        auto window = std::make_unique<TFAM002J>();
        window->SetData(number < 0 ? ruAppend : ruEdit, number, QStringLiteral("NUM_INV"), nullptr, 0, QString());
        window->show();
        QApplication::processEvents();
        return window;
    }
    // Reads over a connection of its own, so it sees only what has been committed; a change still
    // pending in a window does not show.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql, params);
    }
    double stock(const char* reference)
    {
        return stored(QStringLiteral("select NB_STOCK_ART from REF_FAC_ARTICLE where REF_ART = ?"),
                      {QString::fromLatin1(reference)})
            .toDouble();
    }
    // The demo data already holds movements, so tests compare this count before and after instead
    // of expecting a fixed number.
    int movements() { return stored(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt(); }
    int lines(int inventory)
    {
        return stored(QStringLiteral("select count(*) from REF_FAC_ART_INV_ART where NUM_INV_ART = ?"), {inventory})
            .toInt();
    }
    // A null in the column reads as 0, like an inventory that was not applied.
    int applied(int inventory)
    {
        return stored(QStringLiteral("select APPLIED_INV from REF_FAC_ART_INV where NUM_INV = ?"), {inventory}).toInt();
    }
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    // Types a counted quantity into the line of reference.
    static void count(TFAM002J& window, const QString& reference, double counted)
    {
        db::Query* rows = window.QLines;
        // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
        // count.
        ASSERT_TRUE(rows->locate(QStringLiteral("REF_ART"), QVariantList{reference}));
        rows->edit();
        rows->fieldByName(QStringLiteral("NB_REEL_ART"))->setValue(counted);
        // Posting only ends the edit of the row. The tests save the counts afterwards, with
        // btEnregDetClick() or through btAppliquerClick().
        rows->post();
    }
    // Writes the picture beside the test program for someone to look at; only the saving is
    // checked, not what it shows.
    void picture(QWidget& window, const QString& name)
    {
        EXPECT_TRUE(window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }

    // These three are initialised in the order they are declared, and each needs the one before
    // it: the path, the connection to it, the environment on that connection. Do not reorder them.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

TEST_F(SalesInventoryTest, AnInventoryGetsItsLinesWhenArticlesIsFirstShown)
{
    // The expected number comes from the data: articles kept in stock that are not composed ones.
    // It is read before the window opens and not again, so the article that becomes stocked later
    // on is not in it.
    const int stocked = stored(QStringLiteral("select count(*) from REF_FAC_ARTICLE where STOCK_ART = 1 and "
                                              "COMPOSE_ART <> 1"))
                            .toInt();
    auto window = openInventory(2);
    EXPECT_EQ(window->QLines->recordCount(), 0);
    EXPECT_TRUE(window->btAppliquer->isEnabled());
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    EXPECT_EQ(window->QLines->recordCount(), stocked);
    EXPECT_EQ(window->QLines->fieldByName(QStringLiteral("REF_ART"))->asString(), QStringLiteral("FICHE-BLE"));
    // Saved first, since the line count is taken over the other connection.
    window->btEnregDetClick();
    EXPECT_EQ(lines(2), stocked);
    // Stocked later: an inventory that has lines is never filled again.
    run(QStringLiteral("update REF_FAC_ARTICLE set STOCK_ART = 1 where REF_ART = 'PLAN-FUMURE'"));
    // The pages are switched away and back because the lines are made on the change to "Articles",
    // not on a timer or a refresh.
    window->pcInventaire->setCurrentWidget(window->tsInventaire);
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    EXPECT_EQ(window->QLines->recordCount(), stocked);
    window->resize(900, 500);
    picture(*window, QStringLiteral("sales-inventory-articles.png"));
}

TEST_F(SalesInventoryTest, ANewInventoryGetsItsNumberAndItsLinesOnceSaved)
{
    // -1 opens the window on an inventory that has no number yet.
    auto window = openInventory(-1);
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_INV"))->setValue(QStringLiteral("Inventaire d'été"));
    window->btNowDebClick();
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    const int number = window->number();
    // An ASSERT, because everything below looks up rows by this number.
    ASSERT_GE(number, 10);
    EXPECT_GT(window->QLines->recordCount(), 0);
    window->btEnregDetClick();
    EXPECT_EQ(lines(number), window->QLines->recordCount());
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_INV from REF_FAC_ART_INV where NUM_INV = ?"), {number}).toString(),
              QStringLiteral("Inventaire d'été"));
}

// Inventory 2 has 7 lines, which the empty filter gives back. "fiche" in small letters finds 2, so
// case does not matter. The text with "or 1=1" would match every line if it were pasted into the
// statement; as a value it finds none.
TEST_F(SalesInventoryTest, TheFilterIsAValueAndFindsTextWithAQuote)
{
    auto window = openInventory(2);
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    const struct {
        const char* typed;
        int rows;
    } cases[] = {{"d'éch", 1}, {"fiche", 2}, {"FICHE-M", 1}, {"' or 1=1 --", 0}, {"", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // fromUtf8 is needed for the accent in "d'éch"; read as Latin-1 it would become two wrong
        // characters and find nothing.
        window->edFiltre->setText(QString::fromUtf8(c.typed));
        window->edFiltreChange();
        EXPECT_EQ(window->QLines->recordCount(), c.rows);
    }
}

TEST_F(SalesInventoryTest, TheSortableTitlesSortTheLines)
{
    auto window = openInventory(2);
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    // The first call sorts ascending and the second reverses it, so the largest stock, the 200 of
    // SACHET-ECH, comes first.
    window->sortBy(QStringLiteral("NB_STOCK_ART"), false);
    window->sortBy(QStringLiteral("NB_STOCK_ART"), false);
    EXPECT_EQ(window->QLines->fieldByName(QStringLiteral("REF_ART"))->asString(), QStringLiteral("SACHET-ECH"));
    EXPECT_TRUE(window->QLines->sqlText().endsWith(QStringLiteral(" order by \"NB_STOCK_ART\" desc")));
    EXPECT_EQ(window->gridLines->Columns()[2]->Title()->SortMarker(), smDown);
    EXPECT_EQ(window->gridLines->Columns()[0]->Title()->SortMarker(), smNone);
    // With true, as for a Ctrl click, the column is added behind the stock instead of replacing
    // it.
    window->sortBy(QStringLiteral("REF_ART"), true);
    EXPECT_EQ(window->gridLines->Columns()[0]->Title()->SortMarker(), smUp);
    EXPECT_EQ(window->sortOrder().orderBy(), QStringLiteral(" order by \"NB_STOCK_ART\" desc,\"REF_ART\""));
    // Only the grid's own sortable columns sort.
    window->sortBy(QStringLiteral("LIB_ART"), true);
    window->sortBy(QStringLiteral("1; drop table X"), true);
    // Still the two columns from before: both names were passed over, and the next check shows
    // that this happens without a message.
    EXPECT_EQ(window->sortOrder().columns().size(), 2);
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

TEST_F(SalesInventoryTest, ApplyingMovesOnlyWholeDifferencesAndNoLeavesEverything)
{
    auto window = openInventory(2);
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    count(*window, QStringLiteral("TARIERE"), 4); // as in stock
    count(*window, QStringLiteral("FICHE-BLE"), 18.4); // 0.4 over: no movement
    count(*window, QStringLiteral("REVUE-AGRI"), 65); // 5 over
    EXPECT_FALSE(window->QLines->fieldByName(QStringLiteral("DATE_SAISIE_ART"))->isNull());
    const int before = movements();

    // With No the counts are still saved, but neither stock nor movements change and the inventory
    // can be applied later.
    environment.messages.answers = {ui::MessageAnswer::No};
    window->btAppliquerClick();
    EXPECT_EQ(environment.messages.lastText(), sales::ApplyQuestionText);
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(stock("REVUE-AGRI"), 72);
    EXPECT_EQ(applied(2), 0);
    EXPECT_TRUE(window->btAppliquer->isEnabled());
    // The counts were saved meanwhile.
    EXPECT_EQ(stored(QStringLiteral("select NB_REEL_ART from REF_FAC_ART_INV_ART where NUM_INV_ART = 2 and REF_ART "
                                    "= 'REVUE-AGRI'"))
                  .toDouble(),
              65);

    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btAppliquerClick();
    EXPECT_EQ(movements(), before + 1);
    EXPECT_EQ(stock("REVUE-AGRI"), 72 - 7);
    EXPECT_EQ(stock("TARIERE"), 4);
    EXPECT_EQ(stock("FICHE-BLE"), 18);
    EXPECT_EQ(applied(2), 1);
    EXPECT_FALSE(window->btAppliquer->isEnabled());
    // The window is closed and opened again to show that the button's state comes from the stored
    // inventory, not from the window that applied it.
    window.reset();
    EXPECT_FALSE(openInventory(2)->btAppliquer->isEnabled());
}

TEST_F(SalesInventoryTest, ACountThatIsNotANumberIsRefusedNamingItsColumn)
{
    auto window = openInventory(2);
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    db::Query* rows = window->QLines;
    // The value is refused as it is set, before any post. The row therefore stays in edit and the
    // field keeps its null, so the user can correct the entry.
    rows->edit();
    try {
        rows->fieldByName(QStringLiteral("NB_REEL_ART"))->setAsString(QStringLiteral("dix"));
        ADD_FAILURE() << "a count that is not a number was taken";
    } catch (const db::DatabaseError& error) {
        // The message uses the column's title, not the field name NB_REEL_ART.
        EXPECT_EQ(error.message(), QStringLiteral("'dix' n'est pas une valeur correcte pour le champ 'Nombre réel'"));
    }
    EXPECT_TRUE(rows->isEditing());
    EXPECT_TRUE(rows->fieldByName(QStringLiteral("NB_REEL_ART"))->isNull());
}

// Applying is all or nothing. SACHET-ECH, counted 150 against 200, could move by itself, but the
// refusal for TARIERE leaves its stock at 200 and adds no movement.
TEST_F(SalesInventoryTest, ARefusedMovementLeavesTheInventoryUnapplied)
{
    auto window = openInventory(2);
    window->pcInventaire->setCurrentWidget(window->tsArticles);
    QApplication::processEvents();
    count(*window, QStringLiteral("TARIERE"), 2);
    count(*window, QStringLiteral("SACHET-ECH"), 150);
    // Both counts are saved while TARIERE is still stocked, so that only the movement can be
    // refused afterwards.
    window->btEnregDetClick();
    // No longer stocked since its line was made: its movement is refused.
    run(QStringLiteral("update REF_FAC_ARTICLE set STOCK_ART = 0 where REF_ART = 'TARIERE'"));
    const int before = movements();
    window->btAppliquerClick();
    EXPECT_EQ(environment.messages.lastText(), sales::inventoryRefusedText(QStringLiteral("TARIERE")));
    EXPECT_EQ(movements(), before);
    EXPECT_EQ(stock("SACHET-ECH"), 200);
    EXPECT_EQ(applied(2), 0);
    EXPECT_TRUE(window->btAppliquer->isEnabled());
}

TEST_F(SalesInventoryTest, AClosedInventoryIsReadOnlyAndAnEndDateIsConfirmed)
{
    // Inventory 1 is already closed in the demo data: its fields, dates and lines can no longer be
    // changed.
    auto closed = openInventory(1);
    EXPECT_TRUE(closed->lbInfoPanBot->text().startsWith(TFAM002J::ClosedText));
    EXPECT_FALSE(closed->btNowDeb->isEnabled());
    EXPECT_FALSE(closed->btNowFin->isEnabled());
    EXPECT_FALSE(closed->btAppliquer->isEnabled());
    EXPECT_FALSE(closed->btEnregDet->isEnabled());
    EXPECT_TRUE(closed->gridLines->ReadOnly());
    closed.reset();

    auto window = openInventory(2);
    environment.messages.answers = {ui::MessageAnswer::No};
    window->btNowFinClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM002J::EndQuestion);
    EXPECT_TRUE(stored(QStringLiteral("select DATE_FIN_INV from REF_FAC_ART_INV where NUM_INV = 2")).isNull());
    EXPECT_TRUE(window->btEnregDet->isEnabled());
    environment.messages.answers = {ui::MessageAnswer::Yes};
    // The end date is stored at once, without btEnregDetClick(): the other connection sees it on
    // the next line.
    window->btNowFinClick();
    EXPECT_FALSE(stored(QStringLiteral("select DATE_FIN_INV from REF_FAC_ART_INV where NUM_INV = 2")).isNull());
    EXPECT_FALSE(window->btEnregDet->isEnabled());
    EXPECT_TRUE(window->lbInfoPanBot->text().startsWith(TFAM002J::ClosedText));
    // Closed, it can still be applied.
    EXPECT_TRUE(window->btAppliquer->isEnabled());
}

TEST_F(SalesInventoryTest, DeletingAnAppliedInventoryKeepsItsMovements)
{
    TFAM002I list;
    list.SetParam(QStringLiteral("FAM002I"), QStringLiteral("AM002-I : Inventaires"), TFAM002I::kImage, false, true);
    list.show();
    QApplication::processEvents();
    ASSERT_TRUE(list.QData->active());
    EXPECT_EQ(list.QData->recordCount(), 2);
    EXPECT_EQ(list.QData->fieldByName(QStringLiteral("NUM_INV"))->asInteger(), 2); // newest first
    // The deletion acts on the current row, and the list opens with inventory 2 first, so the row
    // has to be moved to 1 beforehand.
    ASSERT_TRUE(list.QData->locate(QStringLiteral("NUM_INV"), QVariantList{1}));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list.btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM002I::DeleteQuestion);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ART_INV")).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ART_INV_ART where NUM_INV_ART = 1")).toInt(), 0);
    // The lines go with the inventory, but the movement it made remains: the stock was really
    // changed by it.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from REF_FAC_ART_MOVE where TYPE_MOVE = 233000 and "
                                    "NUM_ORIG_MOVE = 1"))
                  .toInt(),
              1);
}

TEST_F(SalesInventoryTest, TheManualMovementsButtonsShowTheCancelAndOkPictures)
{
    TFAM002H dialog;
    // An empty list is expected, so that a failure prints the faults found.
    EXPECT_EQ(formtest::pictureFaults(dialog, {{"btAnnuler", 121}, {"btOk", 120}}), QStringList());
}

TEST_F(SalesInventoryTest, TheManualMovementReadsAFrenchNumberAndStaysOpenWhenRefused)
{
    TFAM002H dialog;
    // Set before the dialog is shown, because showing it fills in the label of that article.
    dialog.FREF_ART = QStringLiteral("TARIERE");
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.edLibelle->text(), QStringLiteral("Tarière de prélèvement"));
    EXPECT_EQ(dialog.cbType->currentText(), QStringLiteral("Mouvement manuel"));
    const int before = movements();
    for (const char* typed : {"", "abc", "1.5.2", "2,5x"}) {
        SCOPED_TRACE(typed);
        dialog.edNombre->setText(QLatin1String(typed));
        // Cleared so that the text checked comes from this click and not from the previous entry.
        environment.messages.shown.clear();
        dialog.btOkClick();
        EXPECT_EQ(environment.messages.lastText(), TFAM002H::BadNumberText);
    }
    // A well-formed number this time, but taking 5 from the 4 in stock would go below zero. The
    // dialog stays open and nothing is recorded.
    dialog.edNombre->setText(QStringLiteral("-5"));
    dialog.btOkClick();
    EXPECT_EQ(environment.messages.lastText(), sales::TStockMover::ImpossibleText);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(movements(), before);
    // The comma is the decimal sign: 4 - 1.5 leaves 2.5.
    dialog.edNombre->setText(QStringLiteral("-1,5"));
    dialog.edObs->setPlainText(QStringLiteral("Casse"));
    dialog.btOkClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(stock("TARIERE"), 2.5);
    // The highest number is the movement just made. Its type, 233001, differs from the 233000 of
    // the movements an inventory makes.
    EXPECT_EQ(stored(QStringLiteral("select first 1 OBS_MOVE || ' ' || TYPE_MOVE from REF_FAC_ART_MOVE order by "
                                    "NUM_MOVE desc"))
                  .toString(),
              QStringLiteral("Casse 233001"));
    // A space between groups of digits is accepted as well.
    EXPECT_EQ(TFAM002H::readNumber(QStringLiteral("1 234,5")), 1234.5);
}

} // namespace
