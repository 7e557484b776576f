// Times an incoming call: from the "ruo:" line received by the running
// instance to the first matching card opened, through the stored script
// FS_TEL_ENTRANT and the phone-number search, over 200,000 contacts. Next to
// it, in the same run, the server's own time to prepare, run and read the
// search statement with the same number, and the same statement written with
// STRREPLACE. Target: our time within the statement's own plus 100 ms.
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainData.h"
#include "shell/UFormFactoryRuoServices.h"
#include "shell/UTelephony.h"
#include "db/testing/embedded_test_database.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using bench::median;
using bench::milliseconds;

// Runs one statement in a transaction of its own and commits it, so whatever it creates or inserts
// is visible to the transactions started later in the run.
void exec(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.start();
    {
        // The inner block ends the statement's life before the commit, so no statement is still
        // open on the transaction when it closes.
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
    }
    transaction.commit();
}

// Returns the first column of the first row as an integer, or 0 when the statement yields no row.
int count(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.start();
    int value = 0;
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        if (statement.fetch())
            value = statement.value(0).toInt();
    }
    transaction.commit();
    return value;
}

// A third of the numbers plain, a third with dots, a third with blanks; the mobiles likewise.
void fill(db::Database& database, int rows)
{
    // The table is created only when the catalogue does not list it; Firebird stores unquoted
    // names in capitals, hence the capitals in the comparison. The creation is committed by its
    // own exec call, because the insert below cannot be prepared against a table that is not yet
    // committed.
    if (count(database, QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = 'GEN_INDIV'"))
        == 0)
        exec(database,
             QStringLiteral("create table GEN_INDIV (NUM_INDIV integer not null, SEQ_INDIV integer not null, "
                            "NUM_TEL_INDIV varchar(20), NUM_PORT_INDIV varchar(20), EST_SOC_INDIV integer, "
                            "NOM_INDIV varchar(40), PNOM_INDIV varchar(40), "
                            "primary key (NUM_INDIV, SEQ_INDIV))"));
    // The whole fill runs inside the server as one block, without a round trip per row. Row 3 gets
    // the telephone 0200000003, row 4 gets 02.00.00.00.04 and row 5 gets 02 00 00 00 05. The
    // mobile is written without separators (0600000004 for row 4) and is null when the row number
    // leaves 2 after division by 3. NUM_INDIV is the row number, so filling a table that already
    // holds these rows would break its primary key.
    exec(database,
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D VARCHAR(10); DECLARE M VARCHAR(10); "
             "DECLARE T VARCHAR(20); DECLARE P VARCHAR(20); "
             "BEGIN WHILE (I < %1) DO BEGIN "
             "D = '02' || LPAD(I, 8, '0'); M = '06' || LPAD(I, 8, '0'); "
             "IF (MOD(I, 3) = 0) THEN BEGIN T = D; P = M; END "
             "ELSE IF (MOD(I, 3) = 1) THEN BEGIN "
             "T = SUBSTRING(D FROM 1 FOR 2) || '.' || SUBSTRING(D FROM 3 FOR 2) || '.' || SUBSTRING(D FROM 5 FOR 2) "
             "|| '.' || SUBSTRING(D FROM 7 FOR 2) || '.' || SUBSTRING(D FROM 9 FOR 2); P = M; END "
             "ELSE BEGIN "
             "T = SUBSTRING(D FROM 1 FOR 2) || ' ' || SUBSTRING(D FROM 3 FOR 2) || ' ' || SUBSTRING(D FROM 5 FOR 2) "
             "|| ' ' || SUBSTRING(D FROM 7 FOR 2) || ' ' || SUBSTRING(D FROM 9 FOR 2); P = NULL; END "
             "INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, NUM_TEL_INDIV, NUM_PORT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
             "PNOM_INDIV) VALUES (:I, 0, :T, :P, MOD(:I, 2), 'NOM' || :I, 'Prénom' || :I); "
             "I = I + 1; END END")
             .arg(rows));
}

