/*
 * Guards against one user's save silently replacing another's. Two Editor objects, each with its
 * own attachment and transaction, read the same CONTACT row before either saves; the first then
 * saves and commits, and the second tries to. The steps are repeated over a table of isolation
 * levels, with immediate and with cached updates. A separate transaction finally reads the
 * committed row, which tells whether the first change survived. Both editors must be open before
 * the first save, or the second would start from fresh values and there would be nothing to
 * detect.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"

#include <gtest/gtest.h>

#include <memory>

using namespace db;

namespace {

// One user's attachment editing the one row of CONTACT through a query whose
// update compares the old values.
class Editor {
public:
    // Opening the query here reads the row at once; those values are the old ones that a later
    // save compares.
    Editor(const test::ServerSettings& settings, const QString& name, const QStringList& isolation, bool cached)
    {
        m_database.setDatabaseName(name);
        m_database.setParams(settings.adminParams());
        m_database.connect();
        m_transaction = std::make_unique<Transaction>(&m_database);
        m_transaction->setParams(isolation);
        // The condition names the key alone; the comparison with the values first read comes from
        // setCheckOldValues below.
        m_update.setModifySQL("update CONTACT set NOM = :NOM, VILLE = :VILLE, NOTE = :NOTE where NUM = :OLD_NUM");
        m_update.setCheckOldValues(true);
        m_query = std::make_unique<Query>(&m_database, m_transaction.get());
        m_query->setObjectName("QContact");
        m_query->setSql("select NUM, NOM, VILLE, NOTE from CONTACT where NUM = 1");
        m_query->setUpdateObject(&m_update);
        m_query->setCachedUpdates(cached);
        m_query->open();
    }
    ~Editor()
    {
        // The query goes first, as it works through the transaction and the update object. A
        // refused save leaves the transaction active, so it is rolled back before the attachment
        // goes.
        m_query.reset();
        if (m_transaction->active())
            m_transaction->rollback();
    }
    // Post, apply and commit: what a window's save does.
    void save(const char* field, const QString& value)
    {
        m_query->edit();
        m_query->fieldByName(field)->setValue(value);
        m_query->post();
        // With cached updates the post keeps the change in memory and applyUpdates sends it;
        // otherwise the post itself does. Either may throw, and then the commit is not reached.
        if (m_query->cachedUpdates())
            m_query->applyUpdates();
        m_transaction->commit();
    }

private:
    Database m_database;
    std::unique_ptr<Transaction> m_transaction;
    UpdateSQL m_update;
    std::unique_ptr<Query> m_query;
};

QString committedRow(test::ServerDatabase& server)
{
    // Its own transaction, started after the saves, sees what was committed and nothing that is
    // still pending. If no row is found, the result is a null string.
    Transaction transaction(&server.database());
    transaction.start();
    Statement statement(&server.database(), &transaction);
    statement.prepare("select NOM || ' / ' || VILLE from CONTACT where NUM = 1");
    statement.execute();
    const QString row = statement.fetch() ? statement.value(0).toString() : QString();
    statement.close();
    transaction.commit();
    return row;
}

struct IsolationCase {
    const char* name;
    QStringList params;
    bool cached;
};

// Each isolation level appears twice, without and with cached updates. With nowait a conflict is
// reported at once; waiting would hang a test that runs both users on one thread.
const IsolationCase kIsolations[] = {
    {"read committed", {"read_committed", "rec_version", "nowait"}, false},
    {"read committed, cached", {"read_committed", "rec_version", "nowait"}, true},
    {"read committed no record version", {"read_committed", "no_rec_version", "nowait"}, false},
    {"read committed no record version, cached", {"read_committed", "no_rec_version", "nowait"}, true},
    {"snapshot", {"concurrency", "nowait"}, false},
    {"snapshot, cached", {"concurrency", "nowait"}, true},
};

} // namespace

TEST(LostUpdate, TheSecondSaveOfARowChangedSinceItWasReadIsRefusedAndTheFirstChangeStays)
{
    TAMRO_REQUIRE_SERVER(settings);
    for (const IsolationCase& c : kIsolations) {
        SCOPED_TRACE(c.name);
        // A new database for each case, so that the row starts as Martin / Rennes again.
        test::ServerDatabase server(settings, test::uniqueName("lost_update") + ".fdb");
        server.execute({"create table CONTACT (NUM integer not null primary key, NOM varchar(30), VILLE varchar(30),"
                        " NOTE blob sub_type text)",
                        "insert into CONTACT values (1, 'Martin', 'Rennes', 'note')"});
        Editor first(settings, server.name(), c.params, c.cached);
        Editor second(settings, server.name(), c.params, c.cached);
        first.save("NOM", "Durand");
        // Caught by hand because the text of the error is checked too, not just its type.
        try {
            second.save("NOM", "Bernard");
            ADD_FAILURE() << "the second save replaced the first user's change";
        } catch (const DatabaseError& error) {
            // Under snapshot isolation the server itself reports the conflict.
            if (c.params.contains("read_committed"))
                EXPECT_EQ(error.message(), UpdateSQL::ChangedByAnotherUserText);
        }
        EXPECT_EQ(committedRow(server), "Durand / Rennes");
    }
}

TEST(LostUpdate, UnderReadCommittedAChangeOfAnotherColumnKeepsTheFirstUsersChange)
{
    TAMRO_REQUIRE_SERVER(settings);
    for (const IsolationCase& c : kIsolations) {
        // Under a snapshot the server refuses to update a row that was changed after the snapshot
        // began, whichever column it was, so those cases cannot merge.
        if (!c.params.contains("read_committed"))
            continue;
        SCOPED_TRACE(c.name);
        test::ServerDatabase server(settings, test::uniqueName("merge") + ".fdb");
        server.execute({"create table CONTACT (NUM integer not null primary key, NOM varchar(30), VILLE varchar(30),"
                        " NOTE blob sub_type text)",
                        "insert into CONTACT values (1, 'Martin', 'Rennes', 'note')"});
        Editor first(settings, server.name(), c.params, c.cached);
        Editor second(settings, server.name(), c.params, c.cached);
        first.save("NOM", "Durand");
        // This editor still holds the name Martin. To end with Durand / Brest, the save must
        // neither refuse the row for its changed name nor write Martin back.
        second.save("VILLE", "Brest");
        EXPECT_EQ(committedRow(server), "Durand / Brest");
    }
}
