// The stored scripts' view: per name, the installation's departmental copy
// when there is one, the national script otherwise.

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"

#include <gtest/gtest.h>

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

namespace {

// Tells which copy of a script the view exposes, by its level: 'ALL' for the national one, else a
// department's code. The result is invalid when the view has no row of that name.
QVariant levelShown(db::Database& database, const QString& name)
{
    return testdb::firstValue(database, QStringLiteral("select PELMOR_SCR from V_REF_SCRIPT where NOM_SCR = ?"),
                              {name});
}

// The body is the same for every row, since the tests tell copies apart by level alone.
void addScript(db::Database& database, const QString& level, const QString& name)
{
    testdb::execute(
        database,
        QStringLiteral("insert into REF_SCRIPT (PELMOR_SCR, NOM_SCR, SCRIPT_SCR) values (?, ?, 'begin end.')"),
        {level, name});
}

} // namespace

// The department comes from the postal code in APP_ENTREPRISE: its first two digits with a zero in
// front, so '35000' selects level '035' and '22100' selects '022'.
TEST(ScriptView, TheDepartmentsCopyHidesTheNationalScriptOfItsNameOnly)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::freshCopy(DemoData::With));
    testdb::execute(*database, QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '35000'"));
    EXPECT_EQ(levelShown(*database, QStringLiteral("FS_TEL_ENTRANT")).toString(), QStringLiteral("ALL"));

    addScript(*database, QStringLiteral("035"), QStringLiteral("FS_TEL_ENTRANT"));
    addScript(*database, QStringLiteral("022"), QStringLiteral("FS_TEL_ENTRANT")); // another department's
    addScript(*database, QStringLiteral("ALL"), QStringLiteral("CALCUL_UTA"));
    addScript(*database, QStringLiteral("035"), QStringLiteral("LOCAL_SEUL"));
    EXPECT_EQ(levelShown(*database, QStringLiteral("FS_TEL_ENTRANT")).toString(), QStringLiteral("035"));
    EXPECT_EQ(levelShown(*database, QStringLiteral("CALCUL_UTA")).toString(), QStringLiteral("ALL"));
    EXPECT_EQ(levelShown(*database, QStringLiteral("LOCAL_SEUL")).toString(), QStringLiteral("035"));
    // Five rows were involved but three names remain: FS_TEL_ENTRANT counts once although it has
    // three copies.
    EXPECT_EQ(testdb::firstValue(*database, QStringLiteral("select count(*) from V_REF_SCRIPT")).toInt(), 3);

    // Changing the postal code alone switches the copies shown. LOCAL_SEUL exists only for '035'
    // and has no national version to fall back on, so it vanishes.
    testdb::execute(*database, QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '22100'"));
    EXPECT_EQ(levelShown(*database, QStringLiteral("FS_TEL_ENTRANT")).toString(), QStringLiteral("022"));
    EXPECT_FALSE(levelShown(*database, QStringLiteral("LOCAL_SEUL")).isValid());
}

TEST(ScriptView, TheDeliveredIncomingCallScriptKeepsItsAccentsAndFitsItsColumn)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath());
    // Reads the table rather than the view, so the result does not depend on the postal code.
    const QString script =
        testdb::firstValue(*database,
                           QStringLiteral("select SCRIPT_SCR from REF_SCRIPT where PELMOR_SCR = 'ALL' and "
                                          "NOM_SCR = 'FS_TEL_ENTRANT'"))
            .toString();
    EXPECT_TRUE(script.contains(QStringLiteral("RUO.OpenIncommingCall(num)")));
    EXPECT_TRUE(script.contains(QStringLiteral("numéro")));
    // Two quotes in a row must be doubled inside an SQL literal, so this fragment shows that they
    // survived the installation.
    EXPECT_TRUE(script.contains(QStringLiteral("(num <> '')")));
}
