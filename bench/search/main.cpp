// Times the list window's type-ahead search: from the moment the delay runs
// out to the first page painted in the grid, against the server's own time to
// prepare, run and fetch the first page of the very same statement in the same
// run. Target: our part (the difference) under 100 ms median.
#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UMainLstData.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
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

// A list window whose only addition to TFMainLstData is its query on the generated table. As it
// declares Q_OBJECT in a .cpp file, main.moc has to be included at the end.
class TFBenchContacts : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFBenchContacts(QWidget* parent = nullptr) : TFMainLstData(parent)
    {
        // The order on NOM_CT is the one that the index created in fill can serve.
        QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, PRENOM_CT, VILLE_CT, CP_CT, TEL_CT"),
                                  QStringLiteral("from BENCH_CONTACT"), QStringLiteral("order by NOM_CT")});
    }
};

void fill(db::Database& database, int rows)
{
    exec(database,
         QStringLiteral("CREATE TABLE BENCH_CONTACT (NUM_CT INTEGER NOT NULL PRIMARY KEY, NOM_CT VARCHAR(60), "
                        "PRENOM_CT VARCHAR(40), VILLE_CT VARCHAR(60), CP_CT VARCHAR(10), TEL_CT VARCHAR(20))"));
    exec(database, QStringLiteral("CREATE INDEX IX_BENCH_NOM ON BENCH_CONTACT (NOM_CT)"));
    // Names made of syllables, so that 3-letter searches find a few per cent of the rows.
    exec(
        database,
        QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE S VARCHAR(200) = 'BAR,BEL,COR,DAN,DUR,FAL,GAR,LEM,MAR,MOR,"
            "NOR,PAR,RIC,ROB,SAL,TAN,VAL,VER,'; DECLARE N INTEGER; "
            "BEGIN WHILE (I < %1) DO BEGIN "
            "N = MOD(I * 7, 18); "
            "INSERT INTO BENCH_CONTACT VALUES (:I, SUBSTRING(:S FROM 4 * MOD(:I, 18) + 1 FOR 3) || "
            "LOWER(SUBSTRING(:S FROM 4 * :N + 1 FOR 3)) || 'in', 'Prénom' || MOD(:I, 500), "
            "'Ville ' || SUBSTRING(:S FROM 4 * MOD(:I / 18, 18) + 1 FOR 3), LPAD(MOD(:I, 95000), 5, '0'), "
            "'03 ' || LPAD(MOD(:I * 13, 100000000), 8, '0')); "
            "I = I + 1; END END")
            .arg(rows));
}

} // namespace

// Takes the number of rows and of rounds as optional arguments, raised to at least 1000 and 3.
// Each round searches through the form first, then times the form's own statement directly on the
// server.
int main(int argc, char* argv[])
{
    // Set only when the caller has not chosen a platform, and before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rowCount = argc > 1 ? std::max(1000, atoi(argv[1])) : bench::sized(200000, 1000);
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : bench::sized(15, 3);

    std::printf("Filling %d rows...\n", rowCount);
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    fill(*database, rowCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    BenchServices services(database.get());
    services.params.insert(QStringLiteral("OPT_RECH_FRAPPE"), QStringLiteral("OUI"));
    services.params.insert(QStringLiteral("OPT_TIME_FRAPPE"), QStringLiteral("600"));
    // The key ends in FBENCH, the code given to CreateLstData below, and lists four columns of the
    // generated table. The parameters are in place before the form is created.
    services.params.insert(QStringLiteral("SEARCH_FBENCH"), QStringLiteral("NOM_CT;PRENOM_CT;VILLE_CT;TEL_CT"));
    TStandInMainWindow main;
    main.show();
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    TClassRegistry::instance().RegisterWidgetClass<TFBenchContacts>(QStringLiteral("TFBenchContacts"));
    auto* form = qobject_cast<TFMainLstData*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFBenchContacts"), QStringLiteral("FBENCH"),
                                               QStringLiteral("BENCH:Contacts"), 0, true, true, false));
    QApplication::processEvents();
    const int pageRows = std::max(20, form->gridData->viewport()->height() / 17);

    const char* searches[] = {"mar", "dur", "bel", "ver", "sal", "cor", "lem", "rob", "tan", "nor", "gar", "val"};
    std::vector<double> ours;
    std::vector<double> server;
    std::vector<double> overhead;
    for (int round = 0; round < rounds; ++round) {
        // The twelve texts are reused in a cycle: round 12 searches "mar" again, so 15 rounds use
        // the first three twice.
        const QString text = QString::fromLatin1(searches[round % (sizeof searches / sizeof *searches)]);
        form->edSearch->setText(text);
        // Called before the clock starts, so handling the key itself is not part of the figure.
        form->Search(QString(), false); // as a key release would

        QElapsedTimer timer;
        timer.start();
        // Called directly rather than waiting for the timer, so the typing delay stays out of the
        // time.
        form->tmSearchTimer(); // the delay ran out
        // Paints immediately, so the measured time ends with the rows drawn and not merely loaded.
        form->gridData->viewport()->repaint();
        const double shown = milliseconds(timer);

        // The server alone: the same statement, prepared, run and fetched to its first page.
        const QString sql = form->QData->sqlText();
        db::Transaction transaction(database.get());
        // Started before the server's clock; the close and the commit likewise fall after the
        // reading.
        transaction.start();
        QElapsedTimer serverTimer;
        serverTimer.start();
        db::Statement statement(database.get(), &transaction);
        statement.prepare(sql);
        statement.execute();
        int fetched = 0;
        // Stops at a full page or at the last match, whichever comes first, without fetching a row
        // beyond the page.
        while (fetched < pageRows && statement.fetch())
            ++fetched;
        const double alone = milliseconds(serverTimer);
        statement.close();
        transaction.commit();

        ours.push_back(shown);
        server.push_back(alone);
        // The difference is kept per round, so the final figure is a median of differences, not a
        // difference of medians. With 30, 50 and 90 ms shown against 10, 45 and 20 ms on the
        // server it is 20, whereas subtracting the medians would give 30.
        overhead.push_back(shown - alone);
        std::printf("  \"%s\": shown in %.1f ms, server %.1f ms, %d rows on the page\n", qPrintable(text), shown, alone,
                    fetched);
    }
    std::printf(
        "Search to first page (median of %d): %.1f ms; server alone %.1f ms; our part %.1f ms (target < 100 ms)\n",
        rounds, median(ours), median(server), median(overhead));
    // The form is closed while its services still exist; the global pointers to main's local
    // objects are cleared afterwards.
    TFormFactory::instance().CloseAllMDIForm();
    QApplication::processEvents();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    return 0;
}

#include "main.moc"
