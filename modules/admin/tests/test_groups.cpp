// The groups list and the group record: members moved between the two grids,
// permissions toggled column by column or copied from another group, the
// supervisor group left as it is.

#include "modules/admin/UAM012E.h"
#include "modules/admin/UAM012F.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UGlobalFunction.h"
#include "grid/BMDBGrid.h"
#include "grid/RecordmarkList.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/message_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// Each test starts from groups 1 to 4 and four users, two of them added here. User 3 is the sole
// member of group 3, so tests on that group begin with one member and three available users (1, 2
// and 4).
class GroupsTest : public ::testing::Test {
protected:
    GroupsTest()
    {
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM012E>(QStringLiteral("TFAM012E"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM012F>(QStringLiteral("TFAM012F"));
        environment.main->setLockDatabase(database.connection.get(), 1);
        database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, FONCTION_CONS) VALUES "
                                     "(3, 'LE BRETON', 'Yann', 'Conseiller')"));
        database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, FONCTION_CONS) VALUES "
                                     "(4, 'GUILLOU', 'Anne', 'Assistante')"));
        // UPDATE OR INSERT renames a group the database may already have under that number instead
        // of failing on a duplicate key. The tests address groups by these fixed numbers.
        for (const auto& [number, name] : {std::pair{1, "Superviseurs"}, std::pair{2, "Conseillers"},
                                           std::pair{3, "Assistants"}, std::pair{4, "Stagiaires"}})
            frameworktest::execute(
                database.path,
                QStringLiteral("UPDATE OR INSERT INTO GEN_CONS_GROUP (NUM_GRP, LIBELLE_GRP) VALUES (?, ?) "
                               "MATCHING (NUM_GRP)"),
                {number, QString::fromUtf8(name)});
        // The numbers 1 to 4 above were given by hand, so the sequence is moved past them; a group
        // created by the form could otherwise draw a number in use.
        database.exec(QStringLiteral("ALTER SEQUENCE INC_NUM_GRP RESTART WITH 10"));
        database.exec(QStringLiteral("INSERT INTO LIA_CONS_GRP (NUM_CONS_LIA, NUM_GRP_LIA) VALUES (3, 3)"));
    }

    // Opens the record whose NUM_GRP is the given number; -1 opens a blank record for a new group.
    // The cast yields null if the factory gives back another class.
    TFAM012F* openGroup(int number)
    {
        return qobject_cast<TFAM012F*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM012F"), number, QStringLiteral("NUM_GRP"), nullptr, QStringLiteral("AM012F"),
            QStringLiteral("AM012-F:Groupe"), TFAM012E::kRecordImage, true, true, 0, QString()));
    }

    // Shows the list inside the main window and lets Qt handle pending events, so that layout is
    // settled before a test reads visibility or grabs the grid.
    TFAM012E* openList()
    {
        auto* list = qobject_cast<TFAM012E*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFAM012E"), QStringLiteral("FAM012E"),
                                                   QStringLiteral("AM012-E: Groupes"), 15, true, true, false));
        environment.main->resize(1024, 700);
        environment.main->show();
        QCoreApplication::processEvents();
        return list;
    }

    // Counts the rows of a group whose flag has the given value in the database, not in an open
    // form. NULL counts as 0, so flags(3, "MODIF_GROUP_DR", 0) includes flags that were not set.
    // The column name is pasted into the SQL as it is.
    int flags(int group, const char* column, int value) const
    {
        return database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = %1 AND "
                                              "COALESCE(%2, 0) = %3")
                                   .arg(group)
                                   .arg(QLatin1String(column))
                                   .arg(value));
    }

    int rights() const { return database.scalar(QStringLiteral("SELECT COUNT(*) FROM REF_DROITS")); }

    // Reads the field row by row in the query's own order. The cursor is left at the end, so a
    // test that needs a current row must locate it again afterwards.
    QList<int> shownValues(db::Query& rights, const QString& field)
    {
        QList<int> values;
        for (rights.first(); !rights.eof(); rights.next())
            values << rights.fieldByName(field)->asInteger();
        return values;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

// Toggling takes the opposite of the first row's value and writes it to every row. The first right
// is set to 1, so the first toggle gives 0 everywhere, and the second, starting from 0, gives 1
// everywhere.
TEST_F(GroupsTest, ClickingATitleSwitchesTheWholeColumnFromItsFirstRow)
{
    database.exec(QStringLiteral("UPDATE GEN_CONS_GRP_DROITS SET VOIR_GROUP_DR = 1 WHERE NUM_GROUP_DR = 3 AND "
                                 "ID_GROUP_DR IN (SELECT FIRST 1 ID_DR FROM REF_DROITS ORDER BY ID_DR)"));
    TFAM012F* group = openGroup(3);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->QDroits->recordCount(), rights());
    group->toggleColumn(QStringLiteral("VOIR_GROUP_DR"));
    EXPECT_EQ(shownValues(*group->QDroits, QStringLiteral("VOIR_GROUP_DR")), QList<int>(rights(), 0))
        << "the first row showed 1";
    group->toggleColumn(QStringLiteral("VOIR_GROUP_DR"));
    EXPECT_EQ(shownValues(*group->QDroits, QStringLiteral("VOIR_GROUP_DR")), QList<int>(rights(), 1));
    group->toggleColumn(QStringLiteral("LIBELLE_DR"));
    group->btOkClick();
    EXPECT_EQ(flags(3, "VOIR_GROUP_DR", 1), rights());
    EXPECT_EQ(flags(3, "MODIF_GROUP_DR", 0), rights()) << "only the clicked column";
}

