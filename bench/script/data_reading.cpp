/*
 * Compares reading one table row by row from a script with the same loop written in C++.
 * measureDataReading prepares the database and, when needed, the table, then runs cppLoop and
 * scriptLoop in turn and prints the best time of each. Both loops select the same five columns and
 * fold every value into one number, so the two printed results can be checked against each other.
 * The script reaches the database through the default set on DataAccess and hands its number back
 * in the unit's variable Resultat, so both must be in place before scriptLoop runs.
 */
#include "bench/script/data_reading.h"

#include "bench/common/bench_database.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/script/data/dataaccess.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace benchscript {

namespace {

const QStringList kParams = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
constexpr int kRepeats = 5; // best of five: the figures of a loaded machine vary from run to run

// This loop and cppLoop must change together, or their times and results no longer compare. The
// row with ID 3 adds 3 + 3 to somme, 0.75 to montant and 5 + 7 characters ('Nom 3', 'Ville 3') to
// longueur.
const char* const kScriptLoop = R"(
var q: TIBQuery; somme: Int64; montant: Double; longueur: Integer;
begin
  q := TIBQuery.Create(nil);
  q.SQL.Text := 'select ID, NOM, VILLE, MONTANT, NB from BENCH_SCRIPT_ROW';
  q.Open;
  while not q.Eof do
  begin
    somme := somme + q.FieldByName('ID').AsInteger + q.FieldByName('NB').AsInteger;
    montant := montant + q.FieldByName('MONTANT').AsFloat;
    longueur := longueur + Length(q.FieldByName('NOM').AsString) + Length(q.FieldByName('VILLE').AsString);
    q.Next;
  end;
  q.Close;
  Resultat := somme + Round(montant) + longueur;
end.
)";

void createRows(db::Database& database, int rowCount)
{
    db::Transaction transaction(&database);
    transaction.start();
    {
        // The inner block releases the create statement before its transaction is committed.
        db::Statement create(&database, &transaction);
        create.prepare(QStringLiteral("create table BENCH_SCRIPT_ROW (ID integer not null primary key, "
                                      "NOM varchar(40), VILLE varchar(40), MONTANT double precision, NB smallint)"));
        create.execute();
    }
    // The table has to be committed before the fill is prepared, because Firebird makes a new
    // table usable to later statements only once its creation is committed.
    transaction.commit();
    transaction.start();
    db::Statement fill(&database, &transaction);
    // The row count is the block's input parameter, and the loop runs on the server. Row 1000
    // becomes 'Nom 1000', 'Ville 0', 250.0 and 0; NB stays between 0 and 99, well within a
    // smallint.
    fill.prepare(QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin"
                                " while (i < N) do begin"
                                " insert into BENCH_SCRIPT_ROW values (:i, 'Nom ' || :i, 'Ville ' || mod(:i, 1000),"
                                " :i * 0.25, mod(:i, 100)); i = i + 1; end end"));
    fill.setParam(0, rowCount);
    fill.execute();
    transaction.commit();
}

// Times from open to close; preparing the query object and the commit stay outside. An empty table
// gives a result of 0.
double cppLoop(db::Database& database, qint64* result)
{
    db::Transaction transaction(&database);
    db::Query query(&database, &transaction);
    query.setSql(QStringLiteral("select ID, NOM, VILLE, MONTANT, NB from BENCH_SCRIPT_ROW"));
    QElapsedTimer timer;
    timer.start();
    query.open();
    qint64 sum = 0;
    double amount = 0;
    qint64 length = 0;
    while (!query.eof()) {
        // The fields are looked up by name on every row because the script does so too; keeping
        // the field pointers would make the comparison uneven.
        sum +=
            query.fieldByName(QStringLiteral("ID"))->asInteger() + query.fieldByName(QStringLiteral("NB"))->asInteger();
        // Multiples of 0.25 are exact in binary, so the sum gathers no rounding error: 1,000 rows
        // give exactly 124875.
        amount += query.fieldByName(QStringLiteral("MONTANT"))->asDouble();
        length += query.fieldByName(QStringLiteral("NOM"))->asString().size()
            + query.fieldByName(QStringLiteral("VILLE"))->asString().size();
        query.next();
    }
    query.close();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    transaction.commit();
    *result = sum + qRound64(amount) + length;
    return seconds;
}

// Only the execution is timed, not the compilation. A compile error is printed with its position,
// leaves *result untouched and returns -1.
double scriptLoop(script::Unit& unit, qint64* result)
{
    script::Engine engine(&unit);
    // The loop executes several statements per row, so the limit is set high enough for large
    // tables.
    engine.setStepLimit(1'000'000'000);
    engine.setText(QString::fromUtf8(kScriptLoop));
    if (!engine.compile()) {
        std::fprintf(stderr, "compile error %s: %s\n", qPrintable(engine.errorPosition()),
                     qPrintable(engine.errorMessage()));
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    engine.execute();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *result = unit.findVariable(QStringLiteral("Resultat"))->value.toInteger();
    return seconds;
}

} // namespace

// The return value reports database errors only; a ratio that misses the target still returns
// true.
bool measureDataReading(const QString& databasePath, int rowCount)
{
    try {
        db::Database database;
        if (bench::prepareDatabase(database, databasePath, kParams, QStringLiteral("BENCH_SCRIPT_ROW"), rowCount))
            createRows(database, rowCount);
        // One unit serves all the script runs; Resultat is declared once and overwritten by each
        // run.
        script::Unit unit(&script::Unit::system());
        script::data::DataAccess::registerClasses(unit);
        // The function refers to the local database, so it may only be called while that object
        // exists.
        script::data::DataAccess::setDefaultDatabase([&database] { return &database; });
        unit.addVariable(QStringLiteral("Resultat"), QStringLiteral("Int64"), script::Value(0));

        // Starts above any real time, so that the first run replaces it.
        double bestCpp = 1e9;
        double bestScript = 1e9;
        qint64 cppResult = 0;
        qint64 scriptResult = 0;
        // Alternated, so that neither profits alone from a warm cache.
        for (int i = 0; i < kRepeats; ++i) {
            bestCpp = std::min(bestCpp, cppLoop(database, &cppResult));
            bestScript = std::min(bestScript, scriptLoop(unit, &scriptResult));
        }
        // Withdraws the function that refers to the local database before that object goes out of
        // scope.
        script::data::DataAccess::setDefaultDatabase({});
        std::printf("data loop, %d rows of 5 columns: db::Query in C++ %.3f s, TIBQuery in a script %.3f s: "
                    "ratio %.2f (target 1.5 or better; results %lld and %lld)\n",
                    rowCount, bestCpp, bestScript, bestScript / bestCpp, static_cast<long long>(cppResult),
                    static_cast<long long>(scriptResult));
        return true;
    } catch (const db::DatabaseError& error) {
        std::fprintf(stderr, "database error: %s\n", qPrintable(error.message()));
        return false;
    }
}

} // namespace benchscript
