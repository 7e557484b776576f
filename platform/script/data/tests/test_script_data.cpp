// The data access of stored scripts on a real database: reading rows with
// bound parameters, writing in the script's transactions, and what the end of
// a run leaves behind (nothing: open transactions roll back).

#include "platform/script/data/dataaccess.h"
#include "platform/script/data/fieldcache.h"
#include "platform/script/data/fieldobject.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/script/tests/scripttestsupport.h"

#include <memory>

namespace {

using script::testing::ScriptTest;

// Each test works on its own fresh copy of the embedded database, filled with three farms. Scripts
// reach it through the default database that the constructor installs, and the C++ side checks the
// table directly through the same connection.
class ScriptDataTest : public ScriptTest {
protected:
    ScriptDataTest() : database(testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy()))
    {
        testdb::execute(*database,
                        QStringLiteral("create table T_FERME (NUM integer not null primary key, "
                                       "NOM varchar(40), SURFACE double precision, CREATION date)"));
        // The surfaces are spread so that a limit of 40 keeps farms 1 and 2 and a limit of 100
        // keeps only farm 2. Farm 3 has no creation date, which gives the null test its null.
        const QVariantList rows[] = {
            {1, QStringLiteral("Ferme du Bourg"), 52.5, QDate(2001, 3, 14)},
            {2, QStringLiteral("Les Érables"), 110.0, QDate(1998, 11, 2)},
            {3, QStringLiteral("La Motte"), 35.25, QVariant()},
        };
        for (const QVariantList& row : rows)
            testdb::execute(*database, QStringLiteral("insert into T_FERME values (?, ?, ?, ?)"), row);
        script::data::DataAccess::registerClasses(m_unit);
        // The callback captures the bare pointer because the fixture keeps ownership; it must
        // therefore be withdrawn before the database is destroyed.
        db::Database* connection = database.get();
        script::data::DataAccess::setDefaultDatabase([connection] { return connection; });
    }
    // A destructor's body runs before the members are destroyed, so the callback holding the bare
    // pointer is gone before the connection it points to.
    ~ScriptDataTest() override { script::data::DataAccess::setDefaultDatabase({}); }

    // Counts from C++ rather than from a script, so a test sees what is left in the table once the
    // run and its transactions have ended.
    int farms() const { return testdb::firstValue(*database, QStringLiteral("select count(*) from T_FERME")).toInt(); }

    // As a member of the derived class it is destroyed before the base class and the engine
    // inherited from it, so nothing the engine still holds may need the connection by then.
    std::unique_ptr<db::Database> database;
};

} // namespace

// Runs one query object twice with different parameter values. With MINI at 40 the rows are farms
// 1 and 2, since 35.25 is too small; after Close, setting Params[0] to 100 and reopening leaves
// farm 2 alone, without the SQL being set again.
TEST_F(ScriptDataTest, AQueryReadsRowsWithABoundParameter)
{
    const QString output = run(
        QString::fromUtf8("var q: TIBQuery;\n"
                          "begin\n"
                          "  q := TIBQuery.Create(nil);\n"
                          "  q.SQL.Add('select NUM, NOM, SURFACE, CREATION from T_FERME');\n"
                          "  q.SQL.Add('where SURFACE > :MINI order by NUM');\n"
                          "  q.ParamByName('MINI').AsFloat := 40;\n"
                          "  q.Open;\n"
                          "  Print(q.RecordCount);\n"
                          "  while not q.Eof do\n"
                          "  begin\n"
                          "    Print(q.FieldByName('NOM').AsString + ' ' + IntToStr(q.Fields[0].AsInteger) + ' ' +\n"
                          "      FloatToStr(q.FieldByName('SURFACE').AsFloat) + ' ' + FormatDateTime('dd/mm/yyyy', "
                          "q.FieldByName('CREATION').AsDateTime));\n"
                          "    q.Next;\n"
                          "  end;\n"
                          "  q.Close;\n"
                          "  q.Params[0].Value := 100;\n"
                          "  q.Open;\n"
                          "  Print(q.FieldByName('NOM').AsString);\n"
                          "  q.Last; Print(q.Eof); q.Prior; Print(q.Bof);\n"
                          "  q.Free;\n"
                          "end."));
    // Printed values are joined with a bar. The leading 2 is RecordCount, 52,5 carries a decimal
    // comma, and the last name comes from the reopened query. Its result has a single row, so
    // Prior after Last finds no earlier one and Bof is True.
    EXPECT_EQ(output,
              QString::fromUtf8("2|Ferme du Bourg 1 52,5 14/03/2001|Les Érables 2 110 02/11/1998|Les Érables|"
                                "True|True")); // Last leaves Eof set, as the old data access did
}

