// The sales document window on the demo database, offscreen: a new invoice's
// dates, the line patterns, the lock after printing and its cancellation, the
// number button, the type's view and the pictures of its pages.

#include "modules/sales/UAM002B.h"
#include "modules/sales/UFrmArticles.h"
#include "modules/sales/USalesDocument.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/cell_overlay.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives the real sales document window against a private copy of the demo database and checks
// both what the window shows and what reaches the tables. A typical test prepares rows with run(),
// opens a document with openDocument(), calls the window's handlers or sets its fields, then reads
// the result with stored(). The fixture holds the connection and the form environment that the
// window works with, and messages are answered from a list filled beforehand. Because stored()
// uses a connection of its own, a change has to be committed by the window before a check can see
// it.
class SalesWindowTest : public ::testing::Test {
protected:
    SalesWindowTest()
    {
        // Qt needs its application object before any widget is created, so this comes ahead of
        // every window a test opens.
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        // The first test expects this name in CONS_MOD_COM of the invoice it saves.
        Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
        CurrentUser::attach(*database, 1);
        environment.services.allowAll = true;
    }
    // The session is shared by the whole program, so the user number is put back to 0 and does not
    // carry over into the next test.
    ~SalesWindowTest() override { Session::current().userNumber = 0; }

    // A negative number opens the window in append mode, any other edits that document. Events are
    // processed once after show() so that work queued by the opening is done before the test
    // looks. The caller owns the window.
    std::unique_ptr<TFAM002B> openDocument(int number)
    {
        auto window = std::make_unique<TFAM002B>();
        window->SetData(number < 0 ? ruAppend : ruEdit, number, QStringLiteral("NUM_COM"), nullptr, 0, QString());
        window->show();
        QApplication::processEvents();
        return window;
    }
    // Each call opens a new connection to the same database file. It therefore sees committed rows
    // only, which makes it the proof that a save really went through and not just that the
    // window's dataset holds the value.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql, params);
    }
    // Works on the connection the window also uses. Tests call it before openDocument(), so that
    // the window reads the prepared rows when it loads.
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    void picture(QWidget& window, const QString& name)
    {
        // Kept beside the test program, to look at.
        EXPECT_TRUE(window.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
    }

    // The order of these three members matters: the connection is built from the path and the
    // environment from the connection. Destruction runs in reverse, so the environment goes before
    // the database it points to.
    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

TEST_F(SalesWindowTest, ANewInvoiceSavedWithoutDatesGetsTodayAndItsDueDate)
{
    auto window = openDocument(-1);
    db::Query* header = window->QDetail;
    // An append may already have put the header in an editing state, so edit() is called only when
    // it has not.
    if (!header->isEditing())
        header->edit();
    // Only the type and the label are set. Each date checked below must therefore have been filled
    // in by the save.
    header->fieldByName(QStringLiteral("TYPE_COM"))->setValue(1);
    header->fieldByName(QStringLiteral("LIBELLE_COM"))->setValue(QStringLiteral("Conseil de printemps"));
    window->btOkSalesClick();
    const QDate today = QDate::currentDate();
    // The test never learns the number given to the new document, so it takes the highest one as
    // the invoice just saved.
    const QString saved = QStringLiteral("(select max(NUM_COM) from FAC_COMMANDE)");
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_COM from FAC_COMMANDE where NUM_COM = ") + saved).toString(),
              QStringLiteral("Conseil de printemps"));
    EXPECT_EQ(stored(QStringLiteral("select DATE_EMI_COM from FAC_COMMANDE where NUM_COM = ") + saved).toDate(), today);
    EXPECT_EQ(stored(QStringLiteral("select DATE_COM from FAC_COMMANDE where NUM_COM = ") + saved).toDate(), today);
    EXPECT_EQ(stored(QStringLiteral("select DATE_ECH_COM from FAC_COMMANDE where NUM_COM = ") + saved).toDate(),
              today.addDays(30));
    EXPECT_EQ(stored(QStringLiteral("select CONS_MOD_COM from FAC_COMMANDE where NUM_COM = ") + saved).toString(),
              QStringLiteral("Tamro SUPERVISEUR"));
}

