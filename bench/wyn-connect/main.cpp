// WYN's connect as the user sees it: Connect in the main window, the
// attachment, the object explorer filled and its tree painted, on a schema of
// 2,000 tables, 500 views, 500 procedures and 1,000 triggers (the extraction
// benchmark's) on the loopback server. Rounds of Connect and Disconnect; the
// median and the slowest round against the target of 1 s. Given a database
// file name on the server, the schema is built there once and reused.

#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/object_explorer_model.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/frm_wyn_object_explorer.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"

#include "platform/db/database.h"
#include "platform/db/script_runner.h"
#include "platform/db/transaction.h"

#include "bench/common/generated_schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Measures rounds of connecting in a real main window whose settings live in a temporary folder.
// main takes the server from the environment, builds the schema if its file is absent, and gives
// the session a callback that supplies the connection in place of a user. connectRound then times
// one Connect up to the painted tree, and main disconnects before the next round. Server carries
// the login to both users of it: the schema build through params(), and the window's connection
// field by field.
struct Server {
    QString address;
    QString dataFolder;
    QString user;
    QString password;
    QStringList params() const
    {
        return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
                QStringLiteral("lc_ctype=UTF8")};
    }
};

void buildSchema(const Server& server, const QString& file)
{
    db::Database database;
    // The server's address and the file joined by a colon are Firebird's form for a remote
    // database, as in localhost:/data/bench.fdb.
    database.setDatabaseName(server.address + u':' + file);
    database.setParams(server.params()
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
    database.create();
    db::Transaction transaction(&database);
    db::ScriptRunner runner(&database, &transaction);
    // Later statements of the script refer to objects made by earlier ones, which must be
    // committed before they can be used.
    runner.setCommitAfterDdl(true);
    runner.setCommitAtEnd(true);
    runner.run(benchschema::generatedSchema() + QStringLiteral("COMMIT;\n"));
    database.disconnect();
}

// Milliseconds from Connect to the explorer's first rows painted.
qint64 connectRound(wyn::Twnd_wyn_Main& window, int& shownRows)
{
    QElapsedTimer clock;
    clock.start();
    window.session()->Connect(QString());
    // The cast gives null both for a missing explorer and for one of another class; the -1 then
    // makes main stop with status 1.
    auto* explorer = qobject_cast<wyn::Tfrm_wyn_ObjectExplorer*>(window.objectExplorer());
    if (!explorer)
        return -1;
    // The explorer fills on the connection; a build that leaves it to the
    // user's Refresh is timed with it.
    QCoreApplication::processEvents();
    if (explorer->model()->rowCount() == 0)
        explorer->RefreshTree();
    QTreeView* tree = explorer->Tree();
    // Opening the database node puts its groups among the rows to be painted, so their cost is in
    // the figure.
    tree->expand(explorer->model()->index(0, 0));
    // repaint() paints before it returns, where update() would only queue the painting.
    tree->viewport()->repaint();
    QCoreApplication::processEvents();
    // Read before the rows are counted, so the count costs the round nothing.
    const qint64 elapsed = clock.elapsed();
    // Asked for again, because a model index should not be kept while events that may change the
    // model are handled.
    const QModelIndex database = explorer->model()->index(0, 0);
    shownRows = explorer->model()->rowCount(database);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The fallback SYSDBA applies only when the variable is not set; one set to an empty text
    // stays empty.
    Server server{qEnvironmentVariable("TAMRO_FB_SERVER"), qEnvironmentVariable("TAMRO_FB_DATA_DIR"),
                  qEnvironmentVariable("TAMRO_FB_ADMIN_USER", QStringLiteral("SYSDBA")),
                  qEnvironmentVariable("TAMRO_FB_ADMIN_PASSWORD")};
    if (server.address.isEmpty() || server.dataFolder.isEmpty()) {
        std::fprintf(stderr,
                     "no loopback server: start one with scripts/firebird-server.sh start DIR and source "
                     "DIR/env (TAMRO_FB_SERVER, TAMRO_FB_DATA_DIR, TAMRO_FB_ADMIN_*)\n");
        return 2;
    }
    const QStringList arguments = application.arguments();
    const QString given = arguments.value(1);
    const QString file =
        given.isEmpty() ? QDir(server.dataFolder).filePath(QStringLiteral("bench_wyn_connect.fdb")) : given;
    // Text that is no number converts to 0 and so gives one round. The median and the slowest
    // below need at least one time.
    const int rounds = std::max(1, arguments.value(2, QStringLiteral("7")).toInt());
    // The file is looked for on this machine, though its name is also sent to the server; that
    // works because a loopback server sees the same disk.
    if (!QFileInfo::exists(file)) {
        QElapsedTimer building;
        building.start();
        buildSchema(server, file);
        std::printf("schema built in %.1f s (%d tables, %d views, %d procedures, %d triggers)\n",
                    building.elapsed() / 1000.0, benchschema::TableCount, benchschema::ViewCount,
                    benchschema::ProcedureCount, benchschema::TriggerCount);
    }

    // Declared ahead of the stores and the window, so the folder is removed only after both are
    // destroyed.
    QTemporaryDir folder;
    wyn::TWynStores::Environment environment;
    environment.programFolder = QDir(folder.path()).filePath(QStringLiteral("program"));
    environment.applicationDataFolder = QDir(folder.path()).filePath(QStringLiteral("config"));
    environment.companyName = QStringLiteral("Quenz");
    environment.productName = QStringLiteral("Wynhaus");
    QDir().mkpath(environment.programFolder);
    wyn::TWynStores stores(environment);
    stores.Settings.OpenSQLE = false;
    // The window gets a pointer to this object, so it is declared first and outlives the window.
    wyn::Tdm_wyn_Main dataModule;
    wyn::Twnd_wyn_Main window(stores, &dataModule);
    window.resize(1200, 800);
    window.show();
    wyn::TIBConnection connection;
    connection.Alias = QStringLiteral("bench");
    connection.Protocol = wyn::TIBConnection::TcpIp;
    connection.Server = server.address;
    connection.Filename = file;
    connection.Username = server.user;
    connection.Password = server.password;
    connection.Charset = QStringLiteral("UTF8");
    // Answers as an accepted dialog would, with the connection prepared above, so that no round
    // waits for input. The connection is captured by value, so the callback does not depend on the
    // local variable.
    window.session()->setEditor([connection](wyn::TIBConnection& edited) {
        edited = connection;
        return wyn::TdlgDBConnect::mrOk;
    });

    std::vector<qint64> times;
    for (int round = 0; round < rounds; ++round) {
        int shownRows = 0;
        const qint64 elapsed = connectRound(window, shownRows);
        if (elapsed < 0) {
            std::fprintf(stderr, "the main window has no object explorer\n");
            return 1;
        }
        times.push_back(elapsed);
        std::printf("round %d: %lld ms (%d groups under the database)\n", round + 1, qlonglong(elapsed), shownRows);
        // Disconnecting lies outside the measured time. The events it leaves are handled here too,
        // or they would be charged to the next round.
        window.session()->Disconnect();
        QCoreApplication::processEvents();
    }
    // Every round counts, the first included. In ascending order, the middle element is the median
    // and the last the slowest: 7 rounds take index 3, while an even count takes the upper of the
    // two middle ones, index 2 of 4.
    std::sort(times.begin(), times.end());
    std::printf("Connect to the explorer painted: median %lld ms, slowest %lld ms (target: median under 1000 ms)\n",
                qlonglong(times[times.size() / 2]), qlonglong(times.back()));
    return 0;
}
