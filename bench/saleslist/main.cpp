// Times the sales documents list switched through its four tabs: from the
// tab's change to the grid painted with its footer sums, against the
// server's own time, in the same run, to prepare, run and fetch the list's
// first page and the sums' statement with the same condition.
// Target: each tab within its statements' time plus 200 ms, and under 500 ms (median).
// Then the accounting export of 20,000 documents written to its file, against
// the server's time to run and fetch the same selection.
// Target: within the selection's time plus 30 % (median).
#include "modules/sales/UAM002A.h"
#include "modules/sales/UAM002D.h"

#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchServices;
using bench::exec;
using bench::median;
using bench::milliseconds;

// The loop runs inside one server-side block, so no row costs a round trip; %1 is replaced by the
// number of documents. Numbers start at 1000. For I = 15 the document is 1015, of type 1, paid
// today, with a net total of 25 and 30 with tax; it gets a reminder dated yesterday and two lines,
// of 15 and 10. The export selection in main relies on the type 1 documents being every third
// number from 1000.
void fill(db::Database& database, int documents)
{
    // Invoices, quotes and delivery notes over four years, one in three paid,
    // one in five with a reminder due.
    exec(database,
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
             "INSERT INTO FAC_COMMANDE (NUM_COM, NUM_ADM_COM, TYPE_COM, LIBELLE_COM, DATE_COM, DATE_EMI_COM, "
             "DATE_REGL_COM, NUM_CONS_COM, NUM_INDIV_COM, SEQ_INDIV_COM, TOTAL_HT_NET, TOTAL_TTC) VALUES (1000 + :I, "
             "'B-' || :I, 1 + MOD(:I, 3), 'Document ' || :I, DATEADD(-MOD(:I, 1400) DAY TO CURRENT_DATE), "
             "DATEADD(-MOD(:I, 1400) DAY TO CURRENT_DATE), IIF(MOD(:I, 3) = 0, CURRENT_DATE, NULL), 1, 1, 0, "
             "MOD(:I, 500) + 10, (MOD(:I, 500) + 10) * 1.2); "
             "IF (MOD(:I, 5) = 0) THEN INSERT INTO FAC_COM_RELANC (NUM_COM_REL, DATE_REL) VALUES (1000 + :I, "
             "CURRENT_DATE - 1); "
             // The invoices carry two lines on two management accounts, for the accounting export.
             "IF (MOD(:I, 3) = 0) THEN BEGIN "
             "INSERT INTO FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NB_ART, M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART, "
             "CODE_CPT_GEST_ART, CODE_CPT_TVA_ART) VALUES (1000 + :I, 1, 1, MOD(:I, 500), MOD(:I, 500), 20, "
             "'706100', '445710'); "
             "INSERT INTO FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NB_ART, M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART, "
             "CODE_CPT_GEST_ART, CODE_CPT_TVA_ART) VALUES (1000 + :I, 2, 2, 5, 10, 5.5, '706200', '445660'); END "
             "I = I + 1; END END")
             .arg(documents));
}

// Returns the milliseconds needed to prepare, execute and fetch at most `rows` rows; a negative
// count reads the result to its end. A result shorter than the limit simply ends the loop.
double serverTime(db::Database& database, const QString& sql, int rows)
{
    // The transaction is started before the clock, and the close and commit come after the
    // reading, so none of them is counted.
    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    int fetched = 0;
    // The limit is tested before fetch(), so no row beyond the page is requested: with rows = 20
    // there are at most 20 fetches.
    while ((rows < 0 || fetched < rows) && statement.fetch())
        ++fetched;
    const double alone = milliseconds(timer);
    statement.close();
    transaction.commit();
    return alone;
}

// Takes both the statement and its values from TFAM002D, so a change to the selection there is
// followed here without a second copy of the SQL.
double serverSelectionTime(db::Database& database, const TFAM002D::Selection& selection)
{
    db::Transaction transaction(&database);
    transaction.start();
    QElapsedTimer timer;
    timer.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(TFAM002D::selectionSql(selection));
    const QVariantList values = TFAM002D::selectionValues(selection);
    // Values are bound by position, so selectionValues must list them in the order of the
    // parameters in selectionSql.
    for (int index = 0; index < values.size(); ++index)
        statement.setParam(index, values.at(index));
    statement.execute();
    // Rows are fetched and dropped: the figure covers the reading alone, without formatting or
    // writing.
    while (statement.fetch()) {}
    const double alone = milliseconds(timer);
    statement.close();
    transaction.commit();
    return alone;
}

} // namespace

