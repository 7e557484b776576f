// The RMA import of the fourteen tables with 100,000 services (one
// individual and one part each) from an SQLite file read through ODBC, as
// the archive mode reads the Access file, on a fresh database; beside it, in
// the same run, the same reads and prepared inserts run bare through
// platform/extdb and platform/db on another fresh database, in one
// transaction. Prints rows per second. Target: at least 0.8 of the bare rate.

#include "bench/common/quick_mode.h"
#include "modules/analysis/RmaImport.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/extdb/connection_string.h"
#include "platform/extdb/source.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

// The inserts of makeArchive name no columns, so the order of the columns here is the order of its
// values and bind indexes. Three tables stay empty: CNASEA_O_SOCIET, CNASEA_V_GEN_IND_INDIVP and
// CNASEA_V_GEN_IND_SOCIET.
const char* const kTables[] = {
    "create table CNASEA_O_INDIV (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, NOM_INDIV text, "
    "PRENOM_INDIV text, DAT_NAIS_INDIV date, RUE_INDIV text, CP_INDIV text, COMMUNE_INDIV text, TEL_INDIV text)",
    "create table CNASEA_O_INDIVP (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, NOM_NAIS_INDIVP text)",
    "create table CNASEA_O_SOCIET (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, NUM_SIRET_SOCIET text)",
    "create table CNASEA_V_GEN_IND_INDIV (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, LIB_GEN_IND text)",
    "create table CNASEA_V_GEN_IND_INDIVP (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, LIB_GEN_IND "
    "text)",
    "create table CNASEA_V_GEN_IND_SOCIET (COD_SIT_INDIV text, NUM_INDIV integer, SEQ_INDIV integer, LIB_GEN_IND "
    "text)",
    "create table CNASEA_O_PREST (COD_SIT_PREST text, NUM_PREST integer, NUM_ADM_PREST text, COD_SIT_INDIV text, "
    "NUM_INDIV integer, SEQ_INDIV integer, COD_SIT_ACTION text, NUM_ACTION integer, NUM_UTILIS integer)",
    "create table CNASEA_O_ACTION (COD_SIT_ACTION text, NUM_ACTION integer, LIB_ACTION text, NUM_PROG integer)",
    "create table CNASEA_O_REFPRE (COD_REFPRE text, LIB_REFPRE text)",
    "create table CNASEA_O_UTILIS (NUM_UTILIS integer, NOM_UTILIS text, PRENOM_UTILIS text)",
    "create table CNASEA_O_VOLPRE (COD_SIT_PREST text, NUM_PREST integer, NUM_VOLPRE integer, NUM_ADM_VOLPRE text, "
    "DAT_DEPOT_VOLPRE date, DAT_CREAT_VOLPRE date, NUM_VOLACT integer)",
    "create table CNASEA_O_INDPRE (COD_SIT_PREST text, NUM_PREST integer, COD_SIT_INDIV text, NUM_INDIV integer, "
    "SEQ_INDIV integer)",
    "create table CNASEA_O_VOLACT (NUM_VOLACT integer, LIB_VOLACT text)",
    "create table CNASEA_O_PROG (NUM_PROG integer, LIB_PROG text)",
};

