// The reference window's expense coefficients, its save's progress window and
// the details of its reference list (locked rows, numbers, the tree's keys).

#include "modules/admin/UAM011A.h"

#include "FormTestSupport.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UStandInMainWindow.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// User 1's rows in REF_PLAN_FRAIS_CONS act as the reference: the window edits them and its buttons
// hand them to the other users. The fixture gives users 2, 3 and 4 the same coefficients, so a
// test can change one user's values and see what the window does to them.
class ReferenceDetailsTest : public ::testing::Test {
protected:
    ReferenceDetailsTest()
    {
        formtest::ensureApplication();
        // The three types may already be in the database, hence UPDATE OR INSERT; their numbers
        // and labels are then what the tests expect, for example 923001 for Repas.
        for (const auto& [number, label, order] : {std::tuple{923000, "Kilomètres", 1}, std::tuple{923001, "Repas", 2},
                                                   std::tuple{923002, "Hébergement", 3}})
            frameworktest::execute(database.path,
                                   QStringLiteral("UPDATE OR INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, "
                                                  "LIBELLE_REF_SP, ORDER_REF_SP) VALUES (?, 923, ?, ?) "
                                                  "MATCHING (NUM_REF_SP)"),
                                   {number, QString::fromUtf8(label), order});
        // These rows must come before users 3 and 4 are inserted, because a new user receives the
        // coefficients user 1 has at that moment.
        for (const auto& [type, value] : {std::pair{923000, 0.412}, std::pair{923001, 15.25}, std::pair{923002, 60.0}})
            frameworktest::execute(database.path,
                                   QStringLiteral("INSERT INTO REF_PLAN_FRAIS_CONS (DATE_DEB_PFC, NUM_CONS_PFC, "
                                                  "NUM_FRAIS_PFC, DEFAULT_PFC) VALUES ('2026-01-01', 1, ?, ?)"),
                                   {type, value});
        // Users 3 and 4 start with the reference; user 2, older than it, is given it.
        database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (3, 'LE "
                                     "BRETON', 'Yann')"));
        database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (4, 'GUILLOU', "
                                     "'Anne')"));
        database.exec(QStringLiteral("EXECUTE PROCEDURE P_FRAIS_UPDATE_ALL"));
    }

    std::unique_ptr<TFAM011A> shownWindow()
    {
        auto window = std::make_unique<TFAM011A>();
        window->show();
        return window;
    }

    void openPlanning(TFAM011A& window) { window.pgRef->setCurrentWidget(window.tsPlanning); }

    bool locateExpense(TFAM011A& window, int type)
    {
        return window.QFrais->locate(QStringLiteral("NUM_FRAIS_PFC"), type);
    }

    // Changes and posts one coefficient in the window, without clicking a save button. The row
    // stays current afterwards, which decides the type btCoefAll applies. A failed ASSERT here
    // leaves this helper only, and the calling test goes on.
    void setReferenceCoefficient(TFAM011A& window, int type, double value)
    {
        ASSERT_TRUE(locateExpense(window, type));
        window.QFrais->edit();
        window.QFrais->fieldByName(QStringLiteral("DEFAULT_PFC"))->setValue(value);
        window.QFrais->post();
    }

    // The condition is pasted into the SQL as it is, so it must be a complete WHERE expression,
    // values included.
    int coefficients(const QString& where) const
    {
        return database.scalar(QStringLiteral("SELECT COUNT(*) FROM REF_PLAN_FRAIS_CONS WHERE ") + where);
    }

    void insertRef(int number, int category, int locked)
    {
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, "
                                              "LOCK_REF_SP, ORDER_REF_SP, VUE_REF_SP) VALUES (?, ?, ?, ?, 0, 1)"),
                               {number, category, QStringLiteral("Ligne %1").arg(number), locked});
    }

    // Leaves category 150 with exactly two rows, 150001 locked and then 150002 unlocked. The
    // deletion also covers numbers 150000 to 150999 in other categories, where a row with one of
    // the two numbers would clash with the insert.
    void lockedAndUnlockedRows()
    {
        database.exec(
            QStringLiteral("DELETE FROM REF_SP WHERE NUM_CAT_REF_SP = 150 OR NUM_REF_SP BETWEEN 150000 AND 150999"));
        insertRef(150001, 150, 1);
        insertRef(150002, 150, 0);
    }

    // The order of these members matters: environment and functions are built from database, data
    // from functions, and destruction runs the other way.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions = frameworktest::connectedFunctions(database.path);
    TGlobalData data{functions.get()};
};