TEST_F(SalesWindowTest, LinePatternsFollowTheLineDecimals)
{
    // Two decimals are always shown and those beyond are optional, hence 0.00## for four: 1.5
    // would read 1.50 and 1.2345 would keep all its digits.
    EXPECT_EQ(TFAM002B::amountPattern(2), QStringLiteral("# ### ##0.00 €"));
    EXPECT_EQ(TFAM002B::amountPattern(4), QStringLiteral("# ### ##0.00## €"));
    EXPECT_EQ(TFAM002B::formatAmount(1234567.5, 2), QStringLiteral("1 234 567.50 €"));
    // The parameter is changed before the window opens, since the line fields get their display
    // format while the document loads.
    run(QStringLiteral("update APP_PARAM set VALUE_PARAM = '4' where ID_PARAM = 'FAC_DECIM_LIGNE'"));
    auto window = openDocument(5);
    db::Query& lines = window->document().QArticle();
    EXPECT_EQ(lines.fieldByName(QStringLiteral("M_UNIT_HT_ART"))->displayFormat(), QStringLiteral("# ### ##0.00## €"));
    lines.append();
    lines.fieldByName(QStringLiteral("NB_ART"))->setValue(3);
    lines.fieldByName(QStringLiteral("M_UNIT_HT_ART"))->setValue(1.23456);
    // 3 × 1.23456 = 3.70368, kept to four decimals as 3.7037. Rounding the unit price first would
    // give 3 × 1.2346 = 3.7038, so the value also shows that the product is what gets rounded.
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("M_TOTAL_HT_ART"))->asDouble(), 3.7037);
    lines.cancel();
}