// Reads farm 3 through TIBSQL, where ExecQuery on a select opens the cursor, so the fields can be
// read straight away without Open or Next.
TEST_F(ScriptDataTest, NullsEmptyValuesAndTheValueOfAField)
{
    const QString output = run(QStringLiteral("var q: TIBSQL;\n"
                                              "begin\n"
                                              "  q := TIBSQL.Create(nil);\n"
                                              "  q.SQL.Text := 'select NOM, CREATION from T_FERME where NUM = :N';\n"
                                              "  q.ParamByName('N').AsInteger := 3;\n"
                                              "  q.ExecQuery;\n"
                                              "  Print(q.FieldByName('CREATION').IsNull);\n"
                                              "  Print(q.FieldByName('NOM').IsNull);\n"
                                              "  Print(q.FieldByName('NOM').Value);\n"
                                              "  Print(q.FieldCount);\n"
                                              "end."));
    // CREATION was inserted as an empty QVariant and reads as null, NOM is filled, and FieldCount
    // is 2 because the select names two columns.
    EXPECT_EQ(output, QStringLiteral("True|False|La Motte|2"));
}

// Two runs share the table: the first commits farm 10, the second leaves two transactions open.
// The count must be 4 after both, 3 initial farms plus the committed one.
TEST_F(ScriptDataTest, ACommittedInsertStaysAndOneLeftActiveIsRolledBackWhenTheRunEnds)
{
    run(QStringLiteral("var t: TIBTransaction; q: TIBQuery;\n"
                       "begin\n"
                       "  t := TIBTransaction.Create(nil);\n"
                       "  q := TIBQuery.Create(nil);\n"
                       "  q.Transaction := t;\n"
                       "  t.StartTransaction;\n"
                       "  q.SQL.Text := 'insert into T_FERME (NUM, NOM) values (:NUM, :NOM)';\n"
                       "  q.ParamByName('NUM').AsInteger := 10;\n"
                       "  q.ParamByName('NOM').AsString := 'Gardée';\n"
                       "  q.ExecSQL;\n"
                       "  Print(t.InTransaction);\n"
                       "  t.Commit;\n"
                       "  Print(t.InTransaction);\n"
                       "end."));
    // The transaction is still active after ExecSQL, so executing a statement does not commit by
    // itself; only the explicit Commit ends it.
    EXPECT_EQ(m_output, QStringList({"True", "False"}));
    EXPECT_EQ(farms(), 4);

    // Left active by the script, and its own transaction too: neither write stays.
    run(QStringLiteral("var t: TIBTransaction; q, r: TIBQuery;\n"
                       "begin\n"
                       "  t := TIBTransaction.Create(nil);\n"
                       "  q := TIBQuery.Create(nil);\n"
                       "  q.Transaction := t;\n"
                       "  t.StartTransaction;\n"
                       "  q.SQL.Text := 'insert into T_FERME (NUM, NOM) values (11, ''Perdue'')';\n"
                       "  q.ExecSQL;\n"
                       "  r := TIBQuery.Create(nil);\n"
                       "  r.SQL.Text := 'delete from T_FERME';\n"
                       "  r.ExecSQL;\n"
                       "  Print(r.Transaction.InTransaction);\n"
                       "end."));
    // No transaction was assigned to r, so this True shows that ExecSQL started one of the query's
    // own and left it open.
    EXPECT_EQ(m_output, QStringList({"True"}));
    // A surviving insert of farm 11 would give 5 and a surviving delete would remove rows, so 4
    // shows that both the assigned transaction and the query's own were undone.
    EXPECT_EQ(farms(), 4);
}

