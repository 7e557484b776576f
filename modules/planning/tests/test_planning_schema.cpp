// The database side of programmes, follow-up actions and tasks: the seeded
// rows, the chooser labels, favourites going with their item, the task views
// and what each attachment's current user sees.

#include "core/framework/UCurrentUser.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;
using testdb::execute;
using testdb::firstValue;

// Checks the planning tables, their views and the per-user task views by running plain SQL against
// the database itself. A test starts from its own copy without demonstration data, opened by the
// fixture, adds its rows through small insert helpers and reads one value back. Because a read
// returns a single value, several columns are often joined into one string and compared together.
// Rows added by the helpers must be committed, since one test reads them through a second
// connection to the same copy. The printer stands outside the unnamed namespace because GoogleTest
// finds it by the type of its argument, and QString is a global type.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// GoogleTest builds a new fixture object for each test, so keys such as 10 or 9001 can be used
// again in another test without clashing.
class PlanningSchemaTest : public ::testing::Test {
protected:
    // The path is kept as well as the connection, so that a test can open further attachments on
    // the same copy.
    void SetUp() override
    {
        path = EmbeddedTestDatabase::freshCopy(DemoData::Without);
        database = EmbeddedTestDatabase::connect(path);
    }

    // Reads through the fixture's own attachment. A check on what another attachment sees has to
    // call firstValue with that attachment instead.
    QVariant value(const QString& sql, const QVariantList& params = {}) { return firstValue(*database, sql, params); }
    void run(const QString& sql, const QVariantList& params = {}) { execute(*database, sql, params); }

    // The id is an empty QVariant unless given, and the label tests expect no "C1 - " style prefix
    // for such an item. The parent is the key of an item already there, 1 for the root.
    void addItem(int number, int parent, const QString& label, const QString& kind, int level = 1,
                 const QVariant& id = {})
    {
        // A kind that is not in the table gets icon 0, the same as "000", because QHash::value
        // returns a default value for a missing key.
        static const QHash<QString, int> icons{{"000", 0}, {"PRG", 2}, {"ACT", 4}, {"TAC", 6}};
        run(QStringLiteral("insert into REF_PLAN_TPS_PRG (NUM_ACTION_PRG, MASTER_ACTION_PRG, LIBELLE_PRG, ICON_PRG, "
                           "TYPE_PRG, NUM_FISCAL_PRG, NIVEAU_PRG, ID_PRG) values (?, ?, ?, ?, ?, 926003, ?, ?)"),
            {number, parent, label, icons.value(kind), kind, level, id});
    }

    void addAdviser(int number, const QString& name, const QString& firstName)
    {
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (?, ?, ?)"),
            {number, name, firstName});
    }

    // The recipient comes before the requester. Swapping them still inserts a row, but moves the
    // task from one user's view to another's.
    void addTask(int number, const QString& label, int recipient, int requester, int priority, int status)
    {
        run(QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_CONS_DEM_TAC, "
                           "PRIORITE_TAC, STATUT_TAC) values (?, ?, ?, ?, ?, ?)"),
            {number, label, recipient, requester, priority, status});
    }

    QString path;
    std::unique_ptr<db::Database> database;
};

} // namespace

// A fresh database holds two rows: 0, the unset item, and 1, the root under which the other tests
// hang their programmes.
TEST_F(PlanningSchemaTest, TheRootAndTheUnsetItemStandAndKeysComeAfterThem)
{
    // The derived table is sorted first so that list() joins the rows in key order. A null in any
    // joined column would make that row's text null, and list() would leave the row out.
    EXPECT_EQ(value(QStringLiteral("select list(NUM_ACTION_PRG || ':' || MASTER_ACTION_PRG || ':' || TYPE_PRG || ':' "
                                   "|| LIBELLE_PRG, '|') from (select * from REF_PLAN_TPS_PRG order by 1)"))
                  .toString(),
              QStringLiteral("0:0:000:Non défini|1:0:000:Programmes"));
    // Reading the sequence uses up the number. The first key given out has to be 2, as 0 and 1 are
    // taken by the seeded rows.
    EXPECT_EQ(value(QStringLiteral("select next value for INC_NUM_PLAN_TPS_PRG from rdb$database")).toInt(), 2);
    // 926003 is the key that addItem writes into NUM_FISCAL_PRG.
    EXPECT_EQ(value(QStringLiteral("select LIBELLE_REF_SP from REF_SP where NUM_REF_SP = 926003")).toString(),
              QStringLiteral("Non défini"));
}

