// The stock movement procedure and its callers on the demo database: the
// refusals that write nothing, two attachments moving one article, the
// journal's origins, a delivery note's all-or-nothing exit and the lines
// and application of an inventory.

#include "SalesFixture.h"

#include "db/testing/server_test_database.h"
#include "modules/sales/USalesStock.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

namespace {

using sales::MoveOutcome;
using sales::StockMove;
using sales::TStockMover;

// Helpers for the stock tests, on top of the database fixture. Stock is read from the article and
// movements are counted in the journal, so a test can check that the two changed together or not
// at all.
class SalesStockTest : public SalesDatabaseTest {
protected:
    double stock(const QString& reference)
    {
        return value(QStringLiteral("select NB_STOCK_ART from REF_FAC_ARTICLE where REF_ART = ?"), {reference})
            .toDouble();
    }
    int movements(const QString& reference)
    {
        return value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE where REF_ART_MOVE = ?"), {reference})
            .toInt();
    }
    // Describes a movement of type 233001. A test that needs another type or no observation
    // changes the returned copy before using it.
    static StockMove manual(const QString& reference, double quantity)
    {
        return StockMove{reference, QDateTime::currentDateTime(), QStringLiteral("Tamro SUPERVISEUR"), 233001, {},
                         quantity,  QStringLiteral("essai")};
    }
    // Writes a note of type 3 and returns its number. Each inner list holds the article reference,
    // the label and the quantity, in that order, and the lines are numbered from 1 as they are
    // given.
    int deliveryNote(const QList<QVariantList>& lines)
    {
        const int number =
            value(QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, NUM_ADM_COM) values (3, 'BL-T') returning "
                                 "NUM_COM"))
                .toInt();
        int order = 0;
        for (const QVariantList& line : lines)
            run(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART) "
                               "values (?, ?, ?, ?, ?)"),
                {number, ++order, line.at(0), line.at(1), line.at(2)});
        return number;
    }
    // Commits whatever the outcome. A refused note must therefore have undone its own earlier
    // lines inside moveDeliveryNote, as no rollback here would hide a half-moved note.
    sales::StockOutcome validate(int number)
    {
        db::Transaction transaction(database.get());
        transaction.start();
        const sales::StockOutcome outcome =
            sales::moveDeliveryNote(*database, transaction, number, QStringLiteral("Tamro SUPERVISEUR"));
        transaction.commit();
        return outcome;
    }
};

