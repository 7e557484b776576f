// Times the knowledge-base search for three words, from "Rechercher" to both
// grids painted, and the communes list's "France entière" tab, from the tab
// chosen to its grid painted, each against the time the same statements take
// alone (prepare, run and fetch what the window fetches) in the same run.
// Target: within the statements' own time plus 50 ms (median).
#include "modules/analysis/UAM021A.h"
#include "modules/analysis/UAM035C.h"

#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
#include "db/testing/server_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using bench::exec;
using bench::median;
using bench::milliseconds;

// Supplies just enough of the application's services for the two windows to run without the real
// main program: access is granted for everything, while modules and options are reported as off.
class BenchServices : public TFormServices {
public:
    // The connection is borrowed, so it must outlive this object; main declares the database first
    // for that reason.
    explicit BenchServices(db::Database* database) : m_database(database) {}
    db::Database* database() override { return m_database; }
    // A parameter that was never set comes back as an empty string. Values set by a window last as
    // long as this object and are not written to the database.
    QString GetParam(const QString& IDParam) override { return params.value(IDParam); }
    void SetParam(const QString& IDParam, const QString& ValueParam) override { params.insert(IDParam, ValueParam); }
    bool AllowAccess(const QString&, int) override { return true; }
    bool ModuleActive(const QString&) override { return false; }
    qint64 sessionNumber() override { return 1; }
    bool GetOption(const QString&) override { return false; }
    void SetOption(const QString&, bool) override {}
    QHash<QString, QString> params;

private:
    db::Database* m_database;
};

// The keyword statement cuts its syllables from a list in which each takes 4 characters with its
// comma, so syllable k starts at 4k + 1. Entry 23 takes syllable 3, "dan", then 23 / 20 = 1,
// "bel", then 23 / 7 = 3, "dan" with "ine" added, which gives "danbel danine". Entry 24 is a
// multiple of 3, so its first syllable is in capitals: "DURbel danine".
void fill(db::Database& database, int entries, int communes)
{
    // Creates themes 930001 to 930012, the same range that the entries below compute for
    // THEME_BCN, so each entry has an existing theme.
    exec(database,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 12) DO BEGIN "
                        "INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                        "VALUES (930000 + :I, 930, 'Thème ' || :I, :I); I = I + 1; END END"));
    // Keywords drawn from 40 syllable pairs, some in capitals.
    exec(database,
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE S VARCHAR(200) = 'bar,bel,cor,dan,dur,fal,gar,"
             "lem,mar,mor,nor,par,ric,rob,sal,tan,val,ver,lai,ble,'; BEGIN WHILE (I < %1) DO BEGIN "
             "INSERT INTO BCN_GEN (NUM_BCN, QUESTION_BCN, REPONSE_BCN, THEME_BCN, MOT_CLEF_BCN) VALUES (:I + 1, "
             "'Question ' || :I || ' sur le ' || SUBSTRING(:S FROM 4 * MOD(:I, 20) + 1 FOR 3) || 'ec', "
             "'Réponse détaillée numéro ' || :I, 930001 + MOD(:I, 12), "
             "IIF(MOD(:I, 3) = 0, UPPER(SUBSTRING(:S FROM 4 * MOD(:I, 20) + 1 FOR 3)), "
             "SUBSTRING(:S FROM 4 * MOD(:I, 20) + 1 FOR 3)) || SUBSTRING(:S FROM 4 * MOD(:I / 20, 20) + 1 FOR 3) "
             "|| ' ' || SUBSTRING(:S FROM 4 * MOD(:I / 7, 20) + 1 FOR 3) || 'ine'); I = I + 1; END END")
             .arg(entries));
    // Commune 200 gets D = 11 and 200 / 95 = 2, hence the INSEE number 11002 and the postal code
    // 11002. The three-digit part keeps the numbers distinct up to 95,000 communes. Each commune
    // gets exactly one postal code, inserted after it under the same number.
    exec(database,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE D INTEGER; BEGIN WHILE (I < %1) DO BEGIN "
                        "D = 1 + MOD(:I, 95); "
                        "INSERT INTO REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM, NUM_INSEE_DEPT_COM) VALUES ("
                        "LPAD(:D, 2, '0') || LPAD(:I / 95, 3, '0'), 'COMMUNE ' || :I, LPAD(:D, 2, '0')); "
                        "INSERT INTO REF_COD_POSTAL (NUM_INSEE_COM_CP, CODE_POSTAL_CP, CEDEX_CP) VALUES ("
                        "LPAD(:D, 2, '0') || LPAD(:I / 95, 3, '0'), :D * 1000 + MOD(:I / 95, 1000), 0); "
                        "I = I + 1; END END")
             .arg(communes));
}

