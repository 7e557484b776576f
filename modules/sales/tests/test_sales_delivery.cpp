// "Valider la livraison" on a delivery note window, offscreen on the demo
// database: the question, the stock leaving with the note's save, the
// warnings that leave everything as it was, and the lock afterwards.

#include "modules/sales/UAM002B.h"
#include "modules/sales/USalesDocument.h"
#include "modules/sales/USalesStock.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QPushButton>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The fixture writes through its own connection and reads back through others. The constructor's
// body runs once the members are built, so CurrentUser::attach already has a connection.
// Session::current() outlives the test, which is why the destructor puts the user number back to
// 0.
class SalesDeliveryTest : public ::testing::Test {
protected:
    SalesDeliveryTest()
    {
        formtest::ensureApplication();
        Session::current().userNumber = 1;
        Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
        CurrentUser::attach(*database, 1);
        environment.services.allowAll = true;
    }
    ~SalesDeliveryTest() override { Session::current().userNumber = 0; }

    // Opens the window on an existing document and lets pending events run, so that its buttons
    // and grid have settled before a test reads them. The caller owns the window and can close it
    // early with reset().
    std::unique_ptr<TFAM002B> openDocument(int number)
    {
        auto window = std::make_unique<TFAM002B>();
        window->SetData(ruEdit, number, QStringLiteral("NUM_COM"), nullptr, 0, QString());
        window->show();
        QApplication::processEvents();
        return window;
    }
    // What another workstation reads: only what was committed.
    QVariant stored(const QString& sql, const QVariantList& params = {})
    {
        // A new connection for each read also starts a new transaction, so nothing comes from an
        // older snapshot.
        auto other = testdb::EmbeddedTestDatabase::connect(path);
        return testdb::firstValue(*other, sql, params);
    }
    double stock(const char* reference)
    {
        return stored(QStringLiteral("select NB_STOCK_ART from REF_FAC_ARTICLE where REF_ART = ?"),
                      {QString::fromLatin1(reference)})
            .toDouble();
    }
    int movements() { return stored(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt(); }
    int validated(int note)
    {
        return stored(QStringLiteral("select VALID_BL_COM from FAC_COMMANDE where NUM_COM = ?"), {note}).toInt();
    }
    void run(const QString& sql, const QVariantList& params = {}) { testdb::execute(*database, sql, params); }
    // Inserts a note of type 3 with its lines and returns its number. Each entry holds the
    // article's reference, the label and the quantity, in that order; the lines are numbered from
    // 1 as listed.
    int deliveryNote(const QList<QVariantList>& lines)
    {
        const int number = testdb::firstValue(*database,
                                              QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, NUM_ADM_COM) "
                                                             "values (3, 'BL-T') returning NUM_COM"))
                               .toInt();
        int order = 0;
        for (const QVariantList& line : lines)
            run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART) "
                               "values (?, ?, ?, ?, ?)"),
                {number, ++order, line.at(0), line.at(1), line.at(2)});
        return number;
    }

    QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    formtest::FormEnvironment environment{database.get()};
};

TEST_F(SalesDeliveryTest, ValidatingANoteMovesItsStockWithItsSaveAndLocksIt)
{
    // Demo note 6 delivers 5 GUIDE-CULT of 40.
    auto window = openDocument(6);
    ASSERT_FALSE(window->btValid->isHidden());
    ASSERT_TRUE(window->btValid->isEnabled());
    EXPECT_FALSE(window->Locked);
    const int before = movements();

    // The No comes first, on the same window, so the Yes that follows also shows that a refusal
    // leaves the validation available.
    environment.messages.answers = {ui::MessageAnswer::No};
    window->btValid->click();
    EXPECT_EQ(environment.messages.lastText(), sales::DeliveryQuestionText);
    EXPECT_EQ(stock("GUIDE-CULT"), 40);
    EXPECT_EQ(validated(6), 0);
    EXPECT_TRUE(window->btValid->isEnabled());

    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btValid->click();
    // Two messages since the window opened, the two questions: a successful validation shows
    // nothing more.
    EXPECT_EQ(environment.messages.shown.size(), 2);
    EXPECT_EQ(stock("GUIDE-CULT"), 35);
    EXPECT_EQ(movements(), before + 1);
    EXPECT_EQ(validated(6), 1);
    // The movement is stored with a negative quantity, the number of the note and the user's full
    // name; turned into text, the quantity shows its fifteen decimals.
    EXPECT_EQ(stored(QStringLiteral("select NUM_COM_MOVE || ' ' || NB_ART_MOVE || ' ' || CONS_MOD_MOVE from "
                                    "V_REF_FAC_ART_MOVE where TYPE_MOVE = 233002 and REF_ART_MOVE = 'GUIDE-CULT'"))
                  .toString(),
              QStringLiteral("6 -5.000000000000000 Tamro SUPERVISEUR"));
    EXPECT_TRUE(window->Locked);
    EXPECT_FALSE(window->btValid->isEnabled());
    EXPECT_TRUE(window->dbgArticle->ReadOnly());
    // The first window is closed before the note is opened again, so the lock seen next comes from
    // the stored note and not from the window's state.
    window.reset();

    auto again = openDocument(6);
    EXPECT_TRUE(again->Locked);
    EXPECT_FALSE(again->btValid->isEnabled());
    EXPECT_TRUE(again->dbgArticle->ReadOnly());
}