TEST_F(ReferenceDetailsTest, ThePlanningPageListsTheSupervisorsCoefficientsWithTheirTypes)
{
    auto window = shownWindow();
    openPlanning(*window);
    ASSERT_TRUE(window->QFrais->active());
    EXPECT_EQ(window->QFrais->recordCount(), coefficients(QStringLiteral("NUM_CONS_PFC = 1")));
    ASSERT_TRUE(locateExpense(*window, 923001));
    EXPECT_EQ(window->QFrais->fieldByName(QStringLiteral("TYPE_FRAIS"))->asString(), QStringLiteral("Repas"));
    EXPECT_EQ(window->QFrais->fieldByName(QStringLiteral("DEFAULT_PFC"))->displayText(), QStringLiteral("15,250"));
    TDBGGridColumns& columns = window->dbgFrais->Columns();
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns[0]->FieldName(), QStringLiteral("TYPE_FRAIS"));
    window->resize(900, 600);
    window->pgPlanning->setCurrentWidget(window->tsFrais);
    EXPECT_TRUE(window->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("expense-coefficients.png"))));
}

TEST_F(ReferenceDetailsTest, ANewReferenceCoefficientBelongsToTheSupervisorAndStartsNow)
{
    // Removes the type for all users, so that the new row cannot clash with an old one and the
    // count at the end can find the new row alone.
    database.exec(QStringLiteral("DELETE FROM REF_PLAN_FRAIS_CONS WHERE NUM_FRAIS_PFC = 923002"));
    auto window = shownWindow();
    openPlanning(*window);
    // One second of slack, in case the start time is kept less precisely than the clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    window->QFrais->append();
    window->QFrais->fieldByName(QStringLiteral("NUM_FRAIS_PFC"))->setValue(923002);
    window->QFrais->fieldByName(QStringLiteral("DEFAULT_PFC"))->setValue(45.5);
    window->QFrais->post();
    // Neither the owner nor the start date was set above: both must have been filled in by the
    // time the row is posted.
    EXPECT_EQ(window->QFrais->fieldByName(QStringLiteral("NUM_CONS_PFC"))->asInteger(), 1);
    EXPECT_GE(window->QFrais->fieldByName(QStringLiteral("DATE_DEB_PFC"))->asDateTime(), before);
    window->btOK->click();
    EXPECT_EQ(coefficients(QStringLiteral("NUM_CONS_PFC = 1 AND NUM_FRAIS_PFC = 923002 AND DEFAULT_PFC = 45.5")), 1);
}

// User 3 has its own value of 99 on each type and user 4 lacks one type. Applying must wipe out
// the first and restore the second, so the counts are compared with the total number of users,
// user 1 included.
TEST_F(ReferenceDetailsTest, ApplyingAllCoefficientsReplacesEveryUsersOwn)
{
    database.exec(QStringLiteral("UPDATE REF_PLAN_FRAIS_CONS SET DEFAULT_PFC = 99 WHERE NUM_CONS_PFC = 3"));
    database.exec(QStringLiteral("DELETE FROM REF_PLAN_FRAIS_CONS WHERE NUM_CONS_PFC = 4 AND NUM_FRAIS_PFC = 923000"));
    auto window = shownWindow();
    openPlanning(*window);
    setReferenceCoefficient(*window, 923001, 17.5);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btAllCoefAll->click();
    // The question and the closing message; stopping here on fewer keeps first() from reading an
    // empty list.
    ASSERT_GE(environment.messages.shown.size(), 2);
    EXPECT_EQ(environment.messages.shown.first().text,
              QStringLiteral("Souhaitez vous appliquer comme valeur par défaut ces \r\ncoefficients à tous les Agents "
                             "?\r\n\r\nAttention, les coefficients personnalisés des agents seront réinitialisés"));
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Mise à jour effectuée !"));
    const int users = database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONSEILLER"));
    EXPECT_EQ(coefficients(QStringLiteral("DEFAULT_PFC = 99")), 0);
    EXPECT_EQ(coefficients(QStringLiteral("NUM_FRAIS_PFC = 923001 AND DEFAULT_PFC = 17.5")), users);
    EXPECT_EQ(coefficients(QStringLiteral("NUM_FRAIS_PFC = 923000")), users) << "a missing one is given back";
    EXPECT_TRUE(window->QFrais->active()) << "the window is opened again";
}