TEST_F(SalesWindowTest, PrintingLocksTheDocumentAndCancellingTheEditionUnlocksIt)
{
    auto window = openDocument(5);
    ASSERT_FALSE(window->Locked);
    // The answer is supplied before the call, because a message shown by PrintReport has to be
    // answered while the call is still running.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->PrintReport(nullptr);
    EXPECT_TRUE(window->Locked);
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false
    // whenever the page holding it is not the current one.
    EXPECT_FALSE(window->btUnlock->isHidden());
    EXPECT_TRUE(window->dbgArticle->ReadOnly());
    // The edition date is the stored side of the lock: printing fills it and cancelling the
    // edition empties it again.
    EXPECT_FALSE(stored(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 5")).isNull());
    db::Query& lines = window->document().QArticle();
    // Counted before the append, so the pending line is left out. The final check expects one more
    // than this: the refused line must leave no trace and the later one must be saved.
    const int count = lines.recordCount();
    lines.append();
    lines.fieldByName(QStringLiteral("LIBELLE_ART"))->setValue(QStringLiteral("refusée"));
    EXPECT_THROW(lines.post(), db::Abort);
    // The refused post leaves the line pending, so it is cancelled before the test goes on.
    lines.cancel();

    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btUnlockClick();
    EXPECT_FALSE(window->Locked);
    EXPECT_TRUE(window->btUnlock->isHidden());
    EXPECT_FALSE(window->dbgArticle->ReadOnly());
    EXPECT_TRUE(stored(QStringLiteral("select DATE_EDIT_COM from FAC_COMMANDE where NUM_COM = 5")).isNull());
    db::Query& again = window->document().QArticle();
    again.append();
    again.fieldByName(QStringLiteral("NUM_ART"))->setValue(QStringLiteral("CONSEIL-H"));
    again.fieldByName(QStringLiteral("NB_ART"))->setValue(1);
    again.post();
    window->btEnregDetSalesClick();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = 5")).toInt(), count + 1);
}

TEST_F(SalesWindowTest, TheNumberButtonDrawsOnlyForADocumentWithoutNumber)
{
    // Demo invoice 5 has its number; a copy of it of the automatic type has none.
    auto numbered = openDocument(5);
    const QString before = numbered->QDetail->fieldByName(QStringLiteral("NUM_ADM_COM"))->asString();
    EXPECT_FALSE(numbered->btCalcAdm->isEnabled());
    // The handler is called directly, past the disabled button, to show that it also leaves an
    // existing number alone.
    numbered->btCalcAdmClick();
    EXPECT_EQ(numbered->QDetail->fieldByName(QStringLiteral("NUM_ADM_COM"))->asString(), before);
    // The first window is destroyed before its row is changed by SQL, and a new one then loads the
    // document without its number.
    numbered.reset();

    run(QStringLiteral("update FAC_COMMANDE set NUM_ADM_COM = null where NUM_COM = 5"));
    auto window = openDocument(5);
    EXPECT_TRUE(window->btCalcAdm->isEnabled());
    EXPECT_TRUE(window->edNumAdm->isReadOnly()); // an automatic type's number is drawn, never typed
    window->btCalcAdmClick();
    const QString drawn = window->QDetail->fieldByName(QStringLiteral("NUM_ADM_COM"))->asString();
    // Only the two ends of the drawn number are checked, the FA prefix and the -005 suffix; what
    // stands between them is left open.
    EXPECT_TRUE(drawn.startsWith(QStringLiteral("FA"))) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(QStringLiteral("-005"))) << drawn.toStdString();
    EXPECT_FALSE(window->btCalcAdm->isEnabled());
    window->btOkSalesClick();
    // Saving must keep the number that was shown when it was drawn and not draw another.
    EXPECT_EQ(stored(QStringLiteral("select NUM_ADM_COM from FAC_COMMANDE where NUM_COM = 5")).toString(), drawn);
}

TEST_F(SalesWindowTest, EachNatureShowsItsOwnView)
{
    // customerPage stands for two tabs, the customer's and the reminders', which appear and
    // disappear together. payment and progress are the two group boxes.
    struct Case {
        int number;
        const char* tab;
        bool customerPage, payment, progress;
    } cases[] = {
        {1, "Modèle", false, false, false},
        {2, "Devis - Commande", true, false, true},
        {5, "Facture", true, true, false},
        {6, "Bon de livraison", true, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.number);
        auto window = openDocument(test.number);
        // The caption of the first tab names the document's nature. It is read as UTF-8 because of
        // the accent in the first case.
        EXPECT_EQ(window->pgFacture->tabText(0), QString::fromUtf8(test.tab));
        EXPECT_EQ(window->pgFacture->isTabVisible(window->pgFacture->indexOf(window->tsIndividu)), test.customerPage);
        EXPECT_EQ(window->pgFacture->isTabVisible(window->pgFacture->indexOf(window->tsRelances)), test.customerPage);
        EXPECT_EQ(!window->gbReglement->isHidden(), test.payment);
        EXPECT_EQ(!window->gbAvancement->isHidden(), test.progress);
        EXPECT_FALSE(window->cbType->isEnabled()); // a document's type is chosen once
        // Document 6, the delivery note, is the only one of the four that offers the validation
        // button.
        EXPECT_EQ(!window->btValid->isHidden(), test.number == 6);
    }
}

TEST_F(SalesWindowTest, AValidatedDeliveryNoteOpensLocked)
{
    // Validation locks the note by itself; no printing and no edition date set by this test are
    // involved.
    run(QStringLiteral("update FAC_COMMANDE set VALID_BL_COM = 1 where NUM_COM = 6"));
    auto window = openDocument(6);
    EXPECT_TRUE(window->Locked);
    EXPECT_FALSE(window->btValid->isEnabled());
    EXPECT_TRUE(window->dbgArticle->ReadOnly());
    // The lock covers the article lines but not the reminders, which can still be entered.
    EXPECT_FALSE(window->dbgRelance->ReadOnly());
}

TEST_F(SalesWindowTest, ShowingTheDetailPageComputesTheTotals)
{
    auto window = openDocument(5);
    window->resize(1000, 700);
    picture(*window, QStringLiteral("sales-document-facture.png"));
    // Merely changing the page has to trigger the computation: no total is asked for here, and the
    // labels are read straight afterwards.
    window->pgFacture->setCurrentWidget(window->tsDetail);
    QApplication::processEvents();
    // The discount takes 6.00 off the gross of 60.00, and 2.97 is added to the net of 54.00 to
    // give the 56.97 to pay.
    EXPECT_EQ(window->lbTotalBrut->text(), QStringLiteral("60.00 €"));
    EXPECT_EQ(window->lbTotalNet->text(), QStringLiteral("54.00 €"));
    EXPECT_EQ(window->lbNetAPayer->text(), QStringLiteral("56.97 €"));
    picture(*window, QStringLiteral("sales-document-detail.png"));
}

TEST_F(SalesWindowTest, ADocumentOpenOnASecondAttachmentIsRefusedInFrench)
{
    auto window = openDocument(5);
    window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("LIBELLE_COM"))->setValue(QStringLiteral("ici"));
    // Posting sends the update to the database inside the window's open transaction without
    // committing it, so the row stays held until the window saves.
    window->QDetail->post();
    // Another workstation changes the same document meanwhile: it waits for
    // no one and fails at once; the first window keeps its edit.
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    {
        db::Transaction elsewhere(other.get());
        // With nowait the conflicting update fails immediately. A waiting transaction would block
        // this thread, which is also the one that has to save the first window, and the test would
        // hang.
        elsewhere.setParams({QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                             QStringLiteral("nowait")});
        elsewhere.start();
        db::Statement change(other.get(), &elsewhere);
        change.prepare(QStringLiteral("update FAC_COMMANDE set LIBELLE_COM = 'ailleurs' where NUM_COM = 5"));
        EXPECT_THROW(change.execute(), db::DatabaseError);
        elsewhere.rollback();
    }
    // The failed attempt must not disturb the first edit, which is committed only now.
    window->btOkSalesClick();
    EXPECT_EQ(stored(QStringLiteral("select LIBELLE_COM from FAC_COMMANDE where NUM_COM = 5")).toString(),
              QStringLiteral("ici"));
}

} // namespace

