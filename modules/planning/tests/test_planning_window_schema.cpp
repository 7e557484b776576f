// The planning window's database side on the shipped schema: the lock-date
// rule, who may change whose planning, the copy of an element, the allocated
// time, the element view's derived columns, the advisers a user may see, the
// pending invitations, the deletion of an element's links and the
// reattribution of its person.

#include "core/framework/UCurrentUser.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// GoogleTest finds this overload through QString's own namespace and uses it to print both sides
// of a failed comparison as quoted text instead of its generic fallback.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture object for each test, so SetUp hands every test its own database
// copy and rows or flags written by one test cannot change another's result. Advisers 2, 3 and 4
// are there from the start; the cases below rely on these numbers.
class PlanningWindowSchemaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy starts without demo data because some tests count whole tables: after one
        // insert and one paste, GEN_PLANNING must hold exactly 2 rows.
        path = EmbeddedTestDatabase::freshCopy(DemoData::Without);
        database = EmbeddedTestDatabase::connect(path);
        // The number goes into the name, so the element view must show adviser 2 as "NOM2 Prénom"
        // and adviser 3 as "NOM3 Prénom".
        for (int adviser : {2, 3, 4})
            run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS, VISU_PLAN_CONS) "
                               "values (?, ?, 'Prénom', 1)"),
                {adviser, QStringLiteral("NOM%1").arg(adviser)});
    }

    // Tests that check several columns concatenate them in SQL so that one value carries them all.
    // A null operand makes the whole concatenation null, so columns that may be null need a
    // coalesce.
    QVariant value(const QString& sql, const QVariantList& params = {}) { return firstValue(*database, sql, params); }
    void run(const QString& sql, const QVariantList& params = {}) { execute(*database, sql, params); }

    // The default action 920001 is the one the element view names "Rendez-vous". Start and end are
    // passed as text and converted by the database.
    void addElement(int number, int adviser, const QString& start, const QString& end, int action = 920001)
    {
        run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                           "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN) values (?, ?, ?, ?, ?, 'Visite')"),
            {number, adviser, start, end, action});
    }

    // Reads the procedure as a table: 1 means the date may be changed, 0 that it is locked. A null
    // answer would also convert to 0 and so read as locked.
    int allowed(int adviser, const QString& date)
    {
        return value(QStringLiteral("select IS_ALLOWED from P_GET_ALLOW_MOD_PLAN(?, ?)"), {adviser, date}).toInt();
    }

    QString path;
    std::unique_ptr<db::Database> database;
};

} // namespace