// The type applied is that of the current row in QFrais, left on 923001 by
// setReferenceCoefficient. User 3 therefore gets 18.25 for Repas but keeps 99 for 923000.
TEST_F(ReferenceDetailsTest, ApplyingTheSelectedCoefficientReplacesOnlyThatType)
{
    database.exec(QStringLiteral("UPDATE REF_PLAN_FRAIS_CONS SET DEFAULT_PFC = 99 WHERE NUM_CONS_PFC = 3"));
    auto window = shownWindow();
    openPlanning(*window);
    setReferenceCoefficient(*window, 923001, 18.25);
    environment.messages.answers = {ui::MessageAnswer::Yes};
    window->btCoefAll->click();
    EXPECT_EQ(
        environment.messages.lastText(),
        QStringLiteral("Souhaitez vous appliquer comme valeur par défaut les \r\nfrais de type \"Repas\" à tous "
                       "les agents ?\r\n\r\nAttention, les coefficients personnalisé des agents seront remplacés "));
    EXPECT_EQ(coefficients(QStringLiteral("NUM_CONS_PFC = 3 AND NUM_FRAIS_PFC = 923001 AND DEFAULT_PFC = 18.25")), 1);
    EXPECT_EQ(coefficients(QStringLiteral("NUM_CONS_PFC = 3 AND NUM_FRAIS_PFC = 923000 AND DEFAULT_PFC = 99")), 1)
        << "the other types keep the user's own coefficient";
}

TEST_F(ReferenceDetailsTest, AnsweringNoAppliesNothing)
{
    database.exec(QStringLiteral("UPDATE REF_PLAN_FRAIS_CONS SET DEFAULT_PFC = 99 WHERE NUM_CONS_PFC = 3"));
    auto window = shownWindow();
    openPlanning(*window);
    // One answer per button, since each asks its own question.
    environment.messages.answers = {ui::MessageAnswer::No, ui::MessageAnswer::No};
    window->btAllCoefAll->click();
    window->btCoefAll->click();
    EXPECT_EQ(coefficients(QStringLiteral("NUM_CONS_PFC = 3 AND DEFAULT_PFC = 99")), 3);
}

// Nothing but the user row is inserted and no window is open, so the coefficients come from the
// database itself. The check for more than zero is needed because two empty sets would also be
// equal.
TEST_F(ReferenceDetailsTest, ANewUserStartsWithTheReferenceCoefficients)
{
    frameworktest::execute(database.path,
                           QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, NICKNAME_CONS) "
                                          "VALUES (77, 'NOUVEAU', 'Agent', 'TAM_0_77')"));
    EXPECT_EQ(coefficients(QStringLiteral("NUM_CONS_PFC = 77")), coefficients(QStringLiteral("NUM_CONS_PFC = 1")));
    EXPECT_GT(coefficients(QStringLiteral("NUM_CONS_PFC = 77")), 0);
}