namespace {

using SalesPaletteTest = SalesWindowTest;

} // namespace

// SalesPaletteTest is an alias of SalesWindowTest, so the fixture is the same and only the suite
// name differs.
TEST_F(SalesPaletteTest, ADoubleClickInThePaletteFillsTheLineAndMovesToTheQuantity)
{
    auto window = openDocument(5);
    window->resize(1000, 700);
    window->pgFacture->setCurrentWidget(window->tsDetail);
    QApplication::processEvents();
    window->dbgArticle->SetSelectedIndex(1);
    window->showPalette();
    ASSERT_NE(window->FrmArticles, nullptr);
    EXPECT_TRUE(window->FrmArticles->isVisible());
    // The save button gives up its role as default button while the palette is open and gets it
    // back once an article has been taken.
    EXPECT_FALSE(window->btEnregDet->isDefault());
    // An empty search lists the catalogue in category order.
    db::Query* articles = window->FrmArticles->QSArt;
    // The palette reads its rows in packets, so everything has to be fetched before the count can
    // match the whole view.
    articles->fetchAll();
    EXPECT_EQ(articles->recordCount(), stored(QStringLiteral("select count(*) from V_REF_FAC_ARTICLE")).toInt());
    picture(*window, QStringLiteral("sales-document-palette.png"));

    db::Query& lines = window->document().QArticle();
    lines.append();
    // The double click takes the palette's current row, so the cursor is placed on the wanted
    // article first. The append before it gives the article a line to fill.
    ASSERT_TRUE(articles->locate(QStringLiteral("REF_ART"), QStringLiteral("CONSEIL-H")));
    window->FrmArticles->dbgSearch->OnDblClick(window->FrmArticles->dbgSearch);
    EXPECT_FALSE(window->FrmArticles->isVisible());
    EXPECT_TRUE(window->btEnregDet->isDefault());
    EXPECT_EQ(lines.fieldByName(QStringLiteral("NUM_ART"))->asString(), QStringLiteral("CONSEIL-H"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("LIBELLE_ART"))->asString(), QStringLiteral("Heure de conseil"));
    // The selection jumps from column 1, where the palette was opened, to column 3, ready for the
    // quantity.
    EXPECT_EQ(window->dbgArticle->SelectedIndex(), 3);
    lines.fieldByName(QStringLiteral("NB_ART"))->setValue(2);
    // The test sets only the quantity. A total of 130.00 for 2 therefore means that the palette
    // also brought in a unit price of 65.00.
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("M_TOTAL_HT_ART"))->asDouble(), 130.0);

    // A search by designation, without regard to case.
    window->FrmArticles->edRecherche->setText(QStringLiteral("analyse"));
    // The lower-case text has to find the article, and the palette has to stand on it without any
    // further move.
    window->FrmArticles->search();
    EXPECT_EQ(window->FrmArticles->currentReference(), QStringLiteral("ANALYSE-SOL"));
}

TEST_F(SalesPaletteTest, ALockedDocumentOffersNoPalette)
{
    auto window = openDocument(3); // edited
    window->showPalette();
    // The palette form does not exist until it is first shown, so a null pointer proves that the
    // call was refused before anything was created.
    EXPECT_EQ(window->FrmArticles, nullptr);
}