// The lock day itself is locked, and the adviser's own date replaces the organisation's instead of
// adding to it, even when it is earlier. With 14 March for the organisation and 10 March for
// adviser 2, the 12th is open to adviser 2 and locked to adviser 3.
TEST_F(PlanningWindowSchemaTest, TheLockDateIsTheAdvisersOwnElseTheOrganisations)
{
    struct Case {
        const char* what;
        // Null leaves the parameter row out, while an empty string stores a row with an empty
        // value; both have to leave the date open.
        const char* organisation; // PLAN_DATE_LOCK, dd.mm.yyyy; null: no parameter
        // Written as year-month-day, unlike the organisation's parameter; null clears the column.
        const char* own2; // DATE_PLAN_LOCK_CONS of adviser 2
        int adviser;
        const char* date;
        int expected;
    } cases[] = {
        {"no lock at all", nullptr, nullptr, 2, "2011-03-14", 1},
        {"an empty parameter", "", nullptr, 2, "2011-03-14", 1},
        {"the organisation's day itself", "14.03.2011", nullptr, 2, "2011-03-14", 0},
        {"the day before it", "14.03.2011", nullptr, 2, "2011-03-13", 0},
        {"the day after it", "14.03.2011", nullptr, 2, "2011-03-15", 1},
        {"his own later date, for him", "14.03.2011", "2011-03-20", 2, "2011-03-18", 0},
        {"his own later date, another adviser", "14.03.2011", "2011-03-20", 3, "2011-03-18", 1},
        {"his own earlier date, for him", "14.03.2011", "2011-03-10", 2, "2011-03-12", 1},
        {"his own earlier date, another adviser", "14.03.2011", "2011-03-10", 3, "2011-03-12", 0},
        {"a parameter that is no date locks nothing", "demain", nullptr, 2, "2011-03-14", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one database, so the parameter of the previous case has to go first, or
        // a case without a parameter would still see the old lock.
        run(QStringLiteral("delete from APP_PARAM where ID_PARAM = 'PLAN_DATE_LOCK'"));
        if (c.organisation)
            run(QStringLiteral("insert into APP_PARAM (ID_PARAM, VALUE_PARAM) values ('PLAN_DATE_LOCK', ?)"),
                {QString::fromLatin1(c.organisation)});
        // Runs in every case, writing null where the case gives no own date; otherwise the last
        // case would inherit the 10 March of the one before it.
        run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = ? where NUM_CONS = 2"),
            {c.own2 ? QVariant(QString::fromLatin1(c.own2)) : QVariant()});
        EXPECT_EQ(allowed(c.adviser, QString::fromLatin1(c.date)), c.expected);
    }
    // "Lever l'exception" clears the adviser's date: the organisation's applies again.
    run(QStringLiteral("update APP_PARAM set VALUE_PARAM = '14.03.2011' where ID_PARAM = 'PLAN_DATE_LOCK'"));
    // The parameter update just above finds a row because the last case of the table inserted
    // "demain". A table ending on a case without a parameter would leave that update nothing to
    // change.
    run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = '2011-03-20' where NUM_CONS = 2"));
    EXPECT_EQ(allowed(2, QStringLiteral("2011-03-18")), 0);
    run(QStringLiteral("update GEN_CONSEILLER set DATE_PLAN_LOCK_CONS = null where NUM_CONS = 2"));
    // Two dates are needed to tell the locks apart: the 12th is refused by the organisation's 14
    // March, and the 18th, refused a moment ago by the adviser's own 20 March, is open again.
    EXPECT_EQ(allowed(2, QStringLiteral("2011-03-12")), 0);
    EXPECT_EQ(allowed(2, QStringLiteral("2011-03-18")), 1);
}

// The authorisation works in one direction: the single link lets user 2 change adviser 3's
// planning, while user 3 still may not change adviser 2's. User 1 passes without a link.
TEST_F(PlanningWindowSchemaTest, AUserMayChangeHisOwnPlanningAnAuthorisingAdvisersAndUserOneEveryones)
{
    // The first column is the user who receives the right, the second the adviser whose planning
    // it opens.
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 3)"));
    struct Case {
        int user;
        int adviser;
        int expected;
    } cases[] = {{2, 2, 1}, {2, 3, 1}, {2, 4, 0}, {3, 2, 0}, {1, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 on %2").arg(c.user).arg(c.adviser).toStdString());
        // The procedure takes only the adviser as parameter; the user comes from what is attached
        // to the connection, so this has to precede each query.
        CurrentUser::attach(*database, c.user);
        EXPECT_EQ(value(QStringLiteral("select MRESULT from P_PLAN_ADMIT_MAJ(?)"), {c.adviser}).toInt(), c.expected);
    }
}

// The new end is the new start plus the old duration: 09:30 to 11:15 is 1 h 45, so a paste at
// 14:00 ends at 15:45. The label and OBS_PLAN are copied, while VERROU_PLAN, TPS_VALID_PLAN and
// NUM_PERIODICITE_PLAN are reset.
TEST_F(PlanningWindowSchemaTest, APasteCopiesTheElementToTheNewStartAndAdviserKeepingItsDuration)
{
    // User 3 is neither the source's adviser (2) nor the target's (4), so the final 3 in the
    // expected text can only come from the attached user.
    CurrentUser::attach(*database, 3);
    addElement(10, 2, QStringLiteral("2011-03-14 09:30:00"), QStringLiteral("2011-03-14 11:15:00"));
    // These columns get non-zero values on the source so that 0, 0 and an empty periodicity on the
    // copy prove a reset and not just a default carried over.
    run(QStringLiteral("update GEN_PLANNING set VERROU_PLAN = 1, TPS_VALID_PLAN = 1, NUM_PERIODICITE_PLAN = 7, "
                       "OBS_PLAN = 'obs' where NUM_PLAN = 10"));
    run(QStringLiteral("execute procedure P_PLAN_PAST(10, '2011-03-16 14:00:00', 4)"));
    // The copy is found as the row that is not number 10, since its own number is given by the
    // database.
    EXPECT_EQ(value(QStringLiteral("select NUM_CONS_PLAN || '|' || DATE_TIME_DEB_PLAN || '|' || DATE_TIME_FIN_PLAN "
                                   "|| '|' || LIBELLE_PLAN || '|' || OBS_PLAN || '|' || VERROU_PLAN || '|' || "
                                   "TPS_VALID_PLAN || '|' || coalesce(NUM_PERIODICITE_PLAN, '') || '|' || "
                                   "NUM_CONS_MODIF_PLAN from GEN_PLANNING where NUM_PLAN <> 10"))
                  .toString(),
              QStringLiteral("4|2011-03-16 14:00:00.0000|2011-03-16 15:45:00.0000|Visite|obs|0|0||3"));
    // An element that does not exist copies nothing.
    run(QStringLiteral("execute procedure P_PLAN_PAST(999, '2011-03-16 14:00:00', 4)"));
    // The two rows are the source and the first paste.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_PLANNING")).toInt(), 2);
}

