// "The current user" of an attachment on the loopback server: each user's
// connection of the data module names him, so the views of his own rows
// show his and nobody else's.

#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UGlobalFunction.h"
#include "framework_test_support.h"

#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"

#include <gtest/gtest.h>

namespace {

// Works on two tasks that mirror each other: task 1 is for user 2 and asked by user 3, task 2 the
// reverse. Each view must therefore give each user exactly one task, and a view that mixed up the
// users or the two columns would show the wrong number.
class CurrentUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        frameworktest::useTestInstallation();
        auto admin = server->connectAdmin();
        // The demonstration data may bring tasks of its own, which would lengthen the lists
        // compared below.
        testdb::execute(*admin, QStringLiteral("delete from GEN_TACHE"));
        testdb::execute(*admin,
                        QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, "
                                       "NUM_CONS_DEM_TAC) values (1, 'A', 2, 3)"));
        testdb::execute(*admin,
                        QStringLiteral("insert into GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, "
                                       "NUM_CONS_DEM_TAC) values (2, 'B', 3, 2)"));
    }
    // The session outlives the fixture, so the user number is put back for the tests that follow.
    void TearDown() override { Session::current().userNumber = 0; }

    std::unique_ptr<testdb::ServerTestDatabase> server;
};

} // namespace

TEST_F(CurrentUserTest, EachUsersConnectionSeesItsOwnTasks)
{
    struct Case {
        int user;
        const char* received;
        const char* delegated;
    } cases[] = {{2, "1", "2"}, {3, "2", "1"}};
    std::vector<std::unique_ptr<TGlobalFunction>> connections;
    for (const Case& c : cases) {
        const QString account = testdb::ServerTestDatabase::uniqueName(QStringLiteral("TAMCU"));
        server->createUser(account, QStringLiteral("secret"));
        // Has to be set before ConnectDataBase, as the connection takes its user from the session.
        Session::current().userNumber = c.user;
        auto functions = std::make_unique<TGlobalFunction>();
        functions->DBBrelac->setDatabaseName(server->connectionString());
        ASSERT_TRUE(functions->ConnectDataBase(account, QStringLiteral("secret")))
            << functions->LastConnectError().toStdString();
        connections.push_back(std::move(functions));
    }
    // Both attachments stay open side by side.
    for (size_t i = 0; i < connections.size(); ++i) {
        db::Database& attachment = *connections[i]->DBBrelac;
        SCOPED_TRACE(cases[i].user);
        // The session's number is 3 by now, whichever attachment is asked. The first must still
        // answer 2, so the user belongs to the attachment and is not read from the session again.
        EXPECT_EQ(CurrentUser::attached(attachment), cases[i].user);
        EXPECT_EQ(testdb::firstValue(attachment, QStringLiteral("select list(NUM_TAC) from V_GEN_TACHE_DESTINATAIRE"))
                      .toString(),
                  QString::fromLatin1(cases[i].received));
        EXPECT_EQ(
            testdb::firstValue(attachment, QStringLiteral("select list(NUM_TAC) from V_GEN_TACHE_DELEGUEE")).toString(),
            QString::fromLatin1(cases[i].delegated));
    }
    // Closes both attachments while the fixture's server database still exists.
    for (auto& functions : connections)
        functions->DBBrelac->disconnect();
}