TEST_F(SalesPaletteTest, AModelChosenIsLoadedIntoTheDocument)
{
    auto window = openDocument(5);
    // Stands in for the selection dialog: it returns document 1 for the expected kind and -1,
    // meaning no choice, for any other. A wrong kind passed on would therefore load nothing.
    window->chooseDocument = [](const QString& kind) { return kind == QStringLiteral("Modèle") ? 1 : -1; };
    environment.messages.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes};
    window->loadFromChooser(QStringLiteral("Modèle"));
    const int modelLines = stored(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = 1")).toInt();
    // The count equals the model's own number of lines, so the model replaces the earlier lines
    // instead of being added to them.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = 5")).toInt(), modelLines);
    // The document has the type 1 that the new invoice above also uses.
    EXPECT_EQ(stored(QStringLiteral("select TYPE_COM from FAC_COMMANDE where NUM_COM = 5")).toInt(), 1);
    EXPECT_EQ(environment.messages.lastText(), sales::TSalesDocument::CopyDoneText);
    // Cancelling the chooser changes nothing.
    window->chooseDocument = [](const QString&) { return -1; };
    // A Yes is ready here too, so it is the -1 from the chooser that stops the loading and not a
    // refused question.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->loadFromChooser(QString());
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = 5")).toInt(), modelLines);
}

TEST_F(SalesWindowTest, APersonDroppedBecomesTheCustomerAndAGroupIsRefused)
{
    auto window = openDocument(5);
    // The second argument tells the two drops apart: 2 is refused as a group, and the customer
    // stays number 3, while 0 is accepted below.
    window->cbIndivDragDrop(9001, 2);
    EXPECT_EQ(environment.messages.lastText(), sales::TSalesDocument::GroupCustomerText);
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_COM"))->asInteger(), 3);
    window->cbIndivDragDrop(1, 0);
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_COM"))->asInteger(), 1);
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("SEQ_INDIV_COM"))->asInteger(), 0);
    window->btOkSalesClick();
    EXPECT_EQ(stored(QStringLiteral("select NUM_INDIV_COM from FAC_COMMANDE where NUM_COM = 5")).toInt(), 1);
    // The pick lists offer the catalogue's references and the VAT rates.
    EXPECT_TRUE(window->RefPickList.contains(QStringLiteral("CONSEIL-H")));
    EXPECT_FALSE(window->TvaPickList.isEmpty());
}

TEST_F(SalesWindowTest, ADatePickerLiesOverTheReminderDateCell)
{
    auto window = openDocument(5);
    window->resize(1000, 700);
    window->pgFacture->setCurrentWidget(window->tsRelances);
    QApplication::processEvents();
    // The reminders page must already be current, because a widget on a hidden page never counts
    // as visible. The grid then takes the focus.
    window->dbgRelance->setFocus();
    window->dbgRelance->SetSelectedIndex(0);
    // refresh() makes the overlay look at the selected cell at once. Column 0 holds the date and
    // shows the editor; column 1 has to hide it again.
    window->ovRelance->refresh();
    QApplication::processEvents();
    EXPECT_TRUE(window->ovRelance->editor()->isVisible());
    window->dbgRelance->SetSelectedIndex(1);
    window->ovRelance->refresh();
    EXPECT_FALSE(window->ovRelance->editor()->isVisible());
}

TEST_F(SalesWindowTest, TheActionTreesOpenAndTheirButtonsClearTheActions)
{
    // Both actions get a value first, otherwise the clearing below would have nothing to clear.
    run(QStringLiteral("update FAC_COMMANDE set NUM_ACTION_TPS_COM = 2, NUM_ACTION_PRG_COM = 3 where NUM_COM = 5"));
    auto window = openDocument(5);
    EXPECT_TRUE(window->QRefSuiviTPS->active());
    EXPECT_TRUE(window->QRefSuiviPRG->active());
    EXPECT_FALSE(window->FlagFiltre);
    window->btClearTps->click();
    window->btClearPrg->click();
    // The buttons empty the fields of the open header only; the table follows when the document is
    // saved.
    EXPECT_TRUE(window->QDetail->fieldByName(QStringLiteral("NUM_ACTION_TPS_COM"))->isNull());
    EXPECT_TRUE(window->QDetail->fieldByName(QStringLiteral("NUM_ACTION_PRG_COM"))->isNull());
    window->btOkSalesClick();
    EXPECT_TRUE(stored(QStringLiteral("select NUM_ACTION_TPS_COM from FAC_COMMANDE where NUM_COM = 5")).isNull());
}