// The statement alone: prepared, run and fetched as far as the window fetches.
double statementTime(db::Database& database, const QString& sql, const QStringList& words, int rows)
{
    // A negative row count means fetch everything; otherwise reading stops after that many steps
    // or at the end of the data, whichever comes first. The clock is read before the query is
    // closed and the transaction committed, so neither is counted.
    db::Transaction transaction(&database);
    QElapsedTimer timer;
    timer.start();
    db::Query query(&database, &transaction);
    query.setSql(sql);
    for (int word = 0; word < words.size(); ++word) {
        // Each word is bound twice, in lower case and in capitals: "DAN" as the second word
        // becomes W1L = "dan" and W1U = "DAN". These names must agree with those in the window's
        // SQL. With an empty word list nothing is bound, as for the communes.
        query.setParam(QStringLiteral("W%1L").arg(word), words[word].toLower());
        query.setParam(QStringLiteral("W%1U").arg(word), words[word].toUpper());
    }
    query.open();
    if (rows < 0)
        query.fetchAll();
    else
        for (int fetched = 0; fetched < rows && !query.eof(); ++fetched)
            query.next();
    const double alone = milliseconds(timer);
    query.close();
    transaction.commit();
    return alone;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The first argument sets the number of entries, at least 100, and the second the number of
    // rounds, at least 3. The number of communes cannot be changed from the command line.
    const int entryCount = argc > 1 ? std::max(100, atoi(argv[1])) : bench::sized(50000, 500);
    const int communeCount = bench::sized(35000, 500);
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : bench::sized(11, 3);

    // Declared before the connection, so it is destroyed after it: the connection closes while the
    // test database object still exists.
    std::unique_ptr<testdb::ServerTestDatabase> serverDatabase;
    std::unique_ptr<db::Database> database;
    if (const std::optional<testdb::ServerSettings> settings = testdb::ServerSettings::fromEnvironment()) {
        serverDatabase = std::make_unique<testdb::ServerTestDatabase>();
        database = serverDatabase->connectAdmin();
        std::printf("On the loopback server %s\n", qPrintable(settings->server));
    } else {
        database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
        std::printf("On the embedded engine (no loopback server in the environment)\n");
    }
    std::printf("Filling %d entries and %d communes...\n", entryCount, communeCount);
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(*database, entryCount, communeCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    BenchServices services(database.get());
    TStandInMainWindow main;
    main.show();
    // Both pointers refer to local variables of main and are cleared again before it returns. They
    // are set before the first window is created, because the windows find their connection
    // through this environment.
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    // CreateLstData below is given class names as text, so the classes must be registered under
    // exactly those names first.
    TClassRegistry::instance().RegisterWidgetClass<TFAM035C>(QStringLiteral("TFAM035C"));
    TClassRegistry::instance().RegisterWidgetClass<TFAM021A>(QStringLiteral("TFAM021A"));

    auto* search = qobject_cast<TFAM035C*>(TFormFactory::instance().CreateLstData(
        QStringLiteral("TFAM035C"), QStringLiteral("FAM035C"),
        QStringLiteral("AM035-C: Recherche dans la base de connaissance"), 4, true, true, false));
    // Handles what the new window has queued, so its opening does not weigh on the first round.
    QApplication::processEvents();
    // The third words end in "ine", like the second keyword that fill writes, and the capitals
    // check that case makes no difference. The rounds take these texts in turn, so the fifth
    // starts again with the first.
    const char* searches[] = {"bar DAN lemine", "cor fal ricine", "MOR par tanine", "val ver laiine"};
    std::vector<double> ours, server;
    for (int round = 0; round < rounds; ++round) {
        const QString text = QString::fromLatin1(searches[round % (sizeof searches / sizeof *searches)]);
        search->edRecherche->setText(text);
        QElapsedTimer timer;
        timer.start();
        // The click runs its handlers before it returns, and repaint draws at once where update
        // would only queue a paint. The clock therefore stops after both grids have really been
        // drawn.
        search->btRechercher->click();
        search->gridMotClef->viewport()->repaint();
        search->gridQuestion->viewport()->repaint();
        const double shown = milliseconds(timer);
        // The words are split by the window's own function and the SQL is read from its two
        // queries after the search, so the comparison runs the statements the window has just
        // used.
        const QStringList words = TFAM035C::searchWords(text);
        const double alone = statementTime(*database, search->QMotClef->sqlText(), words, -1)
            + statementTime(*database, search->QQuestion->sqlText(), words, -1);
        ours.push_back(shown);
        server.push_back(alone);
        std::printf("  \"%s\": %d + %d found, shown in %.1f ms, statements %.1f ms\n", qPrintable(text),
                    search->QMotClef->recordCount(), search->QQuestion->recordCount(), shown, alone);
    }
    std::printf("Three-word search to both grids shown (median of %d): %.1f ms; the statements alone %.1f ms "
                "(target: within their time + 50 ms)\n",
                rounds, median(ours), median(server));
    // Decided here because the two lists are emptied and used again for the communes.
    const bool searchMet = median(ours) <= median(server) + 50;

    auto* communes = qobject_cast<TFAM021A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM021A"), QStringLiteral("FAM021A"),
                                               QStringLiteral("AM021-A:Communes"), 49, true, true, false));
    QApplication::processEvents();
    // Estimates how many rows a screenful needs, one per 17 pixels of height and at least 20: a
    // height of 510 pixels gives 30 rows. The statement alone is then read only that far.
    const int pageRows = std::max(20, communes->gridData->viewport()->height() / 17);
    ours.clear();
    server.clear();
    for (int round = 0; round < rounds; ++round) {
        // Going back to the first tab before the clock starts makes the next switch a real change;
        // a tab bar sends no signal when the current tab is chosen again.
        communes->tabCommune->setCurrentIndex(0);
        QElapsedTimer timer;
        timer.start();
        communes->tabCommune->setCurrentIndex(1);
        communes->gridData->viewport()->repaint();
        const double shown = milliseconds(timer);
        // The SQL is read after the switch, so it is the statement behind the tab just shown.
        const double alone = statementTime(*database, communes->QData->sqlText(), {}, pageRows);
        ours.push_back(shown);
        server.push_back(alone);
        std::printf("  \"France entière\": shown in %.1f ms, statement %.1f ms\n", shown, alone);
    }
    std::printf("\"France entière\" to its grid shown (median of %d): %.1f ms; the statement alone %.1f ms "
                "(target: within its time + 50 ms)\n",
                rounds, median(ours), median(server));
    const bool tabMet = median(ours) <= median(server) + 50;

    // The windows are closed and their remaining events handled while the main window and services
    // are still registered; clearing the pointers first would leave closing windows without them.
    TFormFactory::instance().CloseAllMDIForm();
    QApplication::processEvents();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    // Both medians must meet their target for a plain 0; otherwise bench::missedTarget decides the
    // exit code.
    return searchMet && tabMet ? 0 : bench::missedTarget(1);
}
