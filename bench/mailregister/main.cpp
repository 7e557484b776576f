// Times the mail register's search on a contact's name: from the search to
// the letters grid painted, against the server's own time, in the same run,
// to prepare, run and fetch the register's two statements (the searchable
// list's first page and the grouped letters) with the same condition.
// Target: within the statements' own time plus 100 ms (median).
#include "modules/contacts/UAM006A.h"

#include "bench/common/bench_services.h"
#include "bench/common/bench_sql.h"
#include "bench/common/bench_timing.h"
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

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchServices;
using bench::exec;
using bench::median;
using bench::milliseconds;

// Fills a fresh database with contacts and letters, opens the mail register's form on it through
// the form factory, and searches a name in each round. After a search, serverTime() runs the SQL
// the form has just left in its two queries, so both figures of a round come from the same
// condition. The form reaches the database through the services placed in the shared form
// environment, which must be set before the form is created and cleared after it is closed.
void fill(db::Database& database, int letters)
{
    // 5,000 contacts named from syllables; each letter concerns three of them.
    exec(database,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE S VARCHAR(200) = 'BAR,BEL,COR,DAN,DUR,FAL,GAR,"
                        "LEM,MAR,MOR,NOR,PAR,RIC,ROB,SAL,TAN,VAL,VER,'; BEGIN WHILE (I < 5000) DO BEGIN "
                        "INSERT INTO GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                        "PNOM_INDIV) VALUES (100000 + :I, 0, 'A029', 0, SUBSTRING(:S FROM 4 * MOD(:I, 18) + 1 FOR 3) "
                        "|| LOWER(SUBSTRING(:S FROM 4 * MOD(:I / 18, 18) + 1 FOR 3)) || 'ec', 'P' || :I); "
                        "I = I + 1; END END"));
    // Letter I = 10 gets the contacts 100010, 100071 and 100132. The three never coincide for a
    // letter: two could meet only if 6 * I + 1, an odd number, were a multiple of 2500 or 5000.
    exec(database,
         QStringLiteral(
             "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
             "INSERT INTO GEN_COURRIER (NUM_COU, TYPE_COU, DATE_COU, NUM_CARNET_COU, NUM_ADM_COU, "
             "LIBELLE_COU) VALUES (:I + 1, 'S', DATEADD(-MOD(:I, 700) DAY TO CURRENT_DATE), 960001, "
             "'S-' || :I, 'Lettre ' || :I); "
             "INSERT INTO LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) VALUES (:I + 1, 100000 + MOD(:I, 5000)); "
             "INSERT INTO LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) VALUES (:I + 1, 100000 + MOD(:I * 7 + 1, "
             "5000)); INSERT INTO LIA_INDIV_COURRIER (NUM_COU, NUM_INDIV_COU) VALUES (:I + 1, 100000 + "
             "MOD(:I * 13 + 2, 5000)); I = I + 1; END END")
             .arg(letters));
}

// Fetches at most the given number of rows, or the whole result when rows is negative. The count
// is tested before fetch is called, so a limit of 35 makes 35 fetches and not a 36th.
double serverTime(db::Database& database, const QString& sql, int rows)
{
    db::Transaction transaction(&database);
    transaction.start();
    // The clock starts once the transaction is open, so the figure holds the statement's own work.
    QElapsedTimer timer;
    timer.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    int fetched = 0;
    while ((rows < 0 || fetched < rows) && statement.fetch())
        ++fetched;
    // The time is taken before the close and the commit, which are not part of what the form is
    // compared with.
    const double alone = milliseconds(timer);
    statement.close();
    transaction.commit();
    return alone;
}

} // namespace

int main(int argc, char* argv[])
{
    // Qt reads the platform name when the application object is built, so it must be set before
    // that. A value already in the environment wins, which lets the form be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Low arguments are raised to the minimum. atoi gives 0 for text that is not a number, so such
    // an argument means 1000 letters, or 3 rounds for the next one.
    const int letterCount = argc > 1 ? std::max(1000, atoi(argv[1])) : 50000;
    const int rounds = argc > 2 ? std::max(3, atoi(argv[2])) : 11;

    std::printf("Filling %d letters...\n", letterCount);
    std::fflush(stdout);
    QElapsedTimer fillTimer;
    fillTimer.start();
    const QString path = testdb::EmbeddedTestDatabase::freshCopy();
    std::unique_ptr<db::Database> database = testdb::EmbeddedTestDatabase::connect(path);
    fill(*database, letterCount);
    std::printf("  filled in %.0f ms\n", milliseconds(fillTimer));

    BenchServices services(database.get());
    TStandInMainWindow main;
    main.show();
    // The environment keeps the addresses of two locals of main, so both have to outlive the form.
    TFormEnvironment::current().mainWindow = &main;
    TFormEnvironment::current().services = &services;
    // The factory is asked for the class by its text name, so it has to be registered under
    // exactly that name first.
    TClassRegistry::instance().RegisterWidgetClass<TFAM006A>(QStringLiteral("TFAM006A"));
    auto* form = qobject_cast<TFAM006A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM006A"), QStringLiteral("FAM006A"),
                                               QStringLiteral("AM006-A:Courrier"), 15, true, true, false));
    // Lets the pending show and layout events run, so that the viewport's height read below is the
    // real one.
    QApplication::processEvents();
    form->CBAnnee->setCurrentText(TFAM006A::AllYears);
    // A viewport 595 pixels high gives 595 / 17 = 35 rows; under 340 pixels the minimum of 20
    // applies.
    const int pageRows = std::max(20, form->GridData2->viewport()->height() / 17);

    // "Barbel", for one, begins, apart from letter case, the name of contact 100018 (I = 18 takes
    // syllable 0, then syllable 1). The pair comes back every 18 * 18 = 324 contacts, which makes
    // 16 of the 5,000.
    const char* searches[] = {"Barbel", "Durcor", "Malem", "Vermar", "Salnor", "Corric", "Lemrob", "Tanval"};
    std::vector<double> ours;
    std::vector<double> server;
    for (int round = 0; round < rounds; ++round) {
        // The names are taken in turn and wrap around: with 11 rounds, the last three repeat the
        // first three.
        const QString text = QString::fromLatin1(searches[round % (sizeof searches / sizeof *searches)]);
        form->edSearch->setText(text);
        QElapsedTimer timer;
        timer.start();
        form->Search(QString(), true);
        // repaint() paints at once, where update() would leave the work to the event loop, outside
        // the measured time.
        form->GridData2->viewport()->repaint();
        const double shown = milliseconds(timer);
        // The SQL is read after the search, when it carries the new condition. The list is fetched
        // for one page, the letters to the end.
        const double alone = serverTime(*database, form->QData->sqlText(), pageRows)
            + serverTime(*database, form->Qdata2->sqlText(), -1);
        ours.push_back(shown);
        server.push_back(alone);
        std::printf("  \"%s\": shown in %.1f ms, statements %.1f ms\n", qPrintable(text), shown, alone);
    }
    std::printf("Contact search to letters shown (median of %d): %.1f ms; the two statements alone %.1f ms "
                "(target: within their time + 100 ms)\n",
                rounds, median(ours), median(server));
    // The form is closed and pending events are run while the main window and the services still
    // exist; their pointers are cleared after that.
    TFormFactory::instance().CloseAllMDIForm();
    QApplication::processEvents();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
    return 0;
}