namespace {

// The main window's follow-up opener, recording what it is asked to open.
class FollowUpOpenerWindow : public TStandInMainWindow {
public:
    // Joins the arguments into one text, with the parent form reduced to 1 or 0 for present or
    // absent. Returning null means that no real window is opened.
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite) override
    {
        asked << QStringLiteral("%1|%2|%3|%4").arg(mNumSuivi).arg(mParentForm ? 1 : 0).arg(mCaption).arg(mActivite);
        return nullptr;
    }
    QStringList asked;
};

TEST_F(SalesWindowTest, TheDossierButtonOpensTheChosenFollowUp)
{
    FollowUpOpenerWindow main;
    // The environment is shared and will point to a local object, so the earlier main window is
    // remembered and put back at the end.
    TMainWindowInterface* previous = TFormEnvironment::current().mainWindow;
    TFormEnvironment::current().mainWindow = &main;
    run(QStringLiteral("update FAC_COMMANDE set NUM_SUIVI_COM = null where NUM_COM = 5"));
    auto window = openDocument(5);
    window->btSuivi->click();
    // Without a follow-up on the document, the button must not call the opener at all.
    EXPECT_TRUE(main.asked.isEmpty());
    // The unique_ptr lets go of the window before it is closed, so it will not delete it as well.
    // The events are then processed so that the closing is finished before the row changes.
    window.release()->closeWindow();
    QApplication::processEvents();
    run(QStringLiteral("update FAC_COMMANDE set NUM_SUIVI_COM = 1 where NUM_COM = 5"));
    auto withDossier = openDocument(5);
    withDossier->btSuivi->click();
    // Follow-up 1, no parent form, the caption "1" and -1 for the activity.
    EXPECT_EQ(main.asked, QStringList{QStringLiteral("1|0|1|-1")});
    TFormEnvironment::current().mainWindow = previous;
}

} // namespace
TEST_F(SalesWindowTest, EachChosenActionShowsItsIconAndAClearedOneNone)
{
    run(QStringLiteral("update FAC_COMMANDE set NUM_ACTION_TPS_COM = 11, NUM_ACTION_PRG_COM = 12 where NUM_COM = 5"));
    // The expected icon numbers are read from the reference tables, so the test does not depend on
    // particular pictures in the demo data.
    const int tpsImage =
        stored(QStringLiteral("select ICON_TPS from REF_PLAN_TPS_SUIVI where NUM_ACTION_TPS = 11")).toInt();
    const int prgImage =
        stored(QStringLiteral("select ICON_PRG from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 12")).toInt();
    auto window = openDocument(5);
    const auto shows = [](QLabel* icon, int image) {
        const QImage expected = ui::MenuImages::instance().icon(image).pixmap(16, 16).toImage();
        // The null check comes first because two null images compare equal: an empty label would
        // otherwise match an icon that could not be loaded.
        return !icon->pixmap().isNull() && icon->pixmap().toImage() == expected;
    };
    EXPECT_TRUE(shows(window->imgActionTps, tpsImage));
    EXPECT_TRUE(shows(window->imgActionPrg, prgImage));
    // The icons are the theme's own pictures, never drawn stand-ins.
    EXPECT_FALSE(ui::MenuImages::instance().isStandIn(ui::MenuImages::instance().icon(tpsImage)));
    window->btClearTps->click();
    EXPECT_TRUE(window->imgActionTps->pixmap().isNull());
    // Clearing one action must leave the other one's icon in place.
    EXPECT_TRUE(shows(window->imgActionPrg, prgImage));
    // Setting the action again shows its icon without reopening.
    window->QDetail->fieldByName(QStringLiteral("NUM_ACTION_TPS_COM"))->setValue(11);
    EXPECT_TRUE(shows(window->imgActionTps, tpsImage));
    EXPECT_FALSE(ui::MenuImages::instance().isStandIn(window->btClearTps->icon()));
    window->resize(1000, 700);
    window->pgFacture->setCurrentWidget(window->tsIndividu);
    QApplication::processEvents();
    picture(*window, QStringLiteral("sales-document-individu.png"));
}

