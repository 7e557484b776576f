// Rights, module switches, follow-up menus, user pick-lists and record locks.

#include "framework_test_support.h"

#include "core/framework/UGlobalData.h"
#include "core/framework/UMainData.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using frameworktest::execute;

namespace {

// Gives each test a fresh demonstration database, so changes to rights or modules do not reach the
// next test. The data object receives a bare pointer to the functions object; it is declared after
// it and is therefore destroyed before it.
class RightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = frameworktest::freshDemoDatabase();
        functions = frameworktest::connectedFunctions(path);
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use the
        // pointers unchecked.
        ASSERT_TRUE(functions);
        data = std::make_unique<TGlobalData>(functions.get());
    }

    // Changes the three flags of one group's right. It is an update, so a group and right without
    // a row stay without one and no error is raised. The bound values follow the order of the
    // question marks, with the group and right last.
    void setGroupRight(int group, const QString& right, int see, int modify, int remove)
    {
        execute(
            path,
            QStringLiteral("update GEN_CONS_GRP_DROITS set VOIR_GROUP_DR = ?, MODIF_GROUP_DR = ?, SUPP_GROUP_DR = ? "
                           "where NUM_GROUP_DR = ? and ID_GROUP_DR = ?"),
            {see, modify, remove, group, right});
    }

    QString path;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<TGlobalData> data;
};

TEST_F(RightsTest, UserOneHoldsEveryRightAtEveryLevel)
{
    // Levels 0 and 4 are refused to user 3 in the next test, but user 1 passes even there.
    for (int level : {0, 1, 2, 3, 4})
        EXPECT_TRUE(functions->AllowAccess(QStringLiteral("NOWHERE_AT_ALL"), level, 1)) << level;
}

TEST_F(RightsTest, LevelsAreIndependentAndOutOfRangeLevelsRefused)
{
    // User 3 is in group 3 only.
    struct Case {
        int see, modify, remove;
    };
    // Level 1 reads the first flag, level 2 the second and level 3 the third, and none implies
    // another. With {1, 0, 1}, levels 1 and 3 are granted while level 2 between them is refused.
    for (const Case c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{1, 0, 1}, Case{0, 0, 0}}) {
        setGroupRight(3, QStringLiteral("FIC_BCN"), c.see, c.modify, c.remove);
        EXPECT_EQ(functions->AllowAccess(QStringLiteral("FIC_BCN"), 1, 3), c.see == 1);
        EXPECT_EQ(functions->AllowAccess(QStringLiteral("FIC_BCN"), 2, 3), c.modify == 1);
        EXPECT_EQ(functions->AllowAccess(QStringLiteral("FIC_BCN"), 3, 3), c.remove == 1);
        EXPECT_FALSE(functions->AllowAccess(QStringLiteral("FIC_BCN"), 0, 3));
        EXPECT_FALSE(functions->AllowAccess(QStringLiteral("FIC_BCN"), 4, 3));
    }
    // The quotes must stay part of the name being looked up. No right has that name, so the answer
    // is a refusal.
    EXPECT_FALSE(functions->AllowAccess(QStringLiteral("FIC_BCN' or ''='"), 1, 3));
}

TEST_F(RightsTest, ARevokedRightIsRefusedAtTheNextCheck)
{
    // The data object's check takes no user argument and works for the session's user. That
    // session is shared by the whole process, so the test clears it at the end.
    Session::current().userNumber = 3;
    EXPECT_TRUE(data->AllowAccess(QStringLiteral("FIC_INDIV"), 2));
    setGroupRight(3, QStringLiteral("FIC_INDIV"), 1, 0, 0);
    // The same object granted this a moment ago, so a remembered answer would fail here. Level 1
    // is still granted below, as the update left that flag set.
    EXPECT_FALSE(data->AllowAccess(QStringLiteral("FIC_INDIV"), 2));
    EXPECT_TRUE(data->AllowAccess(QStringLiteral("FIC_INDIV"), 1));
    Session::current().clearUser();
}

TEST_F(RightsTest, ModulesAreReadAfreshAndUnknownOnesAreOff)
{
    EXPECT_TRUE(data->AllowModule(QStringLiteral("ID_VENTE")));
    execute(path, QStringLiteral("update APP_MODULE set ACTIVE_MOD = 0 where ID_MOD = 'ID_VENTE'"));
    EXPECT_FALSE(data->AllowModule(QStringLiteral("ID_VENTE")));
    // A null flag counts as off, as does a module without a row.
    execute(path, QStringLiteral("update APP_MODULE set ACTIVE_MOD = null where ID_MOD = 'ID_AGENDA'"));
    EXPECT_FALSE(data->AllowModule(QStringLiteral("ID_AGENDA")));
    EXPECT_FALSE(data->AllowModule(QStringLiteral("ID_NONE")));
    EXPECT_FALSE(data->AllowModule(QStringLiteral("ID_VENTE' or '1'='1")));
}