TEST_F(SalesStockTest, TheProcedureRefusesWithoutWritingAndMovesByAnIncrement)
{
    struct Case {
        const char* reference;
        double quantity;
        int type;
        bool verifyOnly;
        MoveOutcome outcome;
        double stockAfter;
        int movementsAdded;
    };
    // TARIERE keeps 4 in the demo; CONSEIL-H keeps no stock.
    const Case cases[] = {
        {"TARIERE", -5, 233001, false, MoveOutcome::Refused, 4, 0}, // below zero
        {"TARIERE", -5, 233002, true, MoveOutcome::Refused, 4, 0},
        {"TARIERE", -4, 233002, true, MoveOutcome::Done, 4, 0}, // checking writes nothing
        {"TARIERE", -4, 233002, false, MoveOutcome::Done, 0, 1},
        {"TARIERE", -2, 233000, false, MoveOutcome::Done, -2, 1}, // an inventory corrects to what was counted
        {"TARIERE", 7, 233001, false, MoveOutcome::Done, 5, 1},
        {"CONSEIL-H", 3, 233001, false, MoveOutcome::Refused, 0, 0},
        {"INCONNU", 3, 233001, false, MoveOutcome::Refused, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2 %3").arg(QLatin1String(c.reference)).arg(c.quantity).arg(c.type).toStdString());
        const QString reference = QString::fromLatin1(c.reference);
        const int before = movements(reference);
        db::Transaction transaction(database.get());
        transaction.start();
        TStockMover mover(*database, transaction);
        StockMove move = manual(reference, c.quantity);
        move.type = c.type;
        // check() and move() must agree on what is refused. They differ only in whether an
        // accepted movement is written.
        EXPECT_EQ(c.verifyOnly ? mover.check(move) : mover.move(move), c.outcome);
        // The commit also follows a refusal, so any trace a refused movement had left would show
        // up in the two checks below.
        transaction.commit();
        EXPECT_DOUBLE_EQ(stock(reference), c.stockAfter);
        EXPECT_EQ(movements(reference), before + c.movementsAdded);
    }
}

TEST_F(SalesStockTest, TheObservationMayBeLeftOutAndTheJournalNamesTheOrigins)
{
    db::Transaction transaction(database.get());
    transaction.start();
    TStockMover mover(*database, transaction);
    StockMove move = manual(QStringLiteral("FICHE-BLE"), 2);
    // A null observation is stored as NULL, not as an empty text.
    move.observation = QVariant();
    EXPECT_EQ(mover.move(move), MoveOutcome::Done);
    transaction.commit();
    // The highest NUM_MOVE is the movement just made, which leaves the demo's own movements of
    // this article aside.
    EXPECT_TRUE(value(QStringLiteral("select first 1 OBS_MOVE from REF_FAC_ART_MOVE where REF_ART_MOVE = "
                                     "'FICHE-BLE' order by NUM_MOVE desc"))
                    .isNull());
    // The demo's delivery note 7 and inventory 1.
    EXPECT_EQ(value(QStringLiteral("select NUM_COM_MOVE from V_REF_FAC_ART_MOVE where REF_ART_MOVE = 'FICHE-MAIS' "
                                   "and TYPE_MOVE = 233002"))
                  .toInt(),
              7);
    // A movement names either a delivery note or an inventory, and the other column stays null.
    // The inventory movement below is checked the other way round.
    EXPECT_TRUE(value(QStringLiteral("select NUM_INV_MOVE from V_REF_FAC_ART_MOVE where REF_ART_MOVE = "
                                     "'FICHE-MAIS' and TYPE_MOVE = 233002"))
                    .isNull());
    EXPECT_EQ(value(QStringLiteral("select NUM_INV_MOVE || ' ' || LIB_INV_MOVE from V_REF_FAC_ART_MOVE where "
                                   "REF_ART_MOVE = 'REVUE-AGRI' and TYPE_MOVE = 233000"))
                  .toString(),
              QStringLiteral("1 Inventaire de fin d'année"));
    EXPECT_TRUE(value(QStringLiteral("select NUM_COM_MOVE from V_REF_FAC_ART_MOVE where REF_ART_MOVE = "
                                     "'REVUE-AGRI' and TYPE_MOVE = 233000"))
                    .isNull());
    // The view builds this text from the kind of document, its number and its label.
    EXPECT_EQ(value(QStringLiteral("select LIB_COM_MOVE from V_REF_FAC_ART_MOVE where REF_ART_MOVE = 'SACHET-ECH' "
                                   "and TYPE_MOVE = 233002"))
                  .toString(),
              QStringLiteral("Bon de livraison BL0002 - Livraison de fiches et sachets"));
}

TEST_F(SalesStockTest, ASecondWorkstationMovingTheSameArticleIsRefusedThenItsRetryAddsUp)
{
    db::Transaction first(database.get());
    // This transaction stays open across the second workstation's attempt. Its uncommitted +3 on
    // TARIERE is what creates the conflict.
    first.start();
    TStockMover firstMover(*database, first);
    ASSERT_EQ(firstMover.move(manual(QStringLiteral("TARIERE"), 3)), MoveOutcome::Done);

    auto other = testdb::EmbeddedTestDatabase::connect(path);
    db::Transaction second(other.get());
    // With nowait the conflict is reported at once. A waiting transaction would block here for
    // good, because the first one is only committed further down in this same thread.
    second.setParams({QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                      QStringLiteral("nowait")});
    second.start();
    {
        TStockMover secondMover(*other, second);
        // Busy is kept apart from Refused: the stock would have allowed the movement, and trying
        // again later can succeed.
        EXPECT_EQ(secondMover.move(manual(QStringLiteral("TARIERE"), 2)), MoveOutcome::Busy);
    }
    second.commit(); // nothing of the refused movement is written
    first.commit();
    // The demo's 4 plus the first movement's 3. The single journal row belongs to that movement as
    // well.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("TARIERE")), 7);
    EXPECT_EQ(movements(QStringLiteral("TARIERE")), 1);

    // A new transaction on the same second connection, started once the first workstation has
    // committed.
    db::Transaction retry(other.get());
    retry.setParams({QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                     QStringLiteral("nowait")});
    retry.start();
    TStockMover retryMover(*other, retry);
    EXPECT_EQ(retryMover.move(manual(QStringLiteral("TARIERE"), 2)), MoveOutcome::Done);
    retry.commit();
    // 7 + 2 = 9: the retry adds to the stock as it now stands. A total worked out from the 4 seen
    // earlier would have given 6 and lost the first movement.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("TARIERE")), 9);
    EXPECT_EQ(movements(QStringLiteral("TARIERE")), 2);
    EXPECT_EQ(TStockMover::busyText(QStringLiteral("TARIERE")),
              QStringLiteral("L'article TARIERE est en cours de mouvement sur un autre poste : veuillez réessayer."));
}

TEST_F(SalesStockTest, ADeliveryNoteOfFreeOrUnstockedLinesValidatesWithoutMovement)
{
    const int before = value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt();
    // The procedure refuses CONSEIL-H when it is asked to move it, as the first test shows. On a
    // note such a line must be passed over instead, or services could never be delivered.
    const int note = deliveryNote({{QStringLiteral("LIBRE"), QStringLiteral("Texte libre"), 3},
                                   {QStringLiteral("CONSEIL-H"), QStringLiteral("Heure de conseil"), 2}});
    EXPECT_TRUE(validate(note).done);
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt(), before);
}

