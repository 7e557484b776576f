// Times the home page on a fresh copy of the schema with the demo data grown
// to many contacts and sales documents. The window reruns its statements at
// every activation, so its own work beside them must stay small: each figure
// is printed next to the server's time for the same statements.
#include "bench/common/quick_mode.h"
#include "bench/common/bench_timing.h"
#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/db/transaction.h"
#include "shell/UStart.h"
#include "shell/UStartData.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs the work once and returns its wall-clock time in milliseconds: 2,500,000 ns give 2.5. The
// fraction is kept because a statement may take less than a millisecond.
double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const int contacts = bench::sized(200000, 500);
    const int documents = bench::sized(100000, 500);
    const int runs = bench::sized(9, 3);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    {
        // This connection lives in the inner block, so it is gone before the page's own connection
        // opens the same file.
        auto database = testdb::EmbeddedTestDatabase::connect(path);
        // The loop runs inside the server, so the whole growth costs one call with one parameter.
        // The status is null where i divides by three: of 500 contacts, 167 have none and 333 have
        // 602001.
        testdb::execute(*database,
                        QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin\n"
                                       "  while (i < N) do begin\n"
                                       "    insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, EST_SOC_INDIV, "
                                       "NOM_INDIV, NUM_STAT_ACT_INDIV, ARCHIVE_INDIV, A_VALID_INDIV)\n"
                                       "    values (100000 + :i, 0, 0, 'BENCH ' || :i, "
                                       "iif(mod(:i, 3) = 0, null, 602001), 0, 0);\n"
                                       "    i = i + 1;\n"
                                       "  end\n"
                                       "end"),
                        {contacts});
        // Types cycle through 1 to 3 and dates through 1,400 days, from 2023-01-01 to 2026-10-31
        // once there are that many rows. Amounts run from 0.5 to 996.5.
        testdb::execute(*database,
                        QStringLiteral("execute block (N integer = ?) as declare i integer = 0; begin\n"
                                       "  while (i < N) do begin\n"
                                       "    insert into FAC_COMMANDE (TYPE_COM, DATE_EMI_COM, TOTAL_HT_NET)\n"
                                       "    values (1 + mod(:i, 3), dateadd(mod(:i, 1400) day to date '2023-01-01'), "
                                       "mod(:i, 997) + 0.5);\n"
                                       "    i = i + 1;\n"
                                       "  end\n"
                                       "end"),
                        {documents});
    }
    Session& session = Session::current();
    session.userNumber = 1;
    TGlobalFunction functions;
    functions.DBBrelac->setDatabaseName(path);
    functions.ConnectDataBase(QStringLiteral("SYSDBA"), QString());
    // Borrowed from functions, which must therefore outlive the page and the transaction below.
    db::Database* database = functions.DBBrelac;

    std::unique_ptr<TFStart> page;
    // Construction, loading, showing and the pending events all fall inside the figure. It is
    // taken once, ahead of the bare statements, so they cannot warm anything up for it.
    const double opening = timed([&] {
        page = std::make_unique<TFStart>();
        page->resize(1200, 800);
        page->Load();
        page->show();
        QCoreApplication::processEvents();
    });
    db::Transaction server(database);
    // Starting and committing stay outside timed(), so the median holds the statements and nothing
    // of the transaction around them.
    auto serverTime = [&](const std::function<void()>& statements) {
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            server.start();
            times.push_back(timed(statements));
            server.commit();
        }
        return bench::median(times);
    };
    const double contactsServer = serverTime([&] { TStartData::contactsByStatus(database, &server); });
    std::printf("%d contacts, %d sales documents\n", contacts, documents);
    std::printf("opening to the first chart: %.1f ms (contacts statement alone: %.1f ms)\n", opening, contactsServer);

    const int year = QDate::currentDate().year();
    const struct {
        int tab;
        const char* name;
        // These capture the year, the database and the transaction by reference, and must run
        // through serverTime, which starts the transaction they use.
        std::function<void()> statements;
    } tabs[] = {
        {TFStart::PageIndiv, "Interlocuteurs", [&] { TStartData::contactsByStatus(database, &server); }},
        {TFStart::PageSuivis, "Suivis", [&] { TStartData::followUpsByType(database, &server); }},
        {TFStart::PageActivites, "Activités",
         [&] {
             TStartData::activityHours(database, &server, TStartData::Activity::Appointments, 1, QDate(year, 1, 1),
                                       QDate(year, 12, 31));
         }},
        {TFStart::PageVentes, "Ventes",
         [&] {
             TStartData::salesTypes(database, &server);
             TStartData::salesByMonth(database, &server, 1, year);
         }},
    };
    for (const auto& tab : tabs) {
        std::vector<double> shown;
        for (int run = 0; run < runs; ++run) {
            // Leaves the tab before the clock starts, so that the selection below is a real
            // activation and not a repeat of the page already shown.
            page->SelectPage(TFStart::PageEtats);
            shown.push_back(timed([&] {
                page->SelectPage(tab.tab);
                QCoreApplication::processEvents();
            }));
        }
        // The target is printed for the reader to judge; it does not change the exit status.
        std::printf("tab %s: median %.1f ms (its statements alone: %.1f ms; target: within them + 100 ms)\n", tab.name,
                    bench::median(shown), serverTime(tab.statements));
    }
    // The page goes before the connection it works on is closed. The transaction needs no ending
    // here, since serverTime commits after its last run.
    page.reset();
    database->disconnect();
    return 0;
}
