// A calculation script reads a farm's row through the scripts' data access
// and fills the farm record it receives (Exploitation) from it.

#include "core/framework/UClassIndiv.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"

#include <gtest/gtest.h>

// Runs the whole path from a script's query to the C++ farm record. The script binds a number,
// opens the query, hands it to the record and then changes one figure.
TEST(ScriptFarmData, AScriptFillsExploitationFromItsQueryWithABoundNumber)
{
    auto database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
    // The figure columns come from the record's own property list, so the table follows when a
    // figure is added.
    QStringList columns{QStringLiteral("NUM_EXP integer"), QStringLiteral("NOM_EXP varchar(60)")};
    for (const auto& property : TExploitation::floatProperties())
        columns << QString::fromLatin1(property.name) + QStringLiteral(" double precision");
    testdb::execute(*database, QStringLiteral("create table T_EXPLOITATION (%1)").arg(columns.join(u',')));
    // Two farms are stored so that the bound number matters. Farm 8 gets 8 * 1.5 = 12 and 8 * 100
    // = 800; farm 7 would give 10.5 and 700.
    for (int number : {7, 8})
        testdb::execute(*database,
                        QStringLiteral("insert into T_EXPLOITATION (NUM_EXP, NOM_EXP, UTAF_EXP, POTEX_EXP) "
                                       "values (?, ?, ?, ?)"),
                        {number, QStringLiteral("Ferme %1").arg(number), number * 1.5, number * 100.0});
    db::Database* connection = database.get();
    // Scripts name no database and use this default. The lambda holds a bare pointer to a local
    // connection, so the default is cleared at the end of the test.
    script::data::DataAccess::setDefaultDatabase([connection] { return connection; });

    script::Unit unit(&script::Unit::system());
    auto farm = TExploitation::create(unit);
    script::Engine engine(&unit);
    engine.addObject(QStringLiteral("Exploitation"), farm);
    engine.setText(QStringLiteral("var q: TIBQuery;\n"
                                  "begin\n"
                                  "  q := TIBQuery.Create(nil);\n"
                                  "  q.SQL.Text := 'select * from T_EXPLOITATION where NUM_EXP = :NUM';\n"
                                  "  q.ParamByName('NUM').AsInteger := 8;\n"
                                  "  q.Open;\n"
                                  "  Exploitation.LoadFromDataset(q);\n"
                                  "  Exploitation.UTAF_EXP := Exploitation.UTAF_EXP * 2;\n"
                                  "end."));
    ASSERT_TRUE(engine.compile()) << engine.errorMessage().toStdString();
    engine.execute();
    EXPECT_EQ(farm->NUM_EXP, 8);
    EXPECT_EQ(farm->NOM_EXP, QStringLiteral("Ferme 8"));
    // The row holds 12 and the script doubles it after loading, which gives 24.
    EXPECT_DOUBLE_EQ(farm->UTAF_EXP, 24.0);
    EXPECT_DOUBLE_EQ(farm->POTEX_EXP, 800.0);
    EXPECT_DOUBLE_EQ(farm->SAL_EXP, 0.0); // NULL in the row

    // A string list is not a dataset. The compiler accepts the call all the same, and the error is
    // raised when the script runs.
    engine.setText(QStringLiteral("begin Exploitation.LoadFromDataset(TStringList.Create) end."));
    ASSERT_TRUE(engine.compile()) << engine.errorMessage().toStdString();
    EXPECT_THROW(engine.execute(), script::RuntimeError);
    script::data::DataAccess::setDefaultDatabase({});
}
