// Times the desk of a contact on the loopback server: 2,000 elements across
// the six kinds (appointments, contact requests, letters to and from it,
// invoices, tasks), spread over the contact and the 20 companies linked to
// it, loaded in the extended view, from the call to the list filled, against
// the server's own time, in the same run, to prepare, run and fetch the same
// statement with the same values.
// Target: within the statement's time plus 50 ms, and under 150 ms (median).
// Needs the TAMRO_FB_ variables of the test server (scripts/firebird-server.sh).
#include "modules/contacts/UFrmBureau.h"

#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchServices;
using bench::exec;
using bench::median;
using bench::milliseconds;

// Also the base of the company numbers: fill() gives the companies 90001, 90002 and so on, which
// leaves 90000 to the contact alone.
constexpr int kContact = 90000;

// The contact, its companies, and the elements: one in six of each kind, on
// the contact or one of its companies in turn.
void fill(db::Database& database, int elements, int companies)
{
    exec(database,
         QStringLiteral("INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                        "NOM_INDIV, PNOM_INDIV) VALUES (%1, 0, 'A029', 0, 'LE GALL', 'Yann')")
             .arg(kContact));
    // The loop runs inside the server as one statement, so the rows need no round trip each. Each
    // arg() call replaces every occurrence of its marker, so the contact number is passed once
    // although %2 appears three times. Pass I = 1 creates company 90001 and links it to 90000.
    exec(database,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, RAISON_INDIV, "
                        "NOM_INDIV) VALUES (%2 + :I, 0, 'A029', 1, 'SOCIETE ' || :I, 'SOCIETE ' || :I); "
                        "INSERT INTO LIA_INDIV_SOC (NUM_INDIV_LIA, NUM_SOC_LIA, TYP_LIA) VALUES (%2, %2 + :I, 1); "
                        "I = I + 1; END END")
             .arg(companies)
             .arg(kContact));
    // With 20 companies, I = 25 gives C = 90000 + 25 mod 21 = 90004, K = 25 mod 6 = 1, hence a row
    // in GEN_APPEL_TEL, and D 25 hours before the fixed start, 2026-05-31 07:00. A remainder of 0
    // in C means the contact itself. K = 2 needs a second row to tie the letter to C, while K = 3
    // stores C in the letter. Numbers start at 100000 + I, so the two kinds sharing GEN_COURRIER
    // can't collide.
    exec(database,
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C INTEGER; DECLARE K INTEGER; "
             "DECLARE D TIMESTAMP; BEGIN WHILE (I < %1) DO BEGIN "
             "C = %2 + MOD(I, %3 + 1); K = MOD(I, 6); D = DATEADD(-I HOUR TO TIMESTAMP '2026-06-01 08:00'); "
             "IF (K = 0) THEN INSERT INTO GEN_PLANNING (NUM_PLAN, NUM_INDIV_PLAN, SEQ_INDIV_PLAN, NUM_CONS_PLAN, "
             "PRIVEE_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, LIBELLE_PLAN) VALUES (100000 + :I, :C, 0, 1, "
             "MOD(:I, 2), :D, DATEADD(1 HOUR TO :D), 'Visite ' || :I); "
             "IF (K = 1) THEN INSERT INTO GEN_APPEL_TEL (NUM_APPEL_TEL, NUM_INDIV_TEL, SEQ_INDIV_TEL, DATE_DEB_TEL, "
             "NUM_CONS_TEL, MOTIF_TEL) VALUES (100000 + :I, :C, 0, :D, 1, 'Rappel ' || :I); "
             "IF (K = 2) THEN BEGIN INSERT INTO GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CONS_COU, LIBELLE_COU) "
             "VALUES (100000 + :I, 'S', :D, 1, 'Lettre ' || :I); "
             "INSERT INTO LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) VALUES (100000 + :I, :C); END "
             "IF (K = 3) THEN INSERT INTO GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CONS_COU, LIBELLE_COU, "
             "NUM_EXPEDITEUR_COU) VALUES (100000 + :I, 'E', :D, 1, 'Reçu ' || :I, :C); "
             "IF (K = 4) THEN INSERT INTO FAC_COMMANDE (NUM_COM, NUM_INDIV_COM, DATE_COM, NUM_CONS_COM, LIBELLE_COM, "
             "DATE_CRE_COM, DATE_MOD_COM) VALUES (100000 + :I, :C, :D, 1, 'Facture ' || :I, :D, :D); "
             "IF (K = 5) THEN INSERT INTO GEN_TACHE (NUM_TAC, LIBELLE_TAC, NUM_CONS_TAC, NUM_INDIV_TAC, "
             "SEQ_INDIV_TAC, DATE_DEB_TAC) VALUES (100000 + :I, 'Tâche ' || :I, 1, :C, 0, :D); "
             "I = I + 1; END END")
             .arg(elements)
             .arg(kContact)
             .arg(companies));
}

