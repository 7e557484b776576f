/*
 * Drives the lock window against a database holding three locks and checks both what the list
 * shows and what reaches APP_VERROU. A test opens a window through shownWindow, works on its
 * query, grid or buttons, and in most cases closes it with btOk or btAnnuler. Deletions stay
 * pending in the query until Ok, so recordCount tells what the window shows and locks() what the
 * database holds. Questions are answered from environment.messages.answers, which must be filled
 * before the click or key that asks.
 */
#include "modules/admin/UAM013A.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/datasource.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class RecordLocksListTest : public ::testing::Test {
protected:
    RecordLocksListTest()
    {
        formtest::ensureApplication();
        // The same record held twice (two users, two sub-identifiers) and a module lock.
        addLock(1, 1, QStringLiteral("AM009C12"), QStringLiteral(""));
        addLock(2, 2, QStringLiteral("AM009C12"), QStringLiteral("ADR"));
        addLock(3, 2, QStringLiteral("FACTURATION"), QStringLiteral(""));
    }

    // Writes the row directly with its number, so tests can locate a lock by NUM_VER; holder is
    // the number of the user whose name the list shows.
    void addLock(int number, int holder, const QString& id, const QString& subId)
    {
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO APP_VERROU (NUM_VER, NUM_CONS_VER, ID_VER, SUB_ID_VER, "
                                              "DATE_VER) VALUES (?, ?, ?, ?, CURRENT_TIMESTAMP)"),
                               {number, holder, id, subId});
    }

    // The caller owns the window, and each call makes a new one that reads the table afresh.
    std::unique_ptr<TFAM013A> shownWindow()
    {
        auto window = std::make_unique<TFAM013A>();
        window->show();
        return window;
    }

    int locks() const { return database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_VERROU")); }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(RecordLocksListTest, ShowsEveryLockWithItsHolder)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("AM013-A : Gestion des verrous"));
    ASSERT_TRUE(window->QVerrou->active());
    EXPECT_EQ(window->QVerrou->recordCount(), 3);
    ASSERT_TRUE(window->QVerrou->locate(QStringLiteral("NUM_VER"), 1));
    EXPECT_EQ(window->QVerrou->fieldByName(QStringLiteral("NOM_CONS"))->asString(), QStringLiteral("MARTIN"));
    EXPECT_EQ(window->QVerrou->fieldByName(QStringLiteral("PNOM_CONS"))->asString(), QStringLiteral("Paul"));
    EXPECT_TRUE(window->dbgVerrou->ReadOnly());
}

TEST_F(RecordLocksListTest, ColumnsAreTitledInFrench)
{
    auto window = shownWindow();
    QStringList titles;
    for (int i = 0; i < window->dbgVerrou->Columns().Count(); ++i)
        titles << window->dbgVerrou->Columns()[i]->Title()->Caption();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Nom"), QStringLiteral("Prénom"), QStringLiteral("Identifiant"),
                           QStringLiteral("Sous-identifiant"), QStringLiteral("Date")}));
}

