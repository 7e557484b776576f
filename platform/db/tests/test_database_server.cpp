/*
 * Tests behaviour that needs a real Firebird server: logging in with a password, attachments that
 * see or block each other's rows, and roles granted to accounts. Each test first gets its settings
 * from TAMRO_REQUIRE_SERVER and then creates a database under a unique name. Results are read
 * through firstValue, which opens a new transaction for each query and so sees what was committed
 * up to then.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/services.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

// Returns the first column of the first row, so the query must give at least one row.
QVariant firstValue(Database& database, const QString& sql)
{
    Transaction transaction(&database);
    Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    EXPECT_TRUE(statement.fetch());
    return statement.value(0);
}

} // namespace

TEST(DatabaseServer, WrongPasswordRaisesFromConnectAndLeavesTheDatabaseDisconnected)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("login") + ".fdb");
    Database database;
    database.setDatabaseName(server.name());
    // The added "x" is what makes the password wrong; the other entries are ordinary ones.
    database.setParams({"user_name=" + settings.adminUser, "sql_role_name=USERRUO",
                        "password=" + settings.adminPassword + "x", "lc_ctype=ISO8859_1"});
    try {
        database.connect();
        FAIL() << "a wrong password was accepted";
    } catch (const DatabaseError& error) {
        // isc_login, or isc_login_error when several authentication plugins are tried.
        EXPECT_TRUE(error.firebirdCode() == 335544472L || error.firebirdCode() == 335545106L) << error.firebirdCode();
        EXPECT_FALSE(error.message().isEmpty());
        // The password sent begins with the real one, so this check covers both.
        EXPECT_FALSE(error.message().contains(settings.adminPassword));
    }
    EXPECT_FALSE(database.connected());

    // The same object is used again, which shows that a refused login leaves nothing behind that
    // blocks a later connect.
    database.setParams(settings.adminParams());
    database.connect();
    EXPECT_TRUE(database.connected());
    EXPECT_FALSE(database.info().siteName.isEmpty());
}

TEST(DatabaseServer, TwoAttachmentsSeeEachOthersCommittedRows)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("shared") + ".fdb");
    server.execute({"create table SHARED_T (ID integer not null primary key, WHO varchar(10))"});
    Database a;
    a.setDatabaseName(server.name());
    a.setParams(settings.adminParams());
    a.connect();
    Database b;
    b.setDatabaseName(server.name());
    b.setParams(settings.adminParams());
    b.connect();

    Transaction writerA(&a);
    Statement insertA(&a, &writerA);
    insertA.prepare("insert into SHARED_T values (:ID, :WHO)");
    insertA.setParam("ID", 1);
    insertA.setParam("WHO", "A");
    insertA.execute();
    EXPECT_EQ(firstValue(b, "select count(*) from SHARED_T").toInt(), 0); // not committed yet
    writerA.commit();
    EXPECT_EQ(firstValue(b, "select WHO from SHARED_T where ID = 1"), QVariant("A"));

    Transaction writerB(&b);
    writerB.setParams({"read_committed", "rec_version", "nowait"});
    Statement insertB(&b, &writerB);
    insertB.prepare("insert into SHARED_T values (2, 'B')");
    insertB.execute();
    writerB.commit();
    // The inner select sorts the rows first, so the list comes out as "A,B".
    EXPECT_EQ(firstValue(a, "select list(WHO) from (select WHO from SHARED_T order by ID)").toString(), "A,B");

    // A row held by B's open transaction: A's nowait insert of the same key fails at once.
    Transaction holder(&b);
    Statement hold(&b, &holder);
    hold.prepare("update SHARED_T set WHO = 'B2' where ID = 2");
    hold.execute();
    Transaction nowait(&a);
    // With nowait the conflict is raised at once. A waiting transaction would hang the test,
    // because the holder is ended by this same thread.
    nowait.setParams({"concurrency", "nowait"});
    Statement conflicting(&a, &nowait);
    conflicting.prepare("update SHARED_T set WHO = 'A2' where ID = 2");
    EXPECT_THROW(conflicting.execute(), DatabaseError);
}

TEST(DatabaseServer, RoleAndAccountAreUsedOnTheAttachment)
{
    TAMRO_REQUIRE_SERVER(settings);
    db::test::ServerDatabase server(settings, db::test::uniqueName("role") + ".fdb");
    // Upper case because the name is used unquoted in the grant, where Firebird folds it, and is
    // compared with current_user below.
    const QString user = db::test::uniqueName("TAM_TEST").toUpper();
    // The role is granted before the account exists, as the grant only records the name.
    server.execute({"create role USERRUO", "create table ROLE_T (ID integer)", "grant select on ROLE_T to USERRUO",
                    "grant USERRUO to " + user});
    Services services;
    services.setServer(server.name());
    services.setParams({"user_name=" + settings.adminUser, "password=" + settings.adminPassword});
    services.attach();
    // The password is "pw-" and the last six characters of the user name; the connection
    // parameters below build it the same way and must match.
    services.addUser(ServerUser{user, {}, {}, {}, 0, 0, false}, "pw-" + user.right(6));

    Database database;
    database.setDatabaseName(server.name());
    database.setParams(
        {"user_name=" + user, "sql_role_name=USERRUO", "password=pw-" + user.right(6), "lc_ctype=ISO8859_1"});
    database.connect();
    EXPECT_EQ(firstValue(database, "select current_role from rdb$database").toString().trimmed(), "USERRUO");
    EXPECT_EQ(firstValue(database, "select current_user from rdb$database").toString().trimmed(), user);
    // The user has no grant of its own on the table, so the query succeeds only if the role is in
    // force.
    EXPECT_EQ(firstValue(database, "select count(*) from ROLE_T").toInt(), 0);
    database.disconnect();
    // The account was made through the service manager and not in the test database, so it is
    // removed explicitly, after its attachment has been closed.
    services.deleteUser(user);
}