// The first non-null allocation wins, so a follow-up action that exists without an allocation
// falls through to the programme item just like a missing one. -1 stands for no allocation at all,
// which keeps it distinct from an allocation of 0.
TEST_F(PlanningWindowSchemaTest, TheAllocatedTimeIsTheFollowUpActionsElseTheProgrammeItemsElseMinusOne)
{
    // Action 5 carries 2.5 and action 6 below carries null, which separates "row without a value"
    // from "no such row", tried with 99 and 98.
    run(QStringLiteral("insert into REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, MASTER_ACTION_TPS, LIBELLE_TPS, TYPE_TPS, "
                       "NUM_FISCAL_TPS, ALLOUE_TPS) values (5, 0, 'S', 'TAC', 926003, 2.5)"));
    run(QStringLiteral("insert into REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, MASTER_ACTION_TPS, LIBELLE_TPS, TYPE_TPS, "
                       "NUM_FISCAL_TPS, ALLOUE_TPS) values (6, 0, 'T', 'TAC', 926003, null)"));
    run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, TYPE_PRG, "
                       "NUM_FISCAL_PRG, ALLOUE_PRG) values (20, 1, 'P', 'TAC', 926003, 4)"));
    struct Case {
        // An empty QVariant binds as SQL null, meaning that the element names no follow-up action
        // or no item.
        QVariant followUp;
        QVariant item;
        double expected;
    } cases[] = {{5, 20, 2.5}, {6, 20, 4}, {{}, 20, 4}, {6, {}, -1}, {{}, {}, -1}, {99, 98, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.followUp.toString().toStdString() + "/" + c.item.toString().toStdString());
        // The first argument is the same 1.5 throughout and comes back in none of the cases, so
        // the result rests on the two numbers alone.
        EXPECT_DOUBLE_EQ(
            value(QStringLiteral("select TPS_ALLOUE from P_PLAN_TPS_ALLOUE(1.5, ?, ?)"), {c.followUp, c.item})
                .toDouble(),
            c.expected);
    }
}