TEST_F(ReferenceDetailsTest, TheSaveShowsItsProgressFromZeroToThreeUnderTheWaitCursor)
{
    auto window = shownWindow();
    QList<int> steps;
    QList<bool> waiting;
    // The handler runs inside the click, as sender and receiver live in the same thread, so both
    // lists are complete when click() returns. It notes the cursor at each step because the wait
    // cursor is gone by the end.
    QObject::connect(window.get(), &TFAM011A::saveProgressed, window.get(), [&](int done, int total) {
        EXPECT_EQ(total, TFAM011A::kRebuildSteps);
        steps << done;
        // overrideCursor() is null when no override is set, so it is tested before its shape is
        // read.
        waiting << (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    });
    window->btEnregForm->click();
    // Three steps give four signals: 0 at the start, then one for each step.
    EXPECT_EQ(steps, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(waiting, (QList<bool>{true, true, true, true}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor is restored";
    EXPECT_EQ(environment.main->alterAttribCalls, 1);
}

TEST_F(ReferenceDetailsTest, EveryPageCarriesItsImage)
{
    auto window = shownWindow();
    for (int page = 0; page < window->pgRef->count(); ++page)
        EXPECT_FALSE(window->pgRef->tabIcon(page).isNull()) << page;
}

TEST_F(ReferenceDetailsTest, NumbersShowInThousandsAndReportViewsIsACheckBox)
{
    lockedAndUnlockedRows();
    auto window = shownWindow();
    window->openCategory(150);
    EXPECT_EQ(window->IBRef->fieldByName(QStringLiteral("NUM_REF_SP"))->displayText(), QStringLiteral("150 001"));
    // The column is taken by position, so its field name is checked first: a moved column then
    // fails there and not just at the check box.
    TDBGColumn* reports = window->DBGridRef->Columns()[5];
    EXPECT_EQ(reports->FieldName(), QStringLiteral("VUE_REF_SP"));
    EXPECT_TRUE(reports->Checkbox()->Active());
}

// The locked row comes first in the category, so openCategory leaves it current. The post goes
// into the query's pending updates; nothing here saves it to the database.
TEST_F(ReferenceDetailsTest, LeavingTheOrderOfALockedRowPostsIt)
{
    lockedAndUnlockedRows();
    auto window = shownWindow();
    window->pgRef->setCurrentWidget(window->tsRef);
    window->openCategory(150);
    // The column is selected before the edit because leaving it is what triggers the post.
    window->DBGridRef->SetSelectedField(window->IBRef->fieldByName(QStringLiteral("ORDER_REF_SP")));
    window->IBRef->edit();
    window->IBRef->fieldByName(QStringLiteral("ORDER_REF_SP"))->setValue(7);
    window->DBGridRef->SetSelectedField(window->IBRef->fieldByName(QStringLiteral("LIBELLE_REF_SP")));
    EXPECT_FALSE(window->IBRef->isEditing()) << "posted when the column was left";
    EXPECT_TRUE(window->IBRef->updatesPending());
}

// Counterpart of the test above: last() moves to 150002, the unlocked row, where a change of
// column must not post.
TEST_F(ReferenceDetailsTest, LeavingAColumnOfAnUnlockedRowLeavesItInEdit)
{
    lockedAndUnlockedRows();
    auto window = shownWindow();
    window->openCategory(150);
    window->IBRef->last();
    window->DBGridRef->SetSelectedField(window->IBRef->fieldByName(QStringLiteral("ORDER_REF_SP")));
    window->IBRef->edit();
    window->DBGridRef->SetSelectedField(window->IBRef->fieldByName(QStringLiteral("LIBELLE_REF_SP")));
    EXPECT_TRUE(window->IBRef->isEditing());
}

TEST_F(ReferenceDetailsTest, ALockedRowShowsThePadlockAndAnUnlockedOneABlankCell)
{
    lockedAndUnlockedRows();
    auto window = shownWindow();
    window->resize(900, 600);
    window->pgRef->setCurrentWidget(window->tsRef);
    window->openCategory(150);
    window->DBGridRef->show();
    const QImage picture = window->DBGridRef->grab().toImage();
    const int lockColumn = window->DBGridRef->DataToRawColumn(0);
    // Grid row 0 holds the titles, so rows 1 and 2 are 150001, locked, and 150002, unlocked.
    const QRect locked = window->DBGridRef->cellRect(lockColumn, 1);
    const QRect unlocked = window->DBGridRef->cellRect(lockColumn, 2);
    ASSERT_FALSE(locked.isEmpty());
    const QImage lockedCell = picture.copy(locked);
    const QImage unlockedCell = picture.copy(unlocked);
    EXPECT_NE(lockedCell, unlockedCell);
    const QColor blank = unlockedCell.pixelColor(unlockedCell.width() / 2, unlockedCell.height() / 2);
    // Follows the middle line of the unlocked cell, leaving out the pixels at its edges; any part
    // of a padlock crossing it would change the colour.
    for (int x = 1; x < unlockedCell.width() - 2; ++x)
        EXPECT_EQ(unlockedCell.pixelColor(x, unlockedCell.height() / 2), blank) << x;
}

TEST_F(ReferenceDetailsTest, AKeyReleasedInTheTreeChoosesTheCategoryItLandsOn)
{
    lockedAndUnlockedRows();
    // The category is written before the window is made, so that the tree can list it. The doubled
    // apostrophe is SQL quoting for the single one searched for below.
    frameworktest::execute(database.path,
                           QStringLiteral("UPDATE OR INSERT INTO REF_CATEGORIE_SP (NUM_CAT, MASTER_CAT, LIBELLE_CAT, "
                                          "OBS_CAT, ICON_CAT) VALUES (150, 0, 'Catégorie d''essai', NULL, 2) "
                                          "MATCHING (NUM_CAT)"));
    auto window = shownWindow();
    window->pgRef->setCurrentWidget(window->tsRef);
    const QList<QTreeWidgetItem*> found =
        window->TreeRef->findItems(QStringLiteral("Catégorie d'essai"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    // Selecting the item stands for the move the key press would make; the release sent next is
    // the event that must leave the category open.
    window->TreeRef->setCurrentItem(found.first());
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(window->TreeRef, &release);
    ASSERT_TRUE(window->IBRef->active());
    EXPECT_EQ(window->IBRef->recordCount(), 2);
    EXPECT_TRUE(window->DBGridRef->isVisible());
}

} // namespace
