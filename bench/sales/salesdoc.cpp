// Times the sales document window on a fresh copy of the schema with the demo
// data: opening a document of 200 lines with 5 discounts and 12 reminders,
// showing its "Detail" page (the totals) and saving it. Each median is
// printed next to the server's own time for the statements the step runs.
#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UCurrentUser.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "modules/sales/UAM002B.h"
#include "platform/db/database.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "bench/common/bench_timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 200;
constexpr int kDiscounts = 5;
constexpr int kReminders = 12;
constexpr int kRuns = 7;

// The header row goes in first because its generated NUM_COM, read back through "returning", is
// the key that the lines, discounts and reminders carry. The same number is returned for main to
// open in the window and to bind in the comparison statements.
int makeDocument(db::Database& database)
{
    const int number = testdb::firstValue(database,
                                          QStringLiteral("insert into FAC_COMMANDE (TYPE_COM, NUM_INDIV_COM, "
                                                         "DATE_CRE_COM, DATE_MOD_COM) values (1, 1, "
                                                         "current_timestamp, current_timestamp) returning NUM_COM"))
                           .toInt();
    // One transaction covers all 217 child rows (200 + 5 + 12), so the set-up pays for a single
    // commit.
    db::Transaction transaction(&database);
    transaction.start();
    db::Statement line(&database, &transaction);
    // Prepared once and executed 200 times; each pass only replaces the eight parameter values.
    line.prepare(QStringLiteral("insert into FAC_COM_DETAIL (NUM_COM_ART, ORDER_ART, NUM_ART, LIBELLE_ART, NB_ART, "
                                "M_UNIT_HT_ART, M_TOTAL_HT_ART, TVA_ART) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    // The rates are taken in turn by i % 3, which gives the grouping by TVA_ART three groups of
    // 67, 67 and 66 lines.
    const double rates[] = {5.5, 10.0, 20.0};
    for (int i = 0; i < kLines; ++i) {
        // Quantities cycle through 1 to 7 and prices through 13 values from 3.17 to 26.09, so the
        // totals vary but are the same on every run. For i = 8 the quantity is 2, the price 3.17 +
        // 8 * 1.91 = 18.45 and the stored total 36.90.
        const double quantity = 1 + i % 7;
        const double price = 3.17 + (i % 13) * 1.91;
        line.setParam(0, number);
        line.setParam(1, i + 1);
        line.setParam(2, QStringLiteral("REF-%1").arg(i % 40));
        line.setParam(3, QStringLiteral("Ligne %1").arg(i + 1));
        line.setParam(4, quantity);
        line.setParam(5, price);
        line.setParam(6, quantity * price);
        line.setParam(7, rates[i % 3]);
        line.execute();
    }
    db::Statement discount(&database, &transaction);
    discount.prepare(QStringLiteral("insert into FAC_COM_REMISE (NUM_COM_REM, ORDER_REM, LIB_REM, POURCENT_REM) "
                                    "values (?, ?, 'Remise', 1.5)"));
    for (int i = 0; i < kDiscounts; ++i) {
        discount.setParam(0, number);
        discount.setParam(1, i + 1);
        discount.execute();
    }
    db::Statement reminder(&database, &transaction);
    reminder.prepare(QStringLiteral("insert into FAC_COM_RELANC (NUM_COM_REL, DATE_REL) values (?, ?)"));
    for (int i = 0; i < kReminders; ++i) {
        reminder.setParam(0, number);
        // Due dates run from 15 to 180 days ahead. They are all different, so sorting the
        // reminders by DATE_REL leaves no ties.
        reminder.setParam(1, QDate::currentDate().addDays(15 * (i + 1)));
        reminder.execute();
    }
    // The commit has to come before the return: the window and statementsTime read through other
    // transactions, which would not see uncommitted rows.
    transaction.commit();
    return number;
}

// The server's time for statements read to their end in one transaction.
double statementsTime(db::Database& database, const QStringList& statements, int number)
{
    db::Transaction transaction(&database);
    QElapsedTimer timer;
    // The clock starts before the transaction and is read after the commit, so both are part of
    // the server's figure.
    timer.start();
    transaction.start();
    for (const QString& sql : statements) {
        db::Query query(&database, &transaction);
        query.setSql(sql);
        // Every named parameter receives the document number, so only statements whose parameters
        // all stand for that number can be passed in.
        for (const QString& name : query.paramNames())
            query.setParam(name, number);
        query.open();
        // Reading to the last row matters: a server may still be producing rows after the open,
        // and that work belongs in the time.
        query.fetchAll();
    }
    transaction.commit();
    return timer.nsecsElapsed() / 1e6;
}

// Gives one row per VAT rate: the sum of the line totals after P_FAC_CALC_REMISE, and the tax on
// it. The procedure is called once for the base and once for the tax. A line for which it returns
// 100 at a rate of 20 adds 100 to BASE_HT and 20 to M_TOTAL_TVA_ART.
const QString VatStatement = QStringLiteral(
    "select sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART,:NUM_COM))) BASE_HT,TVA_ART,"
    "sum((select M_REMISE from P_FAC_CALC_REMISE(M_TOTAL_HT_ART,:NUM_COM)) * TVA_ART /100) M_TOTAL_TVA_ART "
    "from FAC_COM_DETAIL where NUM_COM_ART=:NUM_COM and TVA_ART is not null group by TVA_ART order by TVA_ART");

} // namespace

// The database, the user and the form environment are set up before the document is made and the
// first window is built. Each run then uses a new window on the same document, so from the second
// run on it opens what the previous run saved.
int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, since Qt chooses its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    auto database = testdb::EmbeddedTestDatabase::connect(path);
    Session::current().userNumber = 1;
    Session::current().userFullName = QStringLiteral("Tamro SUPERVISEUR");
    CurrentUser::attach(*database, 1);
    // The environment receives a plain pointer. The database is declared before it and is
    // therefore destroyed after it.
    formtest::FormEnvironment environment(database.get());
    environment.services.allowAll = true;
    const int number = makeDocument(*database);

    std::vector<double> opened, shown, saved, openStatements, detailStatements;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        // Building the window is inside the timed part, as it is when a user opens a document.
        auto window = std::make_unique<TFAM002B>();
        window->SetData(ruEdit, number, QStringLiteral("NUM_COM"), nullptr, 0, QString());
        window->show();
        // show() leaves part of the work to queued events; handling them here brings layout and
        // painting into the measured time.
        QApplication::processEvents();
        opened.push_back(timer.nsecsElapsed() / 1e6);

        // Restarting the clock keeps the opening out of the figure for the page change.
        timer.restart();
        window->pgFacture->setCurrentWidget(window->tsDetail);
        QApplication::processEvents();
        shown.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        window->btEnregDetSalesClick();
        QApplication::processEvents();
        saved.push_back(timer.nsecsElapsed() / 1e6);
        // The window is destroyed after the last reading, so its teardown enters none of the three
        // times.
        window.reset();

        openStatements.push_back(statementsTime(
            *database,
            {QStringLiteral("select * from FAC_COMMANDE where NUM_COM=:NUM_COM"),
             QStringLiteral("select * from FAC_COM_DETAIL where NUM_COM_ART=:NUM_COM order by ORDER_ART"),
             QStringLiteral("select * from FAC_COM_REMISE where NUM_COM_REM=:NUM_COM order by ORDER_REM"),
             QStringLiteral("select * from FAC_COM_RELANC where NUM_COM_REL=:NUM_COM order by DATE_REL DESC"),
             QStringLiteral("select * from FAC_COM_AVANCE where NUM_COM_AVC=:NUM_COM order by DATE_AVC"), VatStatement},
            number));
        // VatStatement is listed twice, so its cost counts twice. The resulting figure is printed
        // next to both the shown and the saved times.
        detailStatements.push_back(statementsTime(
            *database,
            {QStringLiteral("select coalesce(sum(M_TOTAL_HT_ART), 0) from FAC_COM_DETAIL where NUM_COM_ART = "
                            ":NUM_COM"),
             QStringLiteral("select NUM_REM, POURCENT_REM, MONTANT_HT_REM from FAC_COM_REMISE where NUM_COM_REM = "
                            ":NUM_COM order by ORDER_REM, NUM_REM"),
             VatStatement, VatStatement},
            number));
    }
    std::printf("document of %d lines, %d discounts, %d reminders; median of %d runs\n", kLines, kDiscounts, kReminders,
                kRuns);
    // Each median is taken on its own, so the two figures on a line may come from different runs.
    std::printf("opened: %.1f ms (its statements on the server: %.1f ms)\n", bench::median(opened),
                bench::median(openStatements));
    std::printf("\"Detail\" shown with its totals: %.1f ms (the totals' statements: %.1f ms)\n", bench::median(shown),
                bench::median(detailStatements));
    std::printf("saved: %.1f ms (the totals' statements: %.1f ms)\n", bench::median(saved),
                bench::median(detailStatements));
    // The targets are only printed; the program returns 0 whatever the times are.
    std::printf("targets: shown and saved each within the statements' time + 250 ms and under 300 ms\n");
    return 0;
}
