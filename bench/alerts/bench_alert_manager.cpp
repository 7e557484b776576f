// Times the alert manager's rebuild (RefreshListAlertes, the list drawn
// again as "Actualiser" and every pass of the main window ask) from 1,000
// alerts spread over the seven kinds, each with the thirteen lines and the
// HTML message the domain procedures write, a third of them flagged. The
// window stands on a database made from the schema, as in use; the rebuild
// itself reads only the lists the main window's pass filled, so the lists are
// made here in the pass's shape. Prints the median and the longest rebuild,
// events run (layout and painting counted). Target: under 200 ms.
#include "modules/planning/UAM039A.h"

#include "bench/common/bench_services.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "core/framework/Session.h"
#include "core/framework/UAlertLists.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/database.h"
#include "platform/ui/grouped_list.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kAlerts = bench::sized(1000, 70);
const int kRuns = bench::sized(9, 3);
constexpr int kUser = 2;
constexpr double kTargetMs = 200;

// The main window's seven lists, filled as its pass fills them.
class Lists : public TAlertLists {
public:
    void fill(int count)
    {
        const QDate today = QDate::currentDate();
        for (int n = 0; n < count; ++n) {
            const TFAM039A::Kind& kind = TFAM039A::kKinds[n % 7];
            const QString code = QLatin1String(kind.code);
            const QDate shown = today.addDays(-(n % 20));
            const QString message =
                QStringLiteral("%1 N° %2 : rappeler l'exploitation au sujet du dossier").arg(code).arg(n);
            listFor(code)->append(
                {shown.daysTo(today) >= 8 ? QStringLiteral("1") : QStringLiteral("0"), shown.toString(Qt::ISODate),
                 shown.addDays(7).toString(Qt::ISODate), QStringLiteral("DUPONT Paul"), QStringLiteral("LEROUX Anne"),
                 QStringLiteral("EARL DES CHAMPS %1").arg(n % 50), message, code, QString::number(n + 1),
                 QStringLiteral("<b>%1</b><br>EARL DES CHAMPS %2<br><i>Demande du %3</i>")
                     .arg(message)
                     .arg(n % 50)
                     .arg(shown.toString(QStringLiteral("dd/MM/yyyy"))),
                 QString::number(n + 1), QString::number(1000 + n), QString::number(kUser)});
            ++mNbAlertes;
        }
    }
};

class MainWindow : public TStandInMainWindow {
public:
    const TAlertLists* alertLists() const override { return &lists; }
    void LoadAlertesEx(bool) override {}
    Lists lists;
};

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    Session::current().userNumber = kUser;
    bench::BenchServices services(database.get());
    TFormEnvironment::current().services = &services;
    MainWindow main;
    main.lists.fill(kAlerts);
    TFormEnvironment::current().mainWindow = &main;

    auto window = std::make_unique<TFAM039A>();
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();

    std::vector<double> rebuilds;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        window->RefreshListAlertes();
        QApplication::processEvents();
        rebuilds.push_back(bench::milliseconds(timer));
    }
    int shown = 0;
    for (int group = 0; group < window->lstAlertes->groupCount(); ++group)
        shown += window->lstAlertes->group(group)->childCount();
    const double longest = *std::max_element(rebuilds.begin(), rebuilds.end());
    const double median = bench::median(rebuilds);
    std::printf("alert manager: %d alerts in %d groups\n", shown, window->lstAlertes->groupCount());
    std::printf("rebuild: median %.1f ms, longest %.1f ms of %d (target < %.0f ms)\n", median, longest, kRuns,
                kTargetMs);

    window.reset();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    database->disconnect();
    if (shown != kAlerts) {
        std::fprintf(stderr, "the manager shows %d alerts of %d\n", shown, kAlerts);
        return 1;
    }
    return median < kTargetMs ? 0 : bench::missedTarget(1);
}