// Element 10 gets one of everything the view derives and element 11 nothing, so the same query
// shows both the filled and the bare form of each column.
TEST_F(PlanningWindowSchemaTest, TheElementViewCountsLinksSumsExpensesAndNamesTheBookings)
{
    addElement(10, 2, QStringLiteral("2011-03-14 09:30:00"), QStringLiteral("2011-03-14 11:00:00"));
    addElement(11, 3, QStringLiteral("2011-03-14 09:30:00"), QStringLiteral("2011-03-14 11:00:00"));
    run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, TYPE_PRG, "
                       "NUM_FISCAL_PRG, ID_PRG) values (20, 1, 'Élevage', 'PRG', 926003, 'EL')"));
    run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, TYPE_PRG, "
                       "NUM_FISCAL_PRG, ID_PRG) values (21, 20, 'Conseil', 'ACT', 926003, 'EL-C')"));
    // The element stores only the task, 22; the view has to climb from 22 to 21 to 20 through
    // MASTER_ACTION_PRG to produce "Élevage/Conseil/Visite".
    run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, TYPE_PRG, "
                       "NUM_FISCAL_PRG, ID_PRG) values (22, 21, 'Visite', 'TAC', 926003, 'EL-C-V')"));
    run(QStringLiteral("insert into GEN_RESSOURCE (NUM_RES, LIBELLE_RES, TYPE_RES) values (1, 'Clio', 927001)"));
    run(QStringLiteral("update GEN_PLANNING set NUM_ACTION_PRG_PLAN = 22, NUM_RES_VEH_PLAN = 1, VEH_PLAN = 1 "
                       "where NUM_PLAN = 10"));
    run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (10, 3)"));
    run(QStringLiteral("insert into GEN_PLANNING_INVIT (NUM_PLAN_INVIT, NUM_CONS_INVIT) values (10, 4)"));
    run(QStringLiteral("insert into GEN_PLAN_RESSOURCE (NUM_PLAN_RES, NUM_PLAN_INDIV_RES, NUM_GEN_RES) "
                       "values (1, 10, 1)"));
    // The expense total is the sum of value times coefficient: 100 x 0.32 + 2 x 15 = 32 + 30 =
    // 62.00.
    run(QStringLiteral("insert into GEN_PLANNING_FRAIS (NUM_PLAN_FRAIS, NUM_TYPE_FRAIS, VAL_FRAIS, COEF_FRAIS) "
                       "values (10, 923001, 100, 0.32)"));
    run(QStringLiteral("insert into GEN_PLANNING_FRAIS (NUM_PLAN_FRAIS, NUM_TYPE_FRAIS, VAL_FRAIS, COEF_FRAIS) "
                       "values (10, 923002, 2, 15)"));
    // The link names a note: the note exists first.
    run(QStringLiteral("insert into GEN_PLANNING_FRAIS_NOTES (NUM_NFR, NUM_CONS_NFR) values (40, 2)"));
    run(QStringLiteral("insert into LIA_PLAN_FRAIS_NOTE (NUM_PLAN_FRAIS, NUM_NOTE_FRAIS) values (10, 40)"));
    // The casts to two decimals fix how the amount and the duration are written as text: 09:30 to
    // 11:00 must read 1.50. The coalesce calls keep the columns that are null for element 11 from
    // turning the whole line null.
    const QString columns = QStringLiteral(
        "select LIB_ACTION_PLAN || '|' || FULL_NOM_CONS_PLAN || '|' || NB_INVIT_PLAN || '|' || NB_RESSOURCE_PLAN "
        "|| '|' || cast(FRAIS_AGENT_MONTANT_PLAN as numeric(15, 2)) || '|' || coalesce(NUM_FRAIS_NOTE_PLAN, '') || '|' "
        "|| "
        "FULL_NOM_VEH_PLAN || '|' || coalesce(LIB_PRG_PLAN, '') || '/' || coalesce(LIB_ACT_PRG_PLAN, '') || '/' || "
        "coalesce(LIB_TAC_PRG_PLAN, '') || '|' || coalesce(ID_REEL_PRG_PLAN, '') || '|' || cast(TPS_PLAN as "
        "numeric(15, 2)) "
        "from V_GEN_PLANNING where NUM_PLAN = ?");
    EXPECT_EQ(value(columns, {10}).toString(),
              QStringLiteral("Rendez-vous|NOM2 Prénom|2|1|62.00|40|(Clio)|Élevage/Conseil/Visite|EL-C-V|1.50"));
    // Without links the counts and the expense total are 0 rather than null, the vehicle name
    // shrinks to its brackets, and the duration is still computed.
    EXPECT_EQ(value(columns, {11}).toString(), QStringLiteral("Rendez-vous|NOM3 Prénom|0|0|0.00||()|//||1.50"));
    // The pending invitations stand in the invited advisers' plannings; an answered one does not.
    run(QStringLiteral("update GEN_PLANNING_INVIT set ACCEPT_INVIT = 1 where NUM_CONS_INVIT = 4"));
    // The element belongs to adviser 2, but the row shows adviser 3, the invited one, at the
    // element's start. Adviser 4 has just answered and drops out.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_CONS_PLAN || '@' || DATE_TIME_DEB_PLAN) from "
                                   "V_GEN_PLANNING_DISPLAY_INVIT"))
                  .toString(),
              QStringLiteral("3@2011-03-14 09:30:00.0000"));
    // Deleting the element deletes its invitations and reservations.
    run(QStringLiteral("delete from GEN_PLANNING where NUM_PLAN = 10"));
    // The test deletes only the element, so the other two tables are emptied by the database
    // itself. rdb$database is Firebird's one-row system table, used here to select the two counts
    // as one value.
    EXPECT_EQ(value(QStringLiteral("select (select count(*) from GEN_PLANNING_INVIT) || ':' || "
                                   "(select count(*) from GEN_PLAN_RESSOURCE) from rdb$database"))
                  .toString(),
              QStringLiteral("0:0"));
}