// The statement alone, prepared, run and read to its end.
double serverTime(db::Database& database, const QString& sql, const QString& number)
{
    // The clock starts before the transaction and is read after the commit, so the result includes
    // opening and closing the transaction as well as the statement.
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(&database);
    transaction.start();
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        // The number is bound by name, so the SQL passed in must contain the parameter PNUM_TEL;
        // the STRREPLACE variant keeps it because only the function name is changed.
        statement.setParam(QStringLiteral("PNUM_TEL"), number);
        statement.execute();
        // Rows are read and dropped until none is left, since the server may still be searching
        // while rows are being fetched.
        while (statement.fetch()) {}
    }
    transaction.commit();
    return milliseconds(timer);
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt reads this variable when the application object is built, so it has to be set first. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The first argument sets the number of contacts, with a floor of 1000. Text that is not a
    // number gives 0 from atoi and so also ends up at 1000.
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : bench::sized(200000, 1000);
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : bench::sized(15, 3);
    ui::MessageRecorder messages;

    TGlobalFunction functions;
    std::unique_ptr<testdb::ServerTestDatabase> serverDatabase;
    // The database name has to be set before ConnectDataBase in both branches; the rest of the run
    // uses the connection held by functions and does not depend on which branch was taken.
    if (const std::optional<testdb::ServerSettings> settings = testdb::ServerSettings::fromEnvironment()) {
        serverDatabase = std::make_unique<testdb::ServerTestDatabase>();
        functions.DBBrelac->setDatabaseName(serverDatabase->connectionString());
        functions.ConnectDataBase(settings->adminUser, settings->adminPassword);
        std::printf("On the loopback server %s\n", qPrintable(settings->server));
    } else {
        functions.DBBrelac->setDatabaseName(testdb::EmbeddedTestDatabase::freshCopy());
        // The embedded Firebird engine does not check passwords, so an empty one is enough here.
        functions.ConnectDataBase(QStringLiteral("SYSDBA"), QString());
        std::printf("On the embedded engine (no loopback server in the environment)\n");
    }
    db::Database& database = *functions.DBBrelac;
    std::printf("Filling %d contacts...\n", rowCount);
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(database, rowCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    TMainData mainData(&functions);
    // Empty means that no card has been opened for the current line. The card callback fills it
    // and each round empties it again.
    std::optional<double> cardOpened;
    QElapsedTimer lineTimer;
    // The first function hands over the connection. The second is called when a card opens and
    // keeps only the first time, so further matches for the same number do not overwrite it.
    TTelephony telephony([&database] { return &database; },
                         [&](int, int, const QString&) {
                             if (!cardOpened)
                                 cardOpened = milliseconds(lineTimer);
                         });
    // Calls made through the form factory services reach this telephony object. The handler refers
    // to a local variable, so it is removed again before main returns.
    TFormFactoryRuoServices::instance().setIncomingCallHandler(
        [&telephony](const QString& number) { return telephony.OpenIncommingCall(number); });

    QString strReplaceSql = QString::fromLatin1(TTelephony::IncomingCallSql);
    // The replacement is case-sensitive and touches only the lower-case spelling "replace(",
    // leaving the rest of the statement identical for the comparison.
    strReplaceSql.replace(QStringLiteral("replace("), QStringLiteral("STRREPLACE("));

    std::vector<double> ours;
    std::vector<double> server;
    std::vector<double> withStrReplace;
    for (int round = 0; round < rounds; ++round) {
        // Numbers of each stored form, spread over the table.
        const int row = int((qint64(round) * 7919 * 13) % rowCount);
        // This rebuilds the bare ten digits that fill derived from the same row. With 200,000
        // contacts, round 1 gives row 102947 and the number 0200102947, which is stored as 02 00
        // 10 29 47, so the search has to match across the separators.
        const QString number = QStringLiteral("02") + QString::number(row).rightJustified(8, u'0');
        cardOpened.reset();
        lineTimer.start();
        // The card time is checked as soon as this call returns, so the card must be opened within
        // the call to count.
        telephony.AppInstanceCmdLineReceived({QStringLiteral("ruo:appel:") + number});
        // A round without a card adds nothing to the three lists, which keeps them the same
        // length, and makes the exit code 1 at the end.
        if (!cardOpened) {
            std::printf("  %s: no card (%s)\n", qPrintable(number), qPrintable(messages.lastText()));
            continue;
        }
        // Both statements are timed with the number just called, so the three figures of a round
        // concern the same row.
        const double alone = serverTime(database, QString::fromLatin1(TTelephony::IncomingCallSql), number);
        const double udf = serverTime(database, strReplaceSql, number);
        ours.push_back(*cardOpened);
        server.push_back(alone);
        withStrReplace.push_back(udf);
        std::printf("  %s (row %d): card after %.1f ms, statement %.1f ms, with STRREPLACE %.1f ms\n",
                    qPrintable(number), row, *cardOpened, alone, udf);
        std::fflush(stdout);
    }
    // The share printed as ours is the difference between two medians, not the median of the
    // differences per round.
    std::printf("Line to card (median of %zu): %.1f ms; statement alone %.1f ms; with STRREPLACE %.1f ms; "
                "our part %.1f ms (target < 100 ms)\n",
                ours.size(), median(ours), median(server), median(withStrReplace), median(ours) - median(server));
    TFormFactoryRuoServices::instance().setIncomingCallHandler({});
    // The exit code tells only whether every round opened a card; a missed time target is printed
    // but does not fail the run.
    return ours.size() == size_t(rounds) ? 0 : 1;
}