// Only lock 1 is deleted in the list, yet lock 2 has the same identifier AM009C12 and goes with it
// on Ok: 3 rows become 1, the FACTURATION lock.
TEST_F(RecordLocksListTest, DeletingOneRowRemovesEveryLockOfItsIdentifierOnOk)
{
    auto window = shownWindow();
    ASSERT_TRUE(window->QVerrou->locate(QStringLiteral("NUM_VER"), 1));
    window->QVerrou->remove();
    EXPECT_EQ(locks(), 3) << "deletions wait for Ok";
    window->btOk->click();
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(locks(), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_VERROU WHERE ID_VER = 'FACTURATION'")), 1);
}

TEST_F(RecordLocksListTest, RemovedLockLetsAnotherUserTakeTheRecord)
{
    auto functions = frameworktest::connectedFunctions(database.path);
    ASSERT_NE(functions, nullptr);
    // Lock gives back an empty string when the record is taken and a text when it is refused. User
    // 2 is refused here although lock 2 is its own, because user 1 also holds the identifier.
    EXPECT_FALSE(functions->Lock(QStringLiteral("AM009C12"), 2, QString()).isEmpty()) << "still held by user 1";
    auto window = shownWindow();
    ASSERT_TRUE(window->QVerrou->locate(QStringLiteral("NUM_VER"), 1));
    window->QVerrou->remove();
    window->btOk->click();
    EXPECT_EQ(functions->Lock(QStringLiteral("AM009C12"), 2, QString()), QString());
}

TEST_F(RecordLocksListTest, DeleteAllAsksFirst)
{
    struct Case {
        ui::MessageAnswer answer;
        int rowsLeft;
    };
    // Each case ends with Cancel, so a deletion confirmed with Yes is dropped and every new window
    // starts again from three rows.
    for (const Case& c : {Case{ui::MessageAnswer::No, 3}, Case{ui::MessageAnswer::Yes, 0}}) {
        auto window = shownWindow();
        environment.messages.answers = {c.answer};
        window->btSupprimerTout->click();
        EXPECT_EQ(environment.messages.lastText(), TFAM013A::DeleteAllQuestion);
        EXPECT_EQ(window->QVerrou->recordCount(), c.rowsLeft);
        window->btAnnuler->click();
    }
}

// The button follows the list, not the table: it is disabled as soon as the deletion is confirmed,
// before Ok. A second window then checks its state on opening with an empty table.
TEST_F(RecordLocksListTest, DeleteAllIsOfferedOnlyWhileALockIsListed)
{
    auto window = shownWindow();
    EXPECT_TRUE(window->btSupprimerTout->isEnabled());
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btSupprimerTout->click();
    EXPECT_FALSE(window->btSupprimerTout->isEnabled()) << "every lock is removed";
    window->btOk->click();
    ASSERT_EQ(locks(), 0);
    auto empty = shownWindow();
    EXPECT_FALSE(empty->btSupprimerTout->isEnabled()) << "no lock in place";
}

TEST_F(RecordLocksListTest, CancelAfterDeleteAllKeepsEveryLock)
{
    auto window = shownWindow();
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btSupprimerTout->click();
    window->btAnnuler->click();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    // Cancel must end the transaction as well, or it would stay open after the window is done.
    EXPECT_FALSE(window->trVerrou->active());
    EXPECT_EQ(locks(), 3);
}

TEST_F(RecordLocksListTest, OkAfterDeleteAllFreesEveryRecord)
{
    auto window = shownWindow();
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btSupprimerTout->click();
    window->btOk->click();
    EXPECT_EQ(locks(), 0);
}

TEST_F(RecordLocksListTest, ShowsTheExplanationAndANavigatorThatMovesAndDeletes)
{
    auto window = shownWindow();
    EXPECT_EQ(window->lbExplication->text(),
              QStringLiteral("Les verrous permettent de positionner une fiche en lecture seule lorsque celle ci est en "
                             "cours d'utilisation par un agent.\r\nIl est possible qu'un verrou reste en place suite "
                             "à un problème sur le poste utilisateur.\r\n\r\nUtilisez cette interface pour "
                             "dévérouiller volontairement une fiche."));
    EXPECT_EQ(window->lbListe->text(), QStringLiteral("Liste des verrous en place :"));
    // Goes through the whole button range, so that the buttons outside the five offered are proved
    // hidden. isVisibleTo looks at the button's state relative to the window, whether or not the
    // window itself is on screen.
    for (int button = 0; button < ui::DBNavigator::ButtonCount; ++button) {
        const bool offered = button == ui::DBNavigator::First || button == ui::DBNavigator::Prior
            || button == ui::DBNavigator::Next || button == ui::DBNavigator::Last || button == ui::DBNavigator::Delete;
        EXPECT_EQ(window->DBNavigator1->button(ui::DBNavigator::Button(button))->isVisibleTo(window.get()), offered)
            << button;
    }
    EXPECT_TRUE(window->dbgVerrou->Options().contains(dgRowSelect));
}

// The key press is sent straight to the grid, which asks before deleting. Ok takes a single row
// out of the list, 3 to 2, and btAnnuler then drops that pending deletion, which is why the table
// still has 3 locks after both cases.
TEST_F(RecordLocksListTest, CtrlDeleteInTheListRemovesTheLockOnceConfirmed)
{
    struct Case {
        ui::MessageAnswer answer;
        int rowsLeft;
    };
    for (const Case& c : {Case{ui::MessageAnswer::Cancel, 3}, Case{ui::MessageAnswer::Ok, 2}}) {
        auto window = shownWindow();
        environment.messages.answers = {c.answer};
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::sendEvent(window->dbgVerrou, &press);
        EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Supprimer l'enregistrement ?"));
        EXPECT_EQ(window->QVerrou->recordCount(), c.rowsLeft);
        window->btAnnuler->click();
    }
    EXPECT_EQ(locks(), 3);
}

TEST_F(RecordLocksListTest, OkEndsTheTransactionAndKeepsTheWindowOpenWhenADeletionFails)
{
    database.exec(QStringLiteral("CREATE EXCEPTION E_LOCK_KEPT 'verrou conservé'"));
    // The trigger refuses to delete one lock, which makes the save fail part of the way: lock 1
    // could go, lock 3 cannot.
    database.exec(QStringLiteral("CREATE TRIGGER TBD_TEST_LOCK FOR APP_VERROU ACTIVE BEFORE DELETE AS BEGIN IF "
                                 "(OLD.ID_VER = 'FACTURATION') THEN EXCEPTION E_LOCK_KEPT; END"));
    auto window = shownWindow();
    ASSERT_TRUE(window->QVerrou->locate(QStringLiteral("NUM_VER"), 1));
    window->QVerrou->remove();
    ASSERT_TRUE(window->QVerrou->locate(QStringLiteral("NUM_VER"), 3));
    window->QVerrou->remove();
    // The database error must reach the caller of click(), with the transaction already ended and
    // the dialog not accepted.
    EXPECT_THROW(window->btOk->click(), db::DatabaseError);
    EXPECT_FALSE(window->trVerrou->active()) << "committed";
    EXPECT_NE(window->result(), QDialog::Accepted) << "the window stays open on the error";
    // A failed apply writes none of its rows: the lock rows all stay.
    EXPECT_EQ(locks(), 3);
}

} // namespace
