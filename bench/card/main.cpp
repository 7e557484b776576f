// Times the contact card on the loopback server: 200 different contacts of
// the three kinds, each with history copies, opened one after another through
// the main window's opener, from the call to the card shown (record lock,
// record, every reference list and the history list included), then closed.
// Target: a median under 150 ms, since users open cards all day. Also
// printed: the first arrival at the details page, which reads the communes.
// Needs the TAMRO_FB_ variables of the test server (scripts/firebird-server.sh).
#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
#include "bench/common/quick_mode.h"
#include "modules/contacts/UAM009C.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UStandInMainWindow.h"
#include "shell/UModuleOpeners.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchServices;
using bench::exec;
using bench::milliseconds;

class BenchMainWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM009C(int mNumIndiv, int mTypIndiv, TFMainLstData* mParentForm, const QString& mCaption,
                             int mSEQ_INDIV) override
    {
        return m_openers.CreateUAM009C(mNumIndiv, mTypIndiv, mParentForm, mCaption, mSEQ_INDIV);
    }

private:
    TModuleOpeners m_openers{*this};
};

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * share))];
}

// Contacts 1 to n of the three kinds, each with three copies, and the
// communes of the birth-commune list (France has some 35,000).
void fill(db::Database& database, int contacts, int communes)
{
    exec(database,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                        "UPDATE OR INSERT INTO REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) VALUES (LPAD(:I, 5, '0'), "
                        "'COMMUNE ' || :I) MATCHING (NUM_INSEE_COM); I = I + 1; END END")
             .arg(communes));
    exec(database,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE S INTEGER; BEGIN WHILE (I <= %1) DO BEGIN "
                        "INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                        "PNOM_INDIV, RAISON_INDIV, NUM_INSEE_COMMUNE_INDIV, COD_POS_INDIV, APE_INDIV) "
                        "VALUES (:I, 0, 'A029', MOD(:I, 3), 'NOM' || :I, 'Prénom', 'SOCIETE ' || :I, "
                        "LPAD(MOD(:I, 1000), 5, '0'), '29200', '01.11Z'); "
                        "S = 1; WHILE (S <= 3) DO BEGIN EXECUTE PROCEDURE P_GEN_HISTO_INDIV(:I, :I * 10 + :S); "
                        "S = S + 1; END I = I + 1; END END")
             .arg(contacts));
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
    const int cards = argc > 1 ? std::max(10, atoi(argv[1])) : bench::sized(200, 10);
    const int communes = argc > 2 ? std::max(1, atoi(argv[2])) : bench::sized(35000, 100);

    testdb::ServerTestDatabase server(testdb::DemoData::With);
    std::unique_ptr<db::Database> database = server.connectAdmin();
    // The benchmark's own contacts in place of the demonstration's: what names them goes first.
    for (const char* table : {"GEN_SUIVI_INDIV", "LIA_INDIV_SOC", "LIA_INDIV_GROUP", "GEN_CONS_INDIV_FAV", "GEN_INDIV"})
        exec(*database, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    fill(*database, cards, communes);

    BenchServices services(database.get());
    BenchMainWindow main;
    main.setLockDatabase(database.get(), 1);
    main.resize(1280, 800);
    main.show();
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    TClassRegistry::instance().RegisterWidgetClass<TFAM009C>(QStringLiteral("TFAM009C"));

    std::vector<double> times;
    std::vector<double> detailTimes;
    for (int number = 1; number <= cards; ++number) {
        QElapsedTimer timer;
        timer.start();
        TFMainMDI* card = main.CreateUAM009C(number, number % 3, nullptr, QStringLiteral("AM009-C:NOM"), 0);
        QCoreApplication::processEvents();
        times.push_back(milliseconds(timer));
        if (!card || !card->isVisible()) {
            std::printf("card %d did not open\n", number);
            return 1;
        }
        // The details page reads the birth communes, once per card.
        QElapsedTimer details;
        details.start();
        qobject_cast<TFAM009C*>(card)->pgIndiv->setCurrentWidget(qobject_cast<TFAM009C*>(card)->tsDetail);
        QCoreApplication::processEvents();
        detailTimes.push_back(milliseconds(details));
        card->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double middle = percentile(times, 0.5);
    std::printf("%d communes: first arrival at the details page, median %.1f ms\n", communes,
                percentile(detailTimes, 0.5));
    std::printf("%d cards: median %.1f ms, 90th percentile %.1f ms, slowest %.1f ms (target: median under 150 ms)\n",
                cards, middle, percentile(times, 0.9), percentile(times, 1.0));
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    return middle < 150 ? 0 : bench::missedTarget(2);
}