TEST_F(SalesDeliveryTest, ARefusedLineLeavesTheStockAndTheNoteAsTheyWere)
{
    // First case: 10 SACHET-ECH pass, then 6 TARIERE are more than the 4 in stock, so the 10 must
    // not stay taken. Second case: 3 TARIERE fit, but 3 + 3 = 6 do not, so the third line is the
    // one refused. The warning names the label of the refused line, not the article's reference.
    struct Case {
        const char* name;
        QList<QVariantList> lines;
        QString warning;
    };
    // TARIERE keeps 4 in the demo.
    const Case cases[] = {
        {"the second of three lines short",
         {{QStringLiteral("SACHET-ECH"), QStringLiteral("Sachets"), 10},
          {QStringLiteral("TARIERE"), QStringLiteral("Tarière de prélèvement"), 6},
          {QStringLiteral("FICHE-BLE"), QStringLiteral("Fiche blé"), 1}},
         QStringLiteral("Il n'y a pas assez de Tarière de prélèvement en stock.")},
        {"two lines of one article, each within the stock, not both",
         {{QStringLiteral("TARIERE"), QStringLiteral("Tarière"), 3},
          {QStringLiteral("SACHET-ECH"), QStringLiteral("Sachets"), 10},
          {QStringLiteral("TARIERE"), QStringLiteral("Tarière encore"), 3}},
         QStringLiteral("Il n'y a pas assez de Tarière encore en stock.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int note = deliveryNote(c.lines);
        const int before = movements();
        auto window = openDocument(note);
        // The environment serves both cases, so the messages of the previous one are cleared
        // before they are counted.
        environment.messages.shown.clear();
        environment.messages.answers = {ui::MessageAnswer::Yes};
        window->btValid->click();
        ASSERT_EQ(environment.messages.shown.size(), 2);
        EXPECT_EQ(environment.messages.shown.at(1).kind, ui::MessageKind::Warning);
        EXPECT_EQ(environment.messages.lastText(), c.warning);
        // The window saved nothing and can be corrected and validated again.
        window->btEnregDetSalesClick();
        // The explicit save just above must not bring out a movement left over from the refused
        // validation.
        EXPECT_EQ(movements(), before);
        EXPECT_EQ(stock("TARIERE"), 4);
        EXPECT_EQ(stock("SACHET-ECH"), 200);
        EXPECT_EQ(validated(note), 0);
        EXPECT_FALSE(window->Locked);
        EXPECT_TRUE(window->btValid->isEnabled());
        EXPECT_FALSE(window->dbgArticle->ReadOnly());
    }
}

TEST_F(SalesDeliveryTest, AMovementHeldByAnotherWorkstationIsReportedAndNothingMoves)
{
    auto window = openDocument(6);
    // Another workstation moves the same article and commits a moment later,
    // while the validation waits for its row.
    auto other = testdb::EmbeddedTestDatabase::connect(path);
    db::Transaction elsewhere(other.get());
    elsewhere.start();
    sales::TStockMover mover(*other, elsewhere);
    // Takes one GUIDE-CULT, from 40 to 39, in a transaction still open, which keeps the article's
    // row held.
    ASSERT_EQ(mover.move(sales::StockMove{
                  QStringLiteral("GUIDE-CULT"), {}, QStringLiteral("Autre poste"), 233001, {}, -1, {}}),
              sales::MoveOutcome::Done);
    // movements() sees committed rows only, so the other workstation's movement is not counted
    // yet; the 1 stands for it.
    const int before = movements() + 1;
    // The click below blocks this thread while it waits for the row, so the commit has to come
    // from another one. This thread leaves the transaction alone until the join.
    std::thread committer([&elsewhere] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        elsewhere.commit();
    });
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btValid->click();
    // Joined before the figures are read, so the other commit is done; a std::thread still
    // joinable at its destruction would end the program.
    committer.join();
    EXPECT_EQ(environment.messages.lastText(), sales::TStockMover::busyText(QStringLiteral("GUIDE-CULT")));
    window->btEnregDetSalesClick();
    EXPECT_EQ(movements(), before);
    // 40 less the other workstation's 1; the note's 5 stayed in stock.
    EXPECT_EQ(stock("GUIDE-CULT"), 39);
    EXPECT_EQ(validated(6), 0);
    EXPECT_FALSE(window->Locked);
    // A retry once the other has committed adds up.
    window.reset();
    auto again = openDocument(6);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    again->btValid->click();
    // The retry starts from the committed 39: 39 - 5 = 34.
    EXPECT_EQ(stock("GUIDE-CULT"), 34);
    EXPECT_EQ(validated(6), 1);
}

} // namespace