TEST_F(SalesStockTest, ADeliveryNoteMovesAllItsStockedLinesOrNone)
{
    struct Case {
        const char* name;
        QList<QVariantList> lines;
        bool done;
        QString warning;
        double tariere, sachets;
    };
    // The demo keeps 4 TARIERE and 200 SACHET-ECH.
    const Case cases[] = {
        {"three lines, the second short",
         {{QStringLiteral("SACHET-ECH"), QStringLiteral("Sachets"), 10},
          {QStringLiteral("TARIERE"), QStringLiteral("Tarière rouge"), 5},
          {QStringLiteral("SACHET-ECH"), QStringLiteral("Sachets"), 1}},
         false,
         QStringLiteral("Il n'y a pas assez de Tarière rouge en stock."),
         4,
         200},
        {"two lines of one article each within the stock, not both",
         {{QStringLiteral("TARIERE"), QStringLiteral("Tarière"), 3},
          {QStringLiteral("SACHET-ECH"), QStringLiteral("Sachets"), 10},
          {QStringLiteral("TARIERE"), QStringLiteral("Tarière encore"), 2}},
         false,
         QStringLiteral("Il n'y a pas assez de Tarière encore en stock."),
         4,
         200},
        {"everything in stock",
         {{QStringLiteral("TARIERE"), QStringLiteral("Tarière"), 3},
          {QStringLiteral("LIBRE"), QStringLiteral("Libre"), 30},
          {QStringLiteral("SACHET-ECH"), QStringLiteral("Sachets"), 10},
          {QStringLiteral("TARIERE"), QStringLiteral("Tarière encore"), 1}},
         true,
         QString(),
         0,
         190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt();
        const int note = deliveryNote(c.lines);
        const sales::StockOutcome outcome = validate(note);
        EXPECT_EQ(outcome.done, c.done);
        EXPECT_EQ(outcome.warning, c.warning);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("TARIERE")), c.tariere);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("SACHET-ECH")), c.sachets);
        EXPECT_EQ(value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt(), before + (c.done ? 3 : 0));
        // Counts through the view by note number, so the movements must also be tied to this note
        // and not merely exist.
        EXPECT_EQ(
            value(QStringLiteral("select count(*) from V_REF_FAC_ART_MOVE where NUM_COM_MOVE = ?"), {note}).toInt(),
            c.done ? 3 : 0);
    }
}