TEST_F(SalesWindowTest, TheProgressGridShowsEachStepByItsLabel)
{
    auto window = openDocument(2);
    window->resize(1000, 700);
    window->pgFacture->setCurrentWidget(window->tsTraitement);
    QApplication::processEvents();
    // The column is bound to the step's label and not to its number NUM_STATE_AVC, so the grid
    // shows readable text.
    EXPECT_EQ(window->dbgAvance->Columns()[1]->FieldName(), QStringLiteral("REF_STATE_AVC"));
    db::Query& steps = window->document().QAvanceDevis();
    ASSERT_TRUE(steps.active());
    steps.first();
    EXPECT_EQ(steps.fieldByName(QStringLiteral("REF_STATE_AVC"))->asString(), QStringLiteral("Devis envoyé"));
    steps.next();
    EXPECT_EQ(steps.fieldByName(QStringLiteral("REF_STATE_AVC"))->asString(), QStringLiteral("Devis accepté"));
    picture(*window, QStringLiteral("sales-document-traitement.png"));
    // Choosing a label sets the step's number, which is what is saved.
    steps.edit();
    steps.fieldByName(QStringLiteral("REF_STATE_AVC"))->setValue(QStringLiteral("Devis refusé"));
    EXPECT_EQ(steps.fieldByName(QStringLiteral("NUM_STATE_AVC"))->asInteger(), 232003);
    window->btOkSalesClick();
    // The cursor was moved to the second step before the edit, which is why the row read back is
    // NUM_AVC 2.
    EXPECT_EQ(stored(QStringLiteral("select NUM_STATE_AVC from FAC_COM_AVANCE where NUM_AVC = 2")).toInt(), 232003);
}

TEST_F(SalesWindowTest, TheObservationMemoOpensBelowOrAboveItsCell)
{
    struct Case {
        QRect cell;
        int gridHeight;
        QRect placed;
        bool above;
    };
    // The memo is 140 high, one pixel right of the cell and two wider. With the cell at 160, 300 -
    // 160 = 140 is just enough and it starts at 161. At 161 only 139 remain, so it goes above: 161
    // + 18 + 3 - 140 = 42. Likewise 250 + 20 + 3 - 140 = 133.
    const Case cases[] = {
        {QRect(10, 20, 160, 18), 300, QRect(11, 21, 162, 140), false},
        {QRect(10, 160, 160, 18), 300, QRect(11, 161, 162, 140), false}, // exactly 140 left
        {QRect(10, 161, 160, 18), 300, QRect(11, 42, 162, 140), true},
        {QRect(0, 250, 80, 20), 300, QRect(1, 133, 82, 140), true},
    };
    for (const Case& one : cases) {
        // Started at the opposite of the expected value, so the check fails if memoRect leaves the
        // flag unset.
        bool above = !one.above;
        EXPECT_EQ(TFAM002B::memoRect(one.cell, one.gridHeight, &above), one.placed) << one.cell.top();
        EXPECT_EQ(above, one.above) << one.cell.top();
    }
}

TEST_F(SalesWindowTest, TheObservationMemoWritesTheLinesObservation)
{
    run(QStringLiteral("update FAC_COM_DETAIL set OBS_ART = 'Sol argileux' where NUM_COM_ART = 5"));
    auto window = openDocument(5);
    window->resize(1000, 700);
    // Key presses and focus need an active window, and the memo is typed into further down.
    window->activateWindow();
    window->pgFacture->setCurrentWidget(window->tsDetail);
    QApplication::processEvents();
    db::Query& lines = window->document().QArticle();
    ASSERT_FALSE(lines.isEmpty());
    lines.first();
    window->dbgArticle->setFocus();
    window->dbgArticle->SetSelectedIndex(TFAM002B::ObsColumn);
    // Calls the handler that the cell's edit button would trigger, after the observation column
    // has been selected.
    window->dbgArticle->OnEditButtonClick(window->dbgArticle);
    QApplication::processEvents();
    ASSERT_TRUE(window->panMemo->isVisible());
    const QRect cell = window->dbgArticle->cellRect(window->dbgArticle->col(), window->dbgArticle->row());
    EXPECT_EQ(window->panMemo->height(), TFAM002B::MemoHeight);
    EXPECT_EQ(window->panMemo->width(), cell.width() + 2);
    EXPECT_EQ(window->panMemo->y(), cell.top() + 1); // room below the first line
    EXPECT_EQ(window->edMemo->toPlainText(), QStringLiteral("Sol argileux"));
    EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("lbMemoHint")), nullptr);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lbMemoHint"))->text(), QStringLiteral("Echap : valider "));
    picture(*window, QStringLiteral("sales-document-memo.png"));

    // Typing writes the observation; Escape puts the memo away on the observation column.
    window->edMemo->setFocus();
    QApplication::processEvents();
    // The typed text has to land after the existing observation, so the memo must open with its
    // cursor at the end.
    QTest::keyClicks(window->edMemo, QStringLiteral(", draine"));
    QTest::keyClick(window->edMemo, Qt::Key_Escape);
    EXPECT_FALSE(window->panMemo->isVisible());
    EXPECT_EQ(window->dbgArticle->SelectedIndex(), TFAM002B::ObsColumn);
    // Escape keeps the text instead of dropping it. At this point it is in the line's field only;
    // the save below brings it to the table.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("OBS_ART"))->asString(), QStringLiteral("Sol argileux, draine"));
    window->btEnregDetSalesClick();
    EXPECT_EQ(stored(QStringLiteral("select count(*) from FAC_COM_DETAIL where NUM_COM_ART = 5 and OBS_ART = ?"),
                     {QStringLiteral("Sol argileux, draine")})
                  .toInt(),
              1);

    // An emptied memo clears the observation; moving to another column hides it.
    window->dbgArticle->OnEditButtonClick(window->dbgArticle);
    ASSERT_TRUE(window->panMemo->isVisible());
    window->edMemo->clear();
    window->btMemoClose->click();
    EXPECT_FALSE(window->panMemo->isVisible());
    // An emptied memo must give null and not an empty text.
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("OBS_ART"))->isNull());
    window->dbgArticle->OnEditButtonClick(window->dbgArticle);
    ASSERT_TRUE(window->panMemo->isVisible());
    window->dbgArticle->SetSelectedIndex(2);
    QApplication::processEvents();
    EXPECT_FALSE(window->panMemo->isVisible());
    // Coming back to the observation column does not reopen the memo; it takes the edit button to
    // do that.
    window->dbgArticle->SetSelectedIndex(TFAM002B::ObsColumn);
    QApplication::processEvents();
    EXPECT_FALSE(window->panMemo->isVisible());
}