// Measures prepare, execute and fetch only: the transaction starts before the clock, and the time
// is taken before the close and the commit.
double serverTime(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    // A read-only, read-committed transaction is enough, since the statement is only fetched. The
    // parameters have to be in place before start().
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    // The contact is the one the desk shows, and adviser 1 is both the session's user number set
    // in main and the adviser written on the elements by fill().
    statement.setParam(QStringLiteral("pNUM_INDIV"), kContact);
    statement.setParam(QStringLiteral("pNUM_CONS"), 1);
    statement.execute();
    // Execution alone doesn't bring the rows to the client, so they are all fetched and dropped to
    // make the time cover the full result.
    while (statement.fetch()) {}
    const double alone = milliseconds(timer);
    statement.close();
    transaction.commit();
    return alone;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt picks its platform plugin when the application object is built, so the variable must be
    // set before that. A value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testdb::ServerSettings::fromEnvironment())
        return bench::skipped("no test server: start one with scripts/firebird-server.sh and source its env file");
    // atoi() yields 0 for text that isn't a number, which max() raises to the minimum. Sixty
    // elements still give ten of each of the six kinds, and at least three rounds leave a median
    // to take.
    const int elements = argc > 1 ? std::max(60, atoi(argv[1])) : bench::sized(2000, 60);
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : bench::sized(15, 3);
    const int companies = 20;

    // Declared before the connection, so it is destroyed after it: locals go in reverse order, and
    // the database is closed before the test server object goes away.
    testdb::ServerTestDatabase server(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    fill(*database, elements, companies);

    BenchServices services(database.get());
    TStandInMainWindow main;
    // The environment points at locals of this function, so both pointers are cleared again before
    // main returns.
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    Session::current().userNumber = 1;

    TFrmBureau desk(nullptr, database.get());
    desk.resize(1000, 700);
    desk.show();
    desk.SetIndiv(kContact, false);
    // Taken after SetIndiv(), so that serverTime() runs the text the desk's own query holds for
    // this contact. It is read once and reused in every round.
    const QString sql = desk.QPlanning->sqlText();
    std::vector<double> ours;
    std::vector<double> alone;
    int shown = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        desk.LoadBureau();
        // Painting the list at once keeps its cost inside the measured time instead of leaving it
        // to a later event.
        desk.lstPlan->viewport()->repaint();
        ours.push_back(milliseconds(timer));
        // Run right after the desk's load in the same round, so that a slow spell of the machine
        // or server weighs on both medians alike.
        alone.push_back(serverTime(*database, sql));
        shown = desk.QPlanning->recordCount();
    }
    std::printf("Desk of a contact with %d elements and %d linked companies, extended view (%d listed, median of %d): "
                "LoadBureau %.1f ms; its statement alone %.1f ms (target: within its time + 50 ms, under 150 ms)\n",
                elements, companies, shown, rounds, median(ours), median(alone));
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    Session::current().userNumber = 0;
    return 0;
}