TEST_F(RightsTest, FollowUpMenuListsVisibleTypesOfferedInLists)
{
    // The test's own types take the place of the demonstration's.
    execute(path, QStringLiteral("delete from REF_SP where NUM_CAT_REF_SP = 900"));
    // The three types differ in order and visibility: 900001 has order 2, 900002 has order 1, and
    // 900003 has order 0 but is hidden. Ignoring the visibility flag would put 900003 first in the
    // menu.
    execute(path,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP, VUE_REF_SP) "
                           "values (900001, 900, 'Installation', 2, 1)"));
    execute(path,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP, VUE_REF_SP) "
                           "values (900002, 900, 'Bâtiment', 1, 1)"));
    execute(path,
            QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP, VUE_REF_SP) "
                           "values (900003, 900, 'Caché', 0, 0)"));
    execute(path, QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, CODE_REG_SUIV) values (900001, 'R1')"));
    // The hidden type gets the right too, so its absence from the menu can come only from its
    // visibility flag. The helper only updates, so this relies on the SUIV_ rows being there
    // already.
    for (int type : {900001, 900002, 900003})
        setGroupRight(3, QStringLiteral("SUIV_%1").arg(type), 1, 0, 0);
    setGroupRight(3, QStringLiteral("SUIV_900001"), 1, 0, 0);

    QMenu menu;
    QList<qint64> clicked;
    functions->LoadMenuSuivi(
        3, &menu, [&clicked](QAction* item) { clicked << item->data().toLongLong(); }, QStringLiteral("Suivi "),
        QStringLiteral("SuivP_"), 41, true);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 2);
    // 900002 comes first because of its order 1. Its caption is the given prefix plus the label,
    // and its object name is the other prefix plus the type number.
    EXPECT_EQ(items[0]->text(), QStringLiteral("Suivi Bâtiment"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("SuivP_900002"));
    EXPECT_EQ(items[1]->objectName(), QStringLiteral("SuivP_900001"));
    EXPECT_EQ(items[1]->property("imageIndex").toInt(), 41);
    // Triggering the entry shows that the callback receives the action itself, whose data carries
    // the type number.
    items[1]->trigger();
    EXPECT_EQ(clicked, QList<qint64>{900001});

    // A user without the rights sees nothing; user 1 sees the types with a SUIV_ row.
    QMenu none;
    functions->LoadMenuSuivi(4, &none, {}, QString(), QStringLiteral("X_"), 1, false);
    EXPECT_TRUE(none.actions().isEmpty());
    QMenu supervisor;
    functions->LoadMenuSuivi(1, &supervisor, {}, QString(), QStringLiteral("X_"), 1, false);
    EXPECT_EQ(supervisor.actions().size(), 2);
    // With an empty callback and false as the last argument, the entry is listed but disabled.
    EXPECT_FALSE(supervisor.actions().first()->isEnabled());

    TMainData mainData(functions.get());
    Session::current().userNumber = 3;
    mainData.openQSuiv();
    // For the same user the menu held two entries, while this query returns three rows.
    EXPECT_EQ(mainData.QSuiv->recordCount(), 3);
    Session::current().clearUser();
}

// Returns the numbers in the order the query delivers them, so the comparisons below check the
// sorting as well. Closing the query lets the caller give it new SQL for the next case.
QList<int> userNumbers(db::Query& query)
{
    QList<int> numbers;
    query.open();
    for (query.first(); !query.eof(); query.next())
        numbers << query.fieldByName(QStringLiteral("NUM_CONS"))->value().toInt();
    query.close();
    return numbers;
}