// The permissions are one row per right of the application: the grid says
// nothing of adding or deleting rows, which it refuses.
TEST_F(GroupsTest, ThePermissionsGridOffersNoRowsToAddOrDelete)
{
    TFAM012F* group = openGroup(3);
    ASSERT_NE(group, nullptr);
    group->show();
    group->pgGroup->setCurrentWidget(group->tsPermissions);
    QCoreApplication::processEvents();
    EXPECT_EQ(group->GridDroits->findChild<QLabel*>(QStringLiteral("gridHint")), nullptr);
    // The page, beside the test program for a reviewer to look at.
    EXPECT_TRUE(group->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("group-permissions.png"))));
}

// Group 4 has all three flags set for each right it holds but has lost its ADMIN row, so the copy
// reaches rights() - 1 rows of group 3. ADMIN in group 3 must keep its own flags.
TEST_F(GroupsTest, DuplicatingCopiesOnlyTheRightsBothGroupsHave)
{
    database.exec(
        QStringLiteral("UPDATE GEN_CONS_GRP_DROITS SET VOIR_GROUP_DR = 1, MODIF_GROUP_DR = 1, SUPP_GROUP_DR = "
                       "1 WHERE NUM_GROUP_DR = 4"));
    database.exec(QStringLiteral("DELETE FROM GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = 4 AND ID_GROUP_DR = 'ADMIN'"));
    database.exec(QStringLiteral("UPDATE GEN_CONS_GRP_DROITS SET MODIF_GROUP_DR = 1 WHERE NUM_GROUP_DR = 3 AND "
                                 "ID_GROUP_DR = 'ADMIN'"));
    TFAM012F* group = openGroup(3);
    // The answer is the number of the group to copy from; it has to be queued before the click,
    // which asks for it at once.
    environment.messages.inputAnswers = {QStringLiteral("4")};
    group->btDupliquerClick();
    EXPECT_EQ(environment.messages.prompts.value(0), TFAM012F::DuplicatePrompt);
    group->btOkClick();
    EXPECT_EQ(flags(3, "SUPP_GROUP_DR", 1), rights() - 1);
    // Packs the three flags into one number, a digit each: VOIR 0, MODIF 1 and SUPP 0 give 0 * 100
    // + 1 * 10 + 0 = 10.
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT VOIR_GROUP_DR * 100 + MODIF_GROUP_DR * 10 + SUPP_GROUP_DR FROM "
                                             "GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = 3 AND ID_GROUP_DR = 'ADMIN'")),
              10)
        << "a right the reference lacks stays as it was";
}

// A text that is not a number reaches the caller as std::invalid_argument, while an empty answer
// ends the command without an exception.
TEST_F(GroupsTest, ADuplicationAnswerThatIsNoNumberIsRefused)
{
    TFAM012F* group = openGroup(3);
    environment.messages.inputAnswers = {QStringLiteral("trois")};
    EXPECT_THROW(group->btDupliquerClick(), std::invalid_argument);
    environment.messages.inputAnswers = {QString()};
    EXPECT_NO_THROW(group->btDupliquerClick()) << "an empty answer stops";
}