TEST_F(SalesStockTest, AnInventoryGetsItsLinesOnceAndMovesOnlyWholeDifferences)
{
    db::Transaction transaction(database.get());
    transaction.start();
    // Articles made up of others are left out, even when they are marked as stocked, so the
    // inventory has no line for them.
    const int stocked =
        value(QStringLiteral("select count(*) from REF_FAC_ARTICLE where STOCK_ART = 1 and COMPOSE_ART <> 1")).toInt();
    EXPECT_EQ(sales::createInventoryLines(*database, transaction, 2), stocked);
    // Asking again adds nothing: the articles already have their line in this inventory.
    EXPECT_EQ(sales::createInventoryLines(*database, transaction, 2), 0);
    // Committed so that the counts entered below, which run outside this transaction, find the
    // lines.
    transaction.commit();
    // Sets the counted quantity relative to the stock noted on the line, so the argument is the
    // difference the application will see.
    const auto count = [this](const char* reference, double counted) {
        run(QStringLiteral("update REF_FAC_ART_INV_ART set NB_REEL_ART = NB_STOCK_ART + ? where NUM_INV_ART = 2 "
                           "and REF_ART = ?"),
            {counted, QString::fromLatin1(reference)});
    };
    count("TARIERE", 0); // as in stock
    count("FICHE-BLE", 0.4); // rounds to nothing
    count("REVUE-AGRI", 0.5); // halves to even: nothing
    // Rounding only decides whether a line moves. -1.5 rounds to -2, which is not zero, so the
    // line moves, but by -1.5 and not by -2.
    count("FICHE-MAIS", -1.5); // halves to even: -2, moved by its difference
    count("SACHET-ECH", -250); // below zero: an inventory may
    const int before = value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt();
    const double mais = stock(QStringLiteral("FICHE-MAIS"));
    int calls = 0;
    transaction.start();
    const sales::StockOutcome outcome =
        sales::applyInventory(*database, transaction, 2, QStringLiteral("Tamro SUPERVISEUR"), [&](int, int total) {
            // Only the two lines that will really move are in the total, FICHE-MAIS and
            // SACHET-ECH. The three lines that round to zero are not.
            EXPECT_EQ(total, 2);
            ++calls;
            return true;
        });
    transaction.commit();
    EXPECT_TRUE(outcome.done);
    // One call more than there are movements, so a progress display must not take the number of
    // calls for the number of lines moved.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt(), before + 2);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("FICHE-MAIS")), mais - 1.5);
    // 200 - 250 = -50: the rule against negative stock does not hold for an inventory.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("SACHET-ECH")), -50);
    EXPECT_EQ(value(QStringLiteral("select APPLIED_INV from REF_FAC_ART_INV where NUM_INV = 2")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_REF_FAC_ART_MOVE where NUM_INV_MOVE = 2")).toInt(), 2);
}

TEST_F(SalesStockTest, ACancelledApplicationStopsAndItsRollbackLeavesNothing)
{
    db::Transaction transaction(database.get());
    transaction.start();
    sales::createInventoryLines(*database, transaction, 2);
    transaction.commit();
    // A difference of 3 on each line gives the application more than two movements to make, so the
    // cancellation falls in the middle of the work.
    run(QStringLiteral("update REF_FAC_ART_INV_ART set NB_REEL_ART = NB_STOCK_ART + 3 where NUM_INV_ART = 2"));
    const int before = value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt();
    transaction.start();
    // Cancelled after two lines were moved.
    const sales::StockOutcome outcome = sales::applyInventory(
        *database, transaction, 2, QStringLiteral("Tamro SUPERVISEUR"), [](int done, int) { return done < 2; });
    // Undoing the lines already moved is the caller's task: it must roll back when done is false,
    // as a commit here could keep part of an inventory.
    transaction.rollback();
    EXPECT_FALSE(outcome.done);
    // An empty warning tells a cancellation by the user from a refusal, which carries a text to
    // show.
    EXPECT_TRUE(outcome.warning.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from REF_FAC_ART_MOVE")).toInt(), before);
    EXPECT_EQ(value(QStringLiteral("select APPLIED_INV from REF_FAC_ART_INV where NUM_INV = 2")).toInt(), 0);
    // TARIERE had a difference of 3 as well, yet it is back at the demo's 4.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("TARIERE")), 4);
}

TEST_F(SalesStockTest, ARefusedInventoryMovementStopsTheApplication)
{
    db::Transaction transaction(database.get());
    transaction.start();
    sales::createInventoryLines(*database, transaction, 2);
    transaction.commit();
    run(QStringLiteral("update REF_FAC_ART_INV_ART set NB_REEL_ART = NB_STOCK_ART + 3 where NUM_INV_ART = 2"));
    // No longer stocked since the lines were made: its movement is refused.
    run(QStringLiteral("update REF_FAC_ARTICLE set STOCK_ART = 0 where REF_ART = 'REVUE-AGRI'"));
    transaction.start();
    // Called without a progress callback, which is optional.
    const sales::StockOutcome outcome =
        sales::applyInventory(*database, transaction, 2, QStringLiteral("Tamro SUPERVISEUR"));
    transaction.rollback();
    EXPECT_FALSE(outcome.done);
    // Unlike a delivery note's warning, this one names the article by its reference.
    EXPECT_EQ(outcome.warning,
              QStringLiteral("Le mouvement de l'article REVUE-AGRI a été refusé : l'inventaire n'a pas été appliqué."));
    EXPECT_EQ(value(QStringLiteral("select APPLIED_INV from REF_FAC_ART_INV where NUM_INV = 2")).toInt(), 0);
    // After the rollback no movement of this inventory is left, including those of lines handled
    // before the refusal.
    EXPECT_EQ(value(QStringLiteral("select count(*) from V_REF_FAC_ART_MOVE where NUM_INV_MOVE = 2")).toInt(), 0);
}

// Runs as an ordinary user on a real server with its own database, since it is about what that
// user's rights allow. It does not use the fixture above and is skipped where no server is
// available.
TEST(SalesStockServerTest, AUserMovesTheStockOnlyThroughTheProcedure)
{
    TAMRO_SKIP_WITHOUT_SERVER();
    testdb::ServerTestDatabase server(testdb::DemoData::With);
    // A fresh name for each run, so the new account does not collide with one that already exists
    // on the server.
    const QString name = testdb::ServerTestDatabase::uniqueName(QStringLiteral("TAMS"));
    server.createUser(name, QStringLiteral("secret"));
    auto user = server.connect(name, QStringLiteral("secret"));
    db::Transaction transaction(user.get());
    transaction.start();
    TStockMover mover(*user, transaction);
    // Both the date and the observation are left null here, and the movement is still accepted.
    EXPECT_EQ(mover.move(StockMove{QStringLiteral("TARIERE"), {}, QStringLiteral("Agent"), 233001, {}, -1, {}}),
              MoveOutcome::Done);
    transaction.commit();
    // The demo's 4 less 1. The user could change the stock this way and can also read the result
    // and the journal view.
    EXPECT_DOUBLE_EQ(testdb::firstValue(*user,
                                        QStringLiteral("select NB_STOCK_ART from REF_FAC_ARTICLE where "
                                                       "REF_ART = 'TARIERE'"))
                         .toDouble(),
                     3);
    EXPECT_EQ(testdb::firstValue(*user,
                                 QStringLiteral("select count(*) from V_REF_FAC_ART_MOVE where "
                                                "CONS_MOD_MOVE = 'Agent'"))
                  .toInt(),
              1);
    // The journal is written by the procedure alone.
    EXPECT_THROW(testdb::execute(*user,
                                 QStringLiteral("insert into REF_FAC_ART_MOVE (REF_ART_MOVE, NB_ART_MOVE) "
                                                "values ('TARIERE', 100)")),
                 db::DatabaseError);
}

} // namespace