TEST_F(RightsTest, PickListsOfferHoldersOfTheRightPlusTheChosenUsers)
{
    db::Query query(functions->DBBrelac, functions->DefaultTransac);
    // User 5 no longer appears in the lists by default, so finding 5 in a result shows that the
    // chosen user was added.
    execute(path, QStringLiteral("update GEN_CONSEILLER set VISU_LOGGIN_CONS = 0 where NUM_CONS = 5"));
    TMainData::GetSQLCons(&query, QString(), 5);
    EXPECT_EQ(userNumbers(query),
              (QList<int>{4, 3, 2, 5, 1})); // by surname: GUILLOU, LE BRETON, MARTIN, PRIGENT, SUPERVISEUR
    // Group 3 (users 2 and 3) and the supervisor group (user 1) hold FIC_BCN.
    TMainData::GetSQLCons(&query, QStringLiteral("FIC_BCN"), 4);
    EXPECT_EQ(userNumbers(query), (QList<int>{4, 3, 2, 1}));
    // User 1 both holds the right and is in the list, but appears once. User 4 is no longer chosen
    // and drops out.
    TMainData::GetSQLCons(&query, QStringLiteral("FIC_BCN"), QStringLiteral("(5, 1)"));
    EXPECT_EQ(userNumbers(query), (QList<int>{3, 2, 5, 1}));
    // An empty list is accepted and adds nobody, so the hidden user 5 is missing again.
    TMainData::GetSQLCons(&query, QString(), QStringLiteral("()"));
    EXPECT_EQ(userNumbers(query), (QList<int>{4, 3, 2, 1}));
    // Text that is not a plain list of numbers is refused while the SQL is being built, before the
    // query is opened.
    EXPECT_THROW(TMainData::GetSQLCons(&query, QString(), QStringLiteral("(1) or 1=1")), db::DatabaseError);
}

// Opens two connections to one database, which stand for two users at separate workstations. A
// single connection could not show one user being kept out by another.
class LocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = frameworktest::freshDemoDatabase();
        first = frameworktest::connectedFunctions(path);
        second = frameworktest::connectedFunctions(path);
        ASSERT_TRUE(first && second);
    }
    QString path;
    std::unique_ptr<TGlobalFunction> first;
    std::unique_ptr<TGlobalFunction> second;
};

TEST_F(LocksTest, SecondUserGetsTheHolderUntilItIsReleased)
{
    // Attachment A (user 2, Claire MARTIN) takes the card; B (user 3) is told who holds it.
    EXPECT_EQ(first->Lock(QStringLiteral("AM009CN42"), 2, QString()), QString());
    EXPECT_EQ(second->Lock(QStringLiteral("AM009CN42"), 3, QString()), QStringLiteral("Claire MARTIN"));
    // Another identifier is free.
    EXPECT_EQ(second->Lock(QStringLiteral("AM009CN43"), 3, QString()), QString());
    // Releasing what one does not hold changes nothing.
    second->UnLock(QStringLiteral("AM009CN42"), 3, QString());
    EXPECT_EQ(second->Lock(QStringLiteral("AM009CN42"), 3, QString()), QStringLiteral("Claire MARTIN"));
    first->UnLock(QStringLiteral("AM009CN42"), 2, QString());
    EXPECT_EQ(second->Lock(QStringLiteral("AM009CN42"), 3, QString()), QString());
    // The roles are now reversed: the former holder is told the new holder's name, so the release
    // really passed the lock on.
    EXPECT_EQ(first->Lock(QStringLiteral("AM009CN42"), 2, QString()), QStringLiteral("Yann LE BRETON"));
}

TEST_F(LocksTest, ReleasingOnALostConnectionLetsTheWindowCloseAndTheLockIsTakenOver)
{
    // A lost connection closes every record window, each releasing its lock
    // on a connection that is gone: the close must go on without an error box
    // per window, and the lock left behind dies with its attachment.
    EXPECT_EQ(first->Lock(QStringLiteral("AM009CN42"), 2, QString()), QString());
    first->DBBrelac->disconnect();
    EXPECT_NO_THROW(first->UnLock(QStringLiteral("AM009CN42"), 2, QString()));
    // The release could not reach the database, yet the lock is free, because it ended together
    // with the connection that took it.
    EXPECT_EQ(second->Lock(QStringLiteral("AM009CN42"), 3, QString()), QString());
}

TEST_F(LocksTest, HolderWithoutFirstNameGivesALeadingBlank)
{
    // The holder's name is built as first name, blank, surname. An empty first name therefore
    // leaves " GUILLOU", and the blank is part of the expected answer.
    execute(path, QStringLiteral("update GEN_CONSEILLER set PNOM_CONS = '' where NUM_CONS = 4"));
    EXPECT_EQ(first->Lock(QStringLiteral("FAM022A"), 4, QString()), QString());
    EXPECT_EQ(second->Lock(QStringLiteral("FAM022A"), 5, QString()), QStringLiteral(" GUILLOU"));
}

} // namespace