// The exception leaves the script while the delete is pending in the query's own transaction, so
// the cleanup has to happen on the failure path as well as on a normal end.
TEST_F(ScriptDataTest, ARunThatFailsRollsBackWhatItLeftOpen)
{
    const auto error = runFailing(QStringLiteral("var q: TIBQuery;\n"
                                                 "begin\n"
                                                 "  q := TIBQuery.Create(nil);\n"
                                                 "  q.SQL.Text := 'delete from T_FERME';\n"
                                                 "  q.ExecSQL;\n"
                                                 "  raise Exception.Create('arrêt');\n"
                                                 "end."));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), QString::fromUtf8("arrêt"));
    EXPECT_EQ(farms(), 3);
    // The failed run must also be taken off the list of active ones, or later runs would start
    // with a stale entry.
    EXPECT_EQ(script::data::DataAccess::instance().activeRuns(), 0);
}

// The same query object is used again after its first statement failed, so a caught database error
// must not leave it unusable.
TEST_F(ScriptDataTest, DatabaseErrorsAreScriptExceptionsAndValuesAreBoundNotPasted)
{
    const QString output = run(QStringLiteral("var q: TIBQuery;\n"
                                              "begin\n"
                                              "  q := TIBQuery.Create(nil);\n"
                                              "  q.SQL.Text := 'select * from T_ABSENTE';\n"
                                              "  try\n"
                                              "    q.Open;\n"
                                              "  except\n"
                                              "    on E: Exception do Print(E.ClassName);\n"
                                              "  end;\n"
                                              "  q.SQL.Text := 'select count(*) from T_FERME where NOM = :NOM';\n"
                                              "  q.ParamByName('NOM').AsString := ''' or 1=1 --';\n"
                                              "  q.Open;\n"
                                              "  Print(q.Fields[0].AsInteger);\n"
                                              "end."));
    // In Pascal the doubled quote stands for one, so the bound text is ' or 1=1 --. As a value it
    // equals no farm's name and the count is 0; pasted between quotes into the SQL, it would make
    // the condition true for all three farms and give 3.
    EXPECT_EQ(output, QStringLiteral("EIBInterBaseError|0"));
}

// The global q outlives the main block because the engine keeps the script's variables, so Count
// can still be called from C++ and reaches a query that the end of the run has released.
TEST_F(ScriptDataTest, ObjectsKeptByTheScriptAreFreedWithTheRun)
{
    run(QStringLiteral("var q: TIBQuery;\n"
                       "function Count: Integer;\n"
                       "begin\n"
                       "  q.Close; q.Open; Result := q.Fields[0].AsInteger;\n"
                       "end;\n"
                       "begin\n"
                       "  q := TIBQuery.Create(nil);\n"
                       "  q.SQL.Text := 'select count(*) from T_FERME';\n"
                       "  Print(Count);\n"
                       "end."));
    // During the run Count works, even though its first Close comes before the query was ever
    // opened.
    EXPECT_EQ(m_output, QStringList({"3"}));
    try {
        // This call comes after the creating run is over, so it must leave by the exception;
        // reaching the next line means the query was still usable.
        m_engine.callFunction(QStringLiteral("Count"));
        ADD_FAILURE() << "a freed query ran";
    } catch (const script::RuntimeError& error) {
        EXPECT_EQ(error.className(), QStringLiteral("EInvalidOperation"));
    }
}

TEST_F(ScriptDataTest, TheLibrariesLeftOutAreUnknownAtCompileTime)
{
    // The script body is empty, so the type name in the declaration is enough to make compilation
    // fail, before anything could run.
    for (const char* name : {"TForm", "TDBGrid", "TADOQuery", "TChart"}) {
        m_engine.setText(QStringLiteral("var f: %1; begin end.").arg(QLatin1String(name)));
        ASSERT_FALSE(m_engine.compile()) << name;
        EXPECT_EQ(m_engine.errorMessage(), QStringLiteral("Identificateur inconnu : %1").arg(QLatin1String(name)));
    }
}

