// Times the side panel's person search on the loopback server: from the
// search timer's firing to the first 100 rows shown, against the server's own
// time to prepare and run the very same statement with the same value and
// fetch its first 100 rows, in the same run; then the rows' memory after a
// broad search. Targets: the panel within the statement's time plus 100 ms
// (the three-column "%...%" search reads the whole view, so the statement is
// the floor), memory bounded by the rows fetched, not by the rows matching.
// Needs the TAMRO_FB_ variables of the test server (scripts/firebird-server.sh).
#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "modules/contacts/UFrmToolIndiv.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchServices;
using bench::exec;
using bench::median;
using bench::milliseconds;

// Names and communes made of syllables, so that a three-letter text finds a
// few per cent of the contacts.
void fill(db::Database& database, int rows)
{
    exec(
        database,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE S VARCHAR(200) = 'BAR,BEL,COR,DAN,DUR,FAL,GAR,LEM,MAR,"
            "MOR,NOR,PAR,RIC,ROB,SAL,TAN,VAL,VER,'; "
            "BEGIN WHILE (I < 18) DO BEGIN "
            "INSERT INTO REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) VALUES (LPAD(:I, 5, '0'), "
            "'SAINT-' || SUBSTRING(:S FROM 4 * :I + 1 FOR 3) || 'OU'); I = I + 1; END "
            "I = 0; WHILE (I < %1) DO BEGIN "
            "INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV, "
            "NUM_INSEE_COMMUNE_INDIV) VALUES (:I + 1, 0, 'A029', MOD(:I, 3), "
            "SUBSTRING(:S FROM 4 * MOD(:I, 18) + 1 FOR 3) || SUBSTRING(:S FROM 4 * MOD(:I * 7, 18) + 1 FOR 3) || 'IN', "
            "'Prénom' || MOD(:I, 500), LPAD(MOD(:I / 18, 18), 5, '0')); "
            "I = I + 1; END END")
            .arg(rows));
}

struct ServerTime {
    double ms;
    int rows;
};

// The server alone: the statement the panel ran, with its value, prepared,
// run and fetched to its first block.
ServerTime serverAlone(db::Database& database, const db::Query& panelQuery)
{
    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(panelQuery.sqlText());
    statement.setParam(QStringLiteral("PRECHERCHE"), panelQuery.param(QStringLiteral("PRECHERCHE")));
    statement.execute();
    int fetched = 0;
    while (fetched < TFrmToolIndiv::kFirstRows && statement.fetch())
        ++fetched;
    const double ms = milliseconds(timer);
    statement.close();
    transaction.commit();
    return {ms, fetched};
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (!testdb::ServerSettings::fromEnvironment()) {
        return bench::skipped("no test server: start one with scripts/firebird-server.sh and source its env file");
    }
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : bench::sized(200000, 1000);
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : bench::sized(15, 3);

    std::printf("Filling %d contacts on the loopback server...\n", rowCount);
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    testdb::ServerTestDatabase server;
    std::unique_ptr<db::Database> database = server.connectAdmin();
    fill(*database, rowCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    BenchServices services(database.get());
    services.params.insert(QStringLiteral("OPT_RECH_FRAPPE"), QStringLiteral("OUI"));
    services.params.insert(QStringLiteral("OPT_TIME_FRAPPE"), QStringLiteral("600"));
    TStandInMainWindow main;
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    {
        TFrmToolIndiv panel;
        panel.resize(360, 800);
        panel.show();
        panel.Load();
        QApplication::processEvents();

        const char* texts[] = {"mar", "dur", "bel", "ver", "sal", "cor", "lem", "rob", "tan", "nor", "gar", "val"};
        // Rounds alternate which of the two runs first, so that neither always
        // finds the server's cache warmed by the other.
        int round = 0;
        const auto measure = [&](const QString& text, std::vector<double>& differences) {
            panel.edRecherche->setText(text);
            const bool serverFirst = round++ % 2 == 1;
            ServerTime serverTime{0, 0};
            if (serverFirst) {
                panel.tmSearchTimer();
                serverTime = serverAlone(*database, *panel.QSIndiv);
            }
            QElapsedTimer timer;
            timer.start();
            panel.tmSearchTimer(); // the timer fired
            panel.dbgSearch->viewport()->repaint();
            const double shown = milliseconds(timer);
            if (!serverFirst)
                serverTime = serverAlone(*database, *panel.QSIndiv);
            differences.push_back(shown - serverTime.ms);
            std::printf("  \"%s\": shown in %.1f ms, server %.1f ms, %d rows fetched\n", qPrintable(text), shown,
                        serverTime.ms, serverTime.rows);
            return std::pair<double, double>(shown, serverTime.ms);
        };

        std::vector<double> ours, alone, difference, oursNone, aloneNone, differenceNone;
        for (int i = 0; i < rounds; ++i) {
            const auto [shown, server] =
                measure(QString::fromLatin1(texts[i % (sizeof texts / sizeof *texts)]), difference);
            ours.push_back(shown);
            alone.push_back(server);
        }
        for (int i = 0; i < std::max(4, rounds / 3); ++i) {
            const auto [shown, server] = measure(QStringLiteral("zzq"), differenceNone);
            oursNone.push_back(shown);
            aloneNone.push_back(server);
        }
        std::printf("Three letters (median of %d): panel %.1f ms, statement alone %.1f ms, median difference %.1f ms "
                    "(target < 100 ms)\n",
                    rounds, median(ours), median(alone), median(difference));
        std::printf("Nothing found (median of %d): panel %.1f ms, statement alone %.1f ms, median difference %.1f ms "
                    "(target < 100 ms)\n",
                    int(oursNone.size()), median(oursNone), median(aloneNone), median(differenceNone));

        panel.edRecherche->setText(QString());
        panel.tmSearchTimer();
        panel.dbgSearch->viewport()->repaint();
        std::printf("Broad search (every contact matches): %d rows fetched, %lld bytes held for them\n",
                    panel.QSIndiv->recordCount(), static_cast<long long>(panel.QSIndiv->rowMemory()));
    }
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    return 0;
}