// The root's name is left out of its descendants' paths, yet the root itself is labelled
// "Programmes". Only the item's own id is put in front: item 30 gives "V1 -
// Élevage/Conseil/Visite", without the C1 of its parent.
TEST_F(PlanningSchemaTest, ChooserLabelsGiveTheItemsPath)
{
    addItem(10, 1, QStringLiteral("Élevage"), QStringLiteral("PRG"));
    addItem(20, 10, QStringLiteral("Conseil"), QStringLiteral("ACT"), 1, QStringLiteral("C1"));
    addItem(30, 20, QStringLiteral("Visite"), QStringLiteral("TAC"), 1, QStringLiteral("V1"));
    struct Case {
        int number;
        const char* full;
        const char* idFull;
        const char* idSmall;
    } cases[] = {
        {10, "Élevage", "Élevage", "Élevage"},
        {20, "Élevage/Conseil", "C1 - Élevage/Conseil", "C1 - Conseil"},
        {30, "Élevage/Conseil/Visite", "V1 - Élevage/Conseil/Visite", "V1 - Visite"},
        {1, "Programmes", "Programmes", "Programmes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The three labels are read as one text, so a null in one of them empties the whole row
        // and fails the comparison.
        const QString row =
            value(QStringLiteral("select FULL_LIBELLE_PRG || '|' || ID_LIBELLE_PRG || '|' || "
                                 "ID_LIBELLE_PRG_SMALL from V_REF_PLAN_TPS_PRG where NUM_ACTION_PRG = ?"),
                  {c.number})
                .toString();
        EXPECT_EQ(row,
                  QString::fromUtf8(c.full) + '|' + QString::fromUtf8(c.idFull) + '|' + QString::fromUtf8(c.idSmall));
    }
}

TEST_F(PlanningSchemaTest, AFavouriteGoesWithItsItemAndTheFavouriteViewCarriesLevelAndArchive)
{
    addAdviser(9001, QStringLiteral("MARTIN"), QStringLiteral("Paul"));
    addItem(10, 1, QStringLiteral("Élevage"), QStringLiteral("PRG"), 2);
    addItem(20, 10, QStringLiteral("Conseil"), QStringLiteral("ACT"), 2);
    // Archiving needs its own update because addItem does not write ARCHIVE_PRG.
    run(QStringLiteral("update REF_PLAN_TPS_PRG set ARCHIVE_PRG = 1 where NUM_ACTION_PRG = 20"));
    run(QStringLiteral("insert into GEN_CONS_PRG_FAV (NUM_CONS_PRG_FAV, NUM_TAC_PRG_FAV) values (9001, 20)"));
    EXPECT_EQ(value(QStringLiteral("select ARCHIVE_PRG_FAV || ':' || NIVEAU_PRG_FAV || ':' || ID_LIBELLE_PRG_FAV "
                                   "from V_GEN_CONS_PRG_FAV where NUM_CONS_PRG_FAV = 9001"))
                  .toString(),
              QStringLiteral("1:2:Élevage/Conseil"));
    // A favourite of an item that does not exist is refused.
    EXPECT_THROW(
        run(QStringLiteral("insert into GEN_CONS_PRG_FAV (NUM_CONS_PRG_FAV, NUM_TAC_PRG_FAV) values (9001, 999)")),
        db::DatabaseError);
    // The count below covers the whole table, so it also shows that the refused favourite left no
    // row.
    run(QStringLiteral("delete from REF_PLAN_TPS_PRG where NUM_ACTION_PRG = 20"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_CONS_PRG_FAV")).toInt(), 0);

    // The same rule for follow-up actions, which have their own item table and their own
    // favourites table.
    run(QStringLiteral("insert into REF_PLAN_TPS_SUIVI (NUM_ACTION_TPS, MASTER_ACTION_TPS, LIBELLE_TPS, ICON_TPS, "
                       "TYPE_TPS, NUM_FISCAL_TPS) values (5, 0, 'Suivi', 2, 'PRG', 926003)"));
    run(QStringLiteral("insert into GEN_CONS_SUIV_FAV (NUM_CONS_SUIV_FAV, NUM_TAC_SUIV_FAV) values (9001, 5)"));
    run(QStringLiteral("delete from REF_PLAN_TPS_SUIVI where NUM_ACTION_TPS = 5"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_CONS_SUIV_FAV")).toInt(), 0);
}

// Priorities 0 to 2 have names and a higher one appears as its number, so 3 with status 3 reads
// "3/Différé". Statuses 0 to 3 all have names.
TEST_F(PlanningSchemaTest, TaskLabelsFollowTheThreeStepPriorityScaleAndShowOthersAsNumbers)
{
    addAdviser(9001, QStringLiteral("MARTIN"), QStringLiteral("Paul"));
    struct Case {
        int priority;
        int status;
        const char* labels;
    } cases[] = {
        {0, 0, "Basse/Non commencé"}, {1, 1, "Normale/Terminé"}, {2, 2, "Haute/En cours"},
        {3, 3, "3/Différé"},          {4, 0, "4/Non commencé"},
    };
    // Incremented before use, so the first task is 101, the one whose recipient name is read after
    // the loop.
    int number = 100;
    for (const Case& c : cases) {
        addTask(++number, QStringLiteral("Tâche"), 9001, 9001, c.priority, c.status);
        EXPECT_EQ(value(QStringLiteral("select LIB_PRIORITE_TAC || '/' || LIB_STATUT_TAC from V_GEN_TACHE "
                                       "where NUM_TAC = ?"),
                        {number})
                      .toString(),
                  QString::fromUtf8(c.labels));
    }
    EXPECT_EQ(value(QStringLiteral("select FULL_NOM_CONS_TAC from V_GEN_TACHE where NUM_TAC = 101")).toString(),
              QStringLiteral("MARTIN Paul"));
}

// Task 3, which Paul set himself, is in his recipient view but not among the tasks he delegated:
// he gets "1,3" in the first and "2" in the second.
TEST_F(PlanningSchemaTest, EachAttachmentSeesTheTasksOfItsOwnUser)
{
    addAdviser(9001, QStringLiteral("MARTIN"), QStringLiteral("Paul"));
    addAdviser(9002, QStringLiteral("DURAND"), QStringLiteral("Anne"));
    addTask(1, QStringLiteral("Pour Paul, de Anne"), 9001, 9002, 1, 0);
    addTask(2, QStringLiteral("Pour Anne, de Paul"), 9002, 9001, 1, 0);
    addTask(3, QStringLiteral("Paul pour lui-même"), 9001, 9001, 1, 0);

    auto other = EmbeddedTestDatabase::connect(path);
    CurrentUser::attach(*database, 9001);
    CurrentUser::attach(*other, 9002);
    // Read back only after both attachments have named their user, to show that the second did not
    // replace the first.
    EXPECT_EQ(CurrentUser::attached(*database), 9001);
    EXPECT_EQ(CurrentUser::attached(*other), 9002);
    struct Case {
        db::Database* attachment;
        const char* view;
        const char* tasks;
    } cases[] = {
        {database.get(), "V_GEN_TACHE_DESTINATAIRE", "1,3"},
        {database.get(), "V_GEN_TACHE_DELEGUEE", "2"},
        {other.get(), "V_GEN_TACHE_DESTINATAIRE", "2"},
        {other.get(), "V_GEN_TACHE_DELEGUEE", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // A view name cannot be a bound parameter, so it is put into the text. The inner sort
        // fixes the order of the joined numbers.
        const QString sql = QStringLiteral("select list(NUM_TAC, ',') from (select NUM_TAC from %1 order by NUM_TAC)")
                                .arg(QLatin1String(c.view));
        EXPECT_EQ(firstValue(*c.attachment, sql).toString(), QString::fromLatin1(c.tasks));
    }
    // An attachment that names no user sees none.
    auto anonymous = EmbeddedTestDatabase::connect(path);
    EXPECT_EQ(firstValue(*anonymous, QStringLiteral("select count(*) from V_GEN_TACHE_DESTINATAIRE")).toInt(), 0);
}

TEST_F(PlanningSchemaTest, ThePlanningElementsTableTakesTheItemReferences)
{
    // 5000000000 is beyond the 32-bit limit of 2147483647, so the extranet column has to hold a
    // 64-bit value.
    run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_ACTION_PRG_PLAN, NUM_ACTION_PRG2_PLAN, "
                       "NUM_ACTION_TPS_PLAN, ID_EXTRANET_PLAN) values (next value for INC_NUM_PLAN, 1, 0, 0, ?)"),
        {qint64(5000000000LL)});
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_PLANNING where NUM_ACTION_PRG_PLAN = 1")).toInt(), 1);
}