// The same literal names on every row, a name computed at run time and another
// spelling, and the same literal after the statement changed: each reads the
// column of the statement now open.
TEST_F(ScriptDataTest, FieldNamesFollowTheStatementThatIsOpen)
{
    // The second pass gives the alias NOM to the number cast to text, so the name stays the same
    // while the column behind it changes. A field kept from the previous statement would show up
    // as a wrong value. The three reads per pass use a literal, a string built at run time and a
    // different letter case.
    const QString output =
        run(QStringLiteral("var q: TIBQuery; i: Integer; nom: string;\n"
                           "begin\n"
                           "  q := TIBQuery.Create(nil);\n"
                           "  for i := 1 to 3 do\n"
                           "  begin\n"
                           "    q.Close;\n"
                           "    if i = 2 then\n"
                           "      q.SQL.Text := 'select cast(NUM as varchar(10)) as NOM from T_FERME where NUM = :N'\n"
                           "    else\n"
                           "      q.SQL.Text := 'select NOM from T_FERME where NUM = :N';\n"
                           "    q.ParamByName('N').AsInteger := i;\n"
                           "    q.Open;\n"
                           "    nom := 'NO' + 'M';\n"
                           "    Print(q.FieldByName('NOM').AsString + '/' + q.FieldByName(nom).AsString + '/' +\n"
                           "      q.FieldByName('Nom').AsString);\n"
                           "  end;\n"
                           "end."));
    // The middle group is 2/2/2, the farm's number as text, and the third returns to the real name
    // once the first statement is set again.
    EXPECT_EQ(output, QStringLiteral("Ferme du Bourg/Ferme du Bourg/Ferme du Bourg|2/2/2|La Motte/La Motte/La Motte"));
}

// Exercises the cache without a database. Entries are compared by pointer, so the test proves that
// a name leads to the very object stored under it and not merely to a similar one.
TEST(FieldCacheTest, FindsEachSpellingByItsTextWhateverItsStorage)
{
    script::data::FieldCache cache;
    std::vector<std::shared_ptr<script::data::FieldObject>> fields;
    QStringList names;
    // More names than the cache compares by storage, so that some are found by hashing.
    for (int i = 0; i < 40; ++i) {
        names.append(QStringLiteral("CHAMP_%1").arg(i));
        // Null arguments are enough here, since the objects serve only as distinct identities and
        // no field value is read.
        fields.push_back(std::make_shared<script::data::FieldObject>(nullptr, nullptr));
        cache.insert(names.last(), fields.back());
    }
    // The second round looks up every name again, so a lookup that disturbed the cache's contents
    // during the first would be noticed.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            // Copying a QString shares its buffer, so this name has the storage of the inserted
            // one, while the one built below has equal text in a buffer of its own. Both must find
            // the same entry.
            const QString shared = names[i];
            const QString rebuilt = QStringLiteral("CHAMP_") + QString::number(i);
            for (const QString& name : {shared, rebuilt}) {
                const auto* found = cache.find(name);
                ASSERT_TRUE(found) << i;
                EXPECT_EQ(found->get(), fields[size_t(i)].get()) << i;
            }
        }
    EXPECT_FALSE(cache.find(QStringLiteral("champ_1"))); // spellings are distinct, as the database's were
    QString changed = names[3];
    // Index 6 is the digit after the six characters of CHAMP_. Writing there detaches the copy, so
    // names[3] and the cached key keep their text, and the append below makes the name CHAMP_9x,
    // which was never inserted.
    changed[6] = QLatin1Char('9'); // "CHAMP_9" would be wrong: the copy left the shared text
    changed.append(QLatin1Char('x'));
    EXPECT_FALSE(cache.find(changed));
    // Becomes XHAMP_5, as long as the stored CHAMP_5 and different only in its first character, so
    // matching on length or on the ending would not be enough.
    QString sameLength = names[5];
    sameLength[0] = QLatin1Char('X');
    EXPECT_FALSE(cache.find(sameLength));
    // names[0] still has the storage it was inserted with, so a cache that kept its storage
    // comparisons after clearing would wrongly find it.
    cache.clear();
    EXPECT_FALSE(cache.find(names[0]));
}