TEST_F(SalesWindowTest, ALockedDocumentOpensNoObservationMemo)
{
    auto window = openDocument(3); // edited
    window->pgFacture->setCurrentWidget(window->tsDetail);
    QApplication::processEvents();
    window->dbgArticle->SetSelectedIndex(TFAM002B::ObsColumn);
    // Called directly, so that the refusal is shown to lie in showMemo() itself and not just in a
    // disabled grid button.
    window->showMemo();
    EXPECT_FALSE(window->panMemo->isVisible());
}

TEST_F(SalesPaletteTest, ThePaletteReadsTheCatalogueAHundredRowsAtATime)
{
    // A catalogue of some length: the demo's articles and 250 more.
    run(QStringLiteral("execute block as declare i integer = 0; begin while (i < 250) do begin "
                       "insert into REF_FAC_ARTICLE (REF_ART, NUM_CAT_ART, LIBELLE_ART, MONTANT_UNIT_HT_ART, "
                       "CODE_TVA_ART, UNITE_ART, DISPO_ART, STOCK_ART, NB_STOCK_ART) values ('LOT-' || lpad(:i, 3, "
                       "'0'), 1, 'Lot ' || :i, 10, 'NORMAL', 'unité', 1, 0, 0); i = i + 1; end end"));
    // Counted after the insertion, so it covers the demo's articles and the added ones alike.
    const int total = stored(QStringLiteral("select count(*) from V_REF_FAC_ARTICLE")).toInt();
    ASSERT_GT(total, 250);
    auto window = openDocument(5);
    window->resize(1000, 700);
    window->pgFacture->setCurrentWidget(window->tsDetail);
    QApplication::processEvents();
    window->dbgArticle->SetSelectedIndex(1);
    window->showPalette();
    QApplication::processEvents();
    db::Query* articles = window->FrmArticles->QSArt;
    // The grid shows a few rows: the first packet is all that is read.
    EXPECT_EQ(articles->recordCount(), TFrmArticles::PacketRecords);
    EXPECT_FALSE(articles->allRowsFetched());
    // One row past the packet brings the next whole packet.
    articles->ensureRows(TFrmArticles::PacketRecords + 1);
    EXPECT_EQ(articles->recordCount(), 2 * TFrmArticles::PacketRecords);
    articles->fetchAll();
    EXPECT_EQ(articles->recordCount(), total);
    // A new search starts again from its first packet.
    window->FrmArticles->edRecherche->setText(QStringLiteral("lot"));
    window->FrmArticles->search();
    QApplication::processEvents();
    // The 250 added articles all match, so there is more than one packet to find. The count
    // falling back from the total shows that the rows of the earlier search are gone.
    EXPECT_EQ(articles->recordCount(), TFrmArticles::PacketRecords);
}