// Tries three ways of changing group 1: a column toggle, a copy from group 3 and a direct edit of
// the query. After Ok its flags must still all be 1 in the database.
TEST_F(GroupsTest, TheSupervisorGroupKeepsItsPermissionsAndSaysSo)
{
    TFAM012F* group = openGroup(1);
    group->resize(800, 500);
    group->show();
    group->pgGroup->setCurrentWidget(group->tsPermissions);
    EXPECT_TRUE(group->lbSupervisor->isVisible());
    EXPECT_EQ(group->lbSupervisor->text(), TFAM012F::SupervisorText);
    group->toggleColumn(QStringLiteral("VOIR_GROUP_DR"));
    environment.messages.inputAnswers = {QStringLiteral("3")};
    group->btDupliquerClick();
    EXPECT_TRUE(group->GridDroits->ReadOnly());
    EXPECT_ANY_THROW(group->QDroits->edit());
    group->btOkClick();
    EXPECT_EQ(flags(1, "VOIR_GROUP_DR", 1), rights());
    EXPECT_EQ(flags(1, "SUPP_GROUP_DR", 1), rights());

    // The same page is opened for an ordinary group, because a label on a page that is not current
    // would be invisible whatever the group.
    TFAM012F* other = openGroup(3);
    other->show();
    other->pgGroup->setCurrentWidget(other->tsPermissions);
    EXPECT_FALSE(other->lbSupervisor->isVisible());
}

// The extra permission row names a right that REF_DROITS does not have. It must be left out of the
// grid, which stays at one row per known right.
TEST_F(GroupsTest, ARightWithoutDescriptionIsNotListed)
{
    database.exec(QStringLiteral("INSERT INTO GEN_CONS_GRP_DROITS (NUM_GROUP_DR, ID_GROUP_DR) VALUES (3, 'ORPHELIN')"));
    TFAM012F* group = openGroup(3);
    EXPECT_FALSE(group->QDroits->locate(QStringLiteral("ID_GROUP_DR"), QStringLiteral("ORPHELIN")));
    EXPECT_EQ(group->QDroits->recordCount(), rights());
}

// Changing page is what saves the new group: no Ok is clicked, yet the row is in the database. The
// name has to be set before that change, and the permission rows must then exist although nothing
// here inserts them.
TEST_F(GroupsTest, ANewGroupIsSavedOnLeavingItsFirstPageWithOneRowPerRight)
{
    TFAM012F* group = openGroup(-1);
    ASSERT_NE(group, nullptr);
    group->show();
    group->QDetail->fieldByName(QStringLiteral("LIBELLE_GRP"))->setValue(QStringLiteral("Nouveaux"));
    group->pgGroup->setCurrentWidget(group->tsPermissions);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_GROUP WHERE LIBELLE_GRP = 'Nouveaux'")), 1);
    EXPECT_EQ(group->QDroits->recordCount(), rights());
    EXPECT_EQ(group->QDispo->recordCount(), 4) << "every user is available";
}

// Each drop handler accepts the opposite grid as its source and returns false for its own. With no
// rows marked, a drop moves the current one, so the user is located first. Counts go from 3
// available and 1 member to 2 and 2, then back.
TEST_F(GroupsTest, ADroppedMemberLeavesTheAvailableListAndComesBackWhenDroppedBack)
{
    TFAM012F* group = openGroup(3);
    ASSERT_EQ(group->QDispo->recordCount(), 3);
    ASSERT_TRUE(group->QDispo->locate(QStringLiteral("NUM_CONS"), 4));
    EXPECT_FALSE(group->GridAffectDragDrop(group->GridAffect)) << "only from the available grid";
    EXPECT_TRUE(group->GridAffectDragDrop(group->GridDispo));
    EXPECT_EQ(group->QAffect->recordCount(), 2);
    EXPECT_FALSE(group->QDispo->locate(QStringLiteral("NUM_CONS"), 4));
    EXPECT_EQ(group->QDispo->recordCount(), 2);

    ASSERT_TRUE(group->QAffect->locate(QStringLiteral("NUM_CONS_LIA"), 4));
    EXPECT_FALSE(group->GridDispoDragDrop(group->GridDispo)) << "only from the members grid";
    EXPECT_TRUE(group->GridDispoDragDrop(group->GridAffect));
    EXPECT_EQ(group->QAffect->recordCount(), 1);
    EXPECT_TRUE(group->QDispo->locate(QStringLiteral("NUM_CONS"), 4));
    ASSERT_TRUE(group->QAffect->locate(QStringLiteral("NUM_CONS_LIA"), 3)) << "exactly the current member went";
    group->btOkClick();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM LIA_CONS_GRP WHERE NUM_GRP_LIA = 3")), 1);
}

TEST_F(GroupsTest, DroppingSeveralSelectedUsersAddsThemAll)
{
    TFAM012F* group = openGroup(3);
    TRecordmarkList& selected = group->GridDispo->SelectedRows();
    // The selection marks whichever record is current, so each user is located before being
    // marked.
    for (int user : {2, 4}) {
        ASSERT_TRUE(group->QDispo->locate(QStringLiteral("NUM_CONS"), user));
        selected.SetCurrentRowSelected(true);
    }
    EXPECT_TRUE(group->GridAffectDragDrop(group->GridDispo));
    EXPECT_EQ(group->QAffect->recordCount(), 3);
    EXPECT_EQ(group->QDispo->recordCount(), 1);
}