// The optional arguments are the number of documents and the number of rounds. The tabs are
// measured first, then the export, on the same filled database.
int main(int argc, char* argv[])
{
    // An existing setting is kept, so the bench can also be run on a real screen. This has to
    // precede QApplication, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Small or non-numeric arguments are raised to the minimum: "500" and "abc" both give 1000
    // documents, because atoi returns 0 for text.
    const int documentCount = argc > 1 ? std::max(1000, atoi(argv[1])) : bench::sized(100000, 3000);
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : bench::sized(7, 3);

    std::printf("Filling %d documents...\n", documentCount);
    // Flushed so that the message appears before the long fill even when the output is buffered.
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    fill(*database, documentCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    BenchServices services(database.get());
    TStandInMainWindow main;
    main.show();
    // The environment keeps pointers to local objects of main. They are set before the form is
    // created and cleared at the end, before those objects are destroyed.
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    // The name registered here must match the one given to CreateLstData just below.
    TClassRegistry::instance().RegisterWidgetClass<TFAM002A>(QStringLiteral("TFAM002A"));
    auto* form = qobject_cast<TFAM002A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM002A"), QStringLiteral("FAM002A"),
                                               QStringLiteral("AM002-A : Liste des factures"), 146, true, true, false));
    QApplication::processEvents();
    form->CBType->setCurrentText(TFAM002A::AllTypes);
    // Estimates the rows of the first page at 17 pixels each, with a floor of 20: a viewport of
    // 510 pixels gives 30 rows, one of 170 gives 20 instead of 10.
    const int pageRows = std::max(20, form->gridData->viewport()->height() / 17);

    // These labels are used only for printing, so their order must follow the tab indexes of
    // tabFact.
    const char* tabs[] = {"En cours", "A relancer", "Terminées", "Toutes"};
    for (int tab = 0; tab < 4; ++tab) {
        std::vector<double> ours;
        std::vector<double> server;
        for (int round = 0; round < rounds; ++round) {
            // From another tab each time, so that every round rebuilds the list.
            form->tabFact->setCurrentIndex((tab + 1) % 4);
            QElapsedTimer timer;
            timer.start();
            form->tabFact->setCurrentIndex(tab);
            // repaint() paints at once, whereas update() would only queue the painting and leave
            // it out of the time.
            form->gridData->viewport()->repaint();
            const double shown = milliseconds(timer);
            // Read after the switch, so that it is the statement of the tab just shown, with that
            // tab's condition.
            const QString sql = form->QData->sqlText();
            // The server's share is the sum of two timings: the first page, then the totals over
            // the same statement wrapped as a subquery. The totals pass -1 to read their result to
            // the end.
            const double alone = serverTime(*database, sql, pageRows)
                + serverTime(*database,
                             QStringLiteral("select SUM(TOTAL_HT_NET) SUM_HT, SUM(TOTAL_TTC) SUM_TTC from (") + sql
                                 + QStringLiteral(")"),
                             -1);
            ours.push_back(shown);
            server.push_back(alone);
        }
        std::printf("Tab \"%s\" shown with its sums (median of %d): %.1f ms; its statements alone %.1f ms "
                    "(target: within their time + 200 ms, under 500 ms)\n",
                    tabs[tab], rounds, median(ours), median(server));
    }

    // The invoices are every third document from 1000: 20,000 of them by number.
    const int exported = std::min(20000, documentCount / 3);
    TFAM002D::Selection selection;
    selection.type = 1;
    selection.byDate = false;
    selection.numberFrom = 1000;
    // The range spans three numbers per exported document. For 20,000 it ends at 60999, and the
    // last type 1 document inside it is 60997.
    selection.numberTo = 1000 + 3 * exported - 1;
    // The folder and the exported file are deleted when this object is destroyed.
    QTemporaryDir folder;
    std::vector<double> ours;
    std::vector<double> server;
    int lines = 0;
    // Half the rounds of the tabs, but at least three: 7 rounds give 3, 10 give 5.
    for (int round = 0; round < std::max(3, rounds / 2); ++round) {
        QElapsedTimer timer;
        timer.start();
        // `lines` is overwritten each round, so the count printed is that of the last one.
        lines = TFAM002D::writeExport(*database, selection, folder.filePath(QStringLiteral("compta.csv")), nullptr);
        ours.push_back(milliseconds(timer));
        server.push_back(serverSelectionTime(*database, selection));
    }
    std::printf("Accounting export of %d documents (%d entry lines) written (median): %.1f ms; its selection alone "
                "%.1f ms (target: within the selection's time + 30 %%)\n",
                exported, lines, median(ours), median(server));

    // The forms are closed and the pending events handled while the main window and the services
    // are still registered; only then are the pointers cleared.
    TFormFactory::instance().CloseAllMDIForm();
    QApplication::processEvents();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    return 0;
}