// An error is printed and the run goes on, so a message on stderr means that the figures printed
// later rest on an incomplete archive.
void exec(sqlite3* file, const char* sql)
{
    if (sqlite3_exec(file, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(file));
}

// Rows of one table through one prepared statement; each value from its row number.
void fillTable(sqlite3* file, const char* table, int placeholders, int rows,
               const std::function<void(sqlite3_stmt*, int)>& bind)
{
    // A table name cannot be a bound parameter, so it is put into the text. The number of
    // placeholders must equal the table's column count, or SQLite refuses the statement; 4 gives
    // "values (?, ?, ?, ?)".
    QString sql = QStringLiteral("insert into %1 values (").arg(QLatin1String(table));
    for (int i = 0; i < placeholders; ++i)
        sql += i ? QStringLiteral(", ?") : QStringLiteral("?");
    sql += u')';
    sqlite3_stmt* insert = nullptr;
    // The temporary byte array lives until the end of this call, which is long enough, as SQLite
    // compiles the text within it.
    sqlite3_prepare_v2(file, sql.toUtf8().constData(), -1, &insert, nullptr);
    for (int row = 1; row <= rows; ++row) {
        bind(insert, row);
        sqlite3_step(insert);
        // Makes the statement ready to run again. A reset keeps the bound values, so a bind
        // function has to set each index, or the previous row's value would be inserted again.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
}

// SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The callers pass temporaries that
// are gone before sqlite3_step runs, so a mere pointer would dangle. The index counts from 1.
void text(sqlite3_stmt* statement, int index, const QByteArray& value)
{
    sqlite3_bind_text(statement, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
}

// Writes six tables of one row per service and five of a single row: 6 * 100,000 + 5 = 600,005
// rows at full size. The numbers of the single rows are the ones the large tables refer to.
void makeArchive(const QString& path, int services)
{
    sqlite3* file = nullptr;
    sqlite3_open(path.toUtf8().constData(), &file);
    for (const char* table : kTables)
        exec(file, table);
    // One transaction for the whole filling; otherwise SQLite would commit to disk after each
    // insert, which would take far longer than the bench itself.
    exec(file, "begin");
    exec(file, "insert into CNASEA_O_ACTION values ('14', 1, 'Installation', 7)");
    exec(file, "insert into CNASEA_O_PROG values (7, 'Aides')");
    exec(file, "insert into CNASEA_O_VOLACT values (3, 'Conseil')");
    exec(file, "insert into CNASEA_O_UTILIS values (5, 'DUPONT', 'Anne')");
    exec(file, "insert into CNASEA_O_REFPRE values ('A', 'Accompagnement')");
    // An individual is identified by site '14', its number n and sequence 0; the tables below
    // repeat these three values to refer to it.
    fillTable(file, "CNASEA_O_INDIV", 10, services, [](sqlite3_stmt* s, int n) {
        text(s, 1, "14");
        sqlite3_bind_int(s, 2, n);
        sqlite3_bind_int(s, 3, 0);
        text(s, 4, "NOM" + QByteArray::number(n));
        text(s, 5, "Jean");
        // The day runs from 10 to 27, so it has two digits without padding and exists in whatever
        // month: n = 20 gives 1970-05-12.
        text(s, 6, "1970-05-" + QByteArray::number(10 + n % 18));
        text(s, 7, QByteArray::number(n % 90) + " rue de la Gare");
        text(s, 8, "35000");
        text(s, 9, "RENNES");
        // Adding 100000 keeps six digits, so the number has ten: n = 42 gives 0299100042.
        text(s, 10, "0299" + QByteArray::number(100000 + n));
    });
    // Both tables have the same shape, the three key columns and one text, so one function fills
    // them.
    for (const char* table : {"CNASEA_O_INDIVP", "CNASEA_V_GEN_IND_INDIV"})
        fillTable(file, table, 4, services, [](sqlite3_stmt* s, int n) {
            text(s, 1, "14");
            sqlite3_bind_int(s, 2, n);
            sqlite3_bind_int(s, 3, 0);
            text(s, 4, "G" + QByteArray::number(n));
        });
    // Service n belongs to individual n and refers to action 1 and user 5, inserted above.
    fillTable(file, "CNASEA_O_PREST", 9, services, [](sqlite3_stmt* s, int n) {
        text(s, 1, "14");
        sqlite3_bind_int(s, 2, n);
        text(s, 3, "ADM" + QByteArray::number(n));
        text(s, 4, "14");
        sqlite3_bind_int(s, 5, n);
        sqlite3_bind_int(s, 6, 0);
        text(s, 7, "14");
        sqlite3_bind_int(s, 8, 1);
        sqlite3_bind_int(s, 9, 5);
    });
    // One part, number 1, for a service; its last column refers to row 3 of CNASEA_O_VOLACT.
    fillTable(file, "CNASEA_O_VOLPRE", 7, services, [](sqlite3_stmt* s, int n) {
        text(s, 1, "14");
        sqlite3_bind_int(s, 2, n);
        sqlite3_bind_int(s, 3, 1);
        text(s, 4, "VOL" + QByteArray::number(n));
        text(s, 5, "2024-01-" + QByteArray::number(10 + n % 18));
        text(s, 6, "2024-02-" + QByteArray::number(10 + n % 18));
        sqlite3_bind_int(s, 7, 3);
    });
    // Links service n to individual n, the same pair as in CNASEA_O_PREST.
    fillTable(file, "CNASEA_O_INDPRE", 5, services, [](sqlite3_stmt* s, int n) {
        text(s, 1, "14");
        sqlite3_bind_int(s, 2, n);
        text(s, 3, "14");
        sqlite3_bind_int(s, 4, n);
        sqlite3_bind_int(s, 5, 0);
    });
    // Committed and closed before main opens the file through ODBC, so the readers find the
    // complete data and no lock.
    exec(file, "commit");
    sqlite3_close(file);
}

// The bare sequence: each table read through extdb and written through one
// prepared insert of its columns, in one transaction.
qint64 bare(db::Database& database, const QString& connection)
{
    extdb::Source source(connection);
    db::Transaction transaction(&database);
    transaction.start();
    qint64 rows = 0;
    // The list of tables and their targets comes from the import itself, so the two runs cover the
    // same steps in the same order, also after a step is added or removed.
    for (const RmaImport::Step& step : RmaImport::steps()) {
        const QString table = RmaImport::sourceTable(step.source, RmaImport::Mode::Archive);
        extdb::Reader reader = source.read(table);
        QStringList names;
        QStringList markers;
        for (const QString& name : reader.columnNames()) {
            // Quoted names are case-sensitive in Firebird, which stores names created without
            // quotes in upper case, hence the conversion before quoting.
            names << db::quoteIdentifier(name.toUpper());
            markers << QStringLiteral("?");
        }
        // Prepared once per table, as the columns differ from one to the next. Source columns A
        // and B give two names and two markers, "(?,?)". The source's column names must therefore
        // exist in the target.
        db::Statement insert(&database, &transaction);
        insert.prepare(
            QStringLiteral("insert into %1 (%2) values (%3)").arg(step.target, names.join(u','), markers.join(u',')));
        while (reader.next()) {
            // Parameters count from 0 here, in the order in which the names were collected, so
            // column and marker share one index.
            for (int column = 0; column < names.size(); ++column)
                insert.setParam(column, reader.value(column));
            insert.execute();
            ++rows;
        }
    }
    // Inside the time main measures, so the cost of making the rows permanent counts.
    transaction.commit();
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int services = bench::sized(100000, 500);
    QTemporaryDir folder;
    const QString archive = folder.filePath(QStringLiteral("rma.sqlite"));
    makeArchive(archive, services);
    const QString connection = extdb::sqliteConnectionString(archive);

    // A copy for each run: the second one would otherwise write into tables the first has already
    // filled.
    auto bareDatabase = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
    auto importDatabase = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());

    QElapsedTimer timer;
    timer.start();
    const qint64 rows = bare(*bareDatabase, connection);
    const double bareSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    RmaImport::run(*importDatabase, connection, RmaImport::Mode::Archive, {}, nullptr);
    const double importSeconds = timer.nsecsElapsed() / 1e9;
    // Read after the clock has been stopped. Printed beside the number of services, it shows
    // whether the import really wrote its individuals.
    const qint64 imported =
        testdb::firstValue(*importDatabase, QStringLiteral("select count(*) from RMA_O_INDIV")).toLongLong();

    std::printf("%d services, %lld rows in the fourteen tables (%lld individuals imported)\n", services,
                static_cast<long long>(rows), static_cast<long long>(imported));
    std::printf("bare reads and inserts: %9.0f rows/s (%.2f s)\n", rows / bareSeconds, bareSeconds);
    // The rows counted by the bare run serve for both rates, so their ratio comes down to the two
    // times: 10 s bare and 12.5 s for the import give 0.80.
    std::printf("RMA import:             %9.0f rows/s (%.2f s)\n", rows / importSeconds, importSeconds);
    std::printf("import / bare:          %.2f (target 0.80 or better)\n", bareSeconds / importSeconds);
    return 0;
}