// Each button acts on the current row of its list, which is why each click follows a locate. User
// 2 comes in and user 3 goes out, so the last query finds user 2.
TEST_F(GroupsTest, TheButtonsAddTheAvailableUserAndRemoveTheMember)
{
    TFAM012F* group = openGroup(3);
    ASSERT_TRUE(group->QDispo->locate(QStringLiteral("NUM_CONS"), 2));
    group->btAjouter->click();
    ASSERT_TRUE(group->QAffect->locate(QStringLiteral("NUM_CONS_LIA"), 2));
    EXPECT_EQ(group->QAffect->fieldByName(QStringLiteral("MEMBRE"))->asString(), QStringLiteral("DUPONT Anne"));
    ASSERT_TRUE(group->QAffect->locate(QStringLiteral("NUM_CONS_LIA"), 3));
    group->btRetirer->click();
    group->btOkClick();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT NUM_CONS_LIA FROM LIA_CONS_GRP WHERE NUM_GRP_LIA = 3")), 2);
}

TEST_F(GroupsTest, DeletingAGroupTakesItsMembersRightsAway)
{
    database.exec(QStringLiteral("UPDATE GEN_CONS_GRP_DROITS SET VOIR_GROUP_DR = 1 WHERE NUM_GROUP_DR = 3"));
    auto functions = frameworktest::connectedFunctions(database.path);
    // Access must be granted beforehand, otherwise the refusal after the deletion would prove
    // nothing.
    ASSERT_TRUE(functions->AllowAccess(QStringLiteral("FIC_BCN"), 1, 3));
    TFAM012E* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_GRP"), 3));
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM012E::DeleteQuestion);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM LIA_CONS_GRP WHERE NUM_GRP_LIA = 3")), 0);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = 3")), 0);
    EXPECT_FALSE(functions->AllowAccess(QStringLiteral("FIC_BCN"), 1, 3));
    EXPECT_FALSE(list->QData->locate(QStringLiteral("NUM_GRP"), 3)) << "the list is refreshed";
    environment.main->hide();
}

TEST_F(GroupsTest, TheSupervisorGroupIsNeverDeleted)
{
    const int members = database.scalar(QStringLiteral("SELECT COUNT(*) FROM LIA_CONS_GRP WHERE NUM_GRP_LIA = 1"));
    const int rights =
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = 1"));
    TFAM012E* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_GRP"), 1));
    // A Yes is ready, so a deletion would go ahead if the list asked for confirmation; the last
    // message must be the refusal instead.
    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM012E::SupervisorGroupKeptText);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_GROUP WHERE NUM_GRP = 1")), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM LIA_CONS_GRP WHERE NUM_GRP_LIA = 1")), members);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM GEN_CONS_GRP_DROITS WHERE NUM_GROUP_DR = 1")),
              rights);
    environment.main->hide();
}

TEST_F(GroupsTest, TheListMarksGroupsOneAndTwoOnly)
{
    TFAM012E* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->cbActiviteAction->isVisible());
    TBMDBGrid* grid = list->gridData;
    // The grid is drawn once, before markCell moves the current row, so all three cells come from
    // the same picture.
    const QImage picture = grid->grab().toImage();
    auto markCell = [&](int group) {
        EXPECT_TRUE(list->QData->locate(QStringLiteral("NUM_GRP"), group));
        // recNo starts at 1 and grid row 0 holds the titles, so the record number serves as the
        // row: the first group is in row 1.
        const int row = list->QData->recNo(); // rows are drawn in the order of the list
        return picture.copy(grid->cellRect(grid->DataToRawColumn(1), row));
    };
    const QImage supervisors = markCell(1);
    const QImage advisers = markCell(2);
    const QImage assistants = markCell(3);
    ASSERT_FALSE(assistants.isNull());
    EXPECT_NE(supervisors, assistants);
    EXPECT_NE(advisers, assistants);
    // The unmarked cell is compared with itself: its centre and a point 4 pixels from the top must
    // share one colour, which a mark drawn in the centre would break.
    const QColor blank = assistants.pixelColor(assistants.width() / 2, assistants.height() / 2);
    EXPECT_EQ(assistants.pixelColor(assistants.width() / 2, 4), blank);
    environment.main->hide();
}

// Saves under the same file name as ThePermissionsGridOffersNoRowsToAddOrDelete, so the picture
// kept is that of whichever ran last.
TEST_F(GroupsTest, PictureOfAGroupsPermissions)
{
    TFAM012F* group = openGroup(3);
    group->resize(900, 560);
    group->show();
    group->pgGroup->setCurrentWidget(group->tsPermissions);
    EXPECT_TRUE(group->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("group-permissions.png"))));
}

} // namespace