// Two separate options are at work: one removes the adviser from other users' lists, the other
// leaves him listed but not openable. A link lifts the restriction for the linked user, and
// advisers 3 and 4 can still open their own plannings.
TEST_F(PlanningWindowSchemaTest, AnAdviserWhoKeepsHisPlanningIsSeenAndOpenedOnlyByThoseHeAuthorised)
{
    // Adviser 3 disappears for users 2 and 4 but remains for himself and for user 1.
    run(QStringLiteral("update GEN_CONSEILLER set OPT_OTHER_VISU_PLAN_CONS = 1 where NUM_CONS = 3"));
    run(QStringLiteral("update GEN_CONSEILLER set OPT_OTHER_OPEN_PLAN_CONS = 1 where NUM_CONS = 4"));
    // Because of this link user 2 gets "4:1", where user 3, without one, gets "4:0".
    run(QStringLiteral("insert into LIA_CONS_PLAN (NUM_CONS1_PLAN, NUM_CONS2_PLAN) values (2, 4)"));
    struct Case {
        int user;
        const char* seen; // adviser:may open
    } cases[] = {
        {1, "2:1,3:1,4:1"},
        {2, "2:1,4:1"},
        {3, "2:1,3:1,4:0"},
        {4, "2:1,4:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        CurrentUser::attach(*database, c.user);
        // The ordered subquery fixes the order in which list joins the advisers, so the text can
        // be compared as a whole.
        EXPECT_EQ(value(QStringLiteral("select list(NUM_CONS || ':' || AUTH_OPEN_PLAN_ELEMENT_CONS) from (select * "
                                       "from V_GEN_CONS_PLAN_AUTH_VISU order by NUM_CONS)"))
                      .toString(),
                  QString::fromLatin1(c.seen));
    }
}

// Only elements tied to sequence 0 of the old contact follow to the new one: element 10 goes from
// 500.0 to 501.0, and element 11, tied to 500.1, stays.
TEST_F(PlanningWindowSchemaTest, AReattributionMovesTheElementsOfTheLiveRecord)
{
    // The type is written out on the first pair so the compiler can deduce the list; the other
    // braces then convert to it. The rows are two sequences of contact 500 and the target 501.
    for (auto [contact, sequence] : {std::pair{500, 0}, {500, 1}, {501, 0}})
        run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV) "
                           "values (?, ?, 'A035', 0, 'NOM')"),
            {contact, sequence});
    // Both elements share adviser and times, so the contact sequence set below is the one thing
    // that can separate their outcomes.
    addElement(10, 2, QStringLiteral("2011-03-14 09:30:00"), QStringLiteral("2011-03-14 11:00:00"));
    addElement(11, 2, QStringLiteral("2011-03-14 09:30:00"), QStringLiteral("2011-03-14 11:00:00"));
    run(QStringLiteral("update GEN_PLANNING set NUM_INDIV_PLAN = 500, SEQ_INDIV_PLAN = 0 where NUM_PLAN = 10"));
    run(QStringLiteral("update GEN_PLANNING set NUM_INDIV_PLAN = 500, SEQ_INDIV_PLAN = 1 where NUM_PLAN = 11"));
    // The dispatcher runs it (it checks the caller's right, which the contacts' tests cover).
    EXPECT_EQ(value(QStringLiteral("select count(*) from RDB$USER_PRIVILEGES where RDB$USER = 'P_GEN_REATTRIB_INDIV' "
                                   "and RDB$RELATION_NAME = 'P_REATTRIB_INDIV_PLANNING' and RDB$PRIVILEGE = 'X'"))
                  .toInt(),
              1);
    // Called directly, with the old contact first and the new one second, so that the move alone
    // is under test.
    run(QStringLiteral("execute procedure P_REATTRIB_INDIV_PLANNING(500, 501)"));
    EXPECT_EQ(value(QStringLiteral("select list(NUM_PLAN || ':' || NUM_INDIV_PLAN || '.' || SEQ_INDIV_PLAN) from "
                                   "(select * from GEN_PLANNING order by NUM_PLAN)"))
                  .toString(),
              QStringLiteral("10:501.0,11:500.1"));
}
