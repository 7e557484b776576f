// Grant manager speed: a role holding SELECT and INSERT on the generated
// schema's 2,000 tables and EXECUTE on its 500 procedures; the time from
// focusing it in the grantee tree to the object grid painted, against the
// bare RDB$USER_PRIVILEGES query for that role read to its end, taking turns
// round after round (target: under 300 ms, and at most 3 times the bare
// query). Given a database path, builds the schema there when the file does
// not exist and reuses it otherwise. Run with QT_QPA_PLATFORM=offscreen.

#include "bench/common/quick_mode.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/wnd_wyn_grant_man.h"

#include "platform/db/database.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include "bench/common/generated_schema.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kGrantee = "GRANTS_HOLDER";

QString schemaWithGrants()
{
    QString script = benchschema::generatedSchema();
    QTextStream out(&script, QIODevice::Append);
    out << "CREATE ROLE " << kGrantee << ";\nCREATE ROLE OTHER_ROLE;\nCOMMIT;\n";
    for (int table = 0; table < benchschema::TableCount; ++table)
        out << "GRANT SELECT, INSERT ON T" << table << " TO ROLE " << kGrantee << ";\n";
    for (int procedure = 0; procedure < benchschema::ProcedureCount; ++procedure)
        out << "GRANT EXECUTE ON PROCEDURE P" << procedure << " TO ROLE " << kGrantee << ";\n";
    out << "COMMIT;\n";
    return script;
}

void buildDatabase(const QString& path)
{
    db::Database database;
    database.setDatabaseName(path);
    database.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8"),
                        QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
    database.create();
    db::Transaction transaction(&database);
    db::ScriptRunner runner(&database, &transaction);
    runner.setCommitAfterDdl(true);
    runner.setCommitAtEnd(true);
    runner.run(schemaWithGrants());
    database.disconnect();
}

// The grantee's privilege rows, read to their end on the data module's attachment.
double bareQuery(wyn::Tdm_wyn_Main& dataModule, int& rows)
{
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(dataModule.IBDB);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    transaction.start();
    db::Statement select(dataModule.IBDB, &transaction);
    select.prepare(QStringLiteral("SELECT RDB$USER, RDB$GRANTOR, RDB$PRIVILEGE, RDB$GRANT_OPTION, RDB$RELATION_NAME, "
                                  "RDB$FIELD_NAME, RDB$USER_TYPE, RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES "
                                  "WHERE RDB$USER = ?"));
    select.setParam(0, QString::fromLatin1(kGrantee));
    select.execute();
    rows = 0;
    while (select.fetch())
        ++rows;
    transaction.commit();
    return timer.elapsed() / 1000.0;
}

// Focusing the grantee until its privileges are painted.
double focusToGrid(wyn::Twnd_wyn_GrantMan& window, QTreeWidgetItem* grantee, QTreeWidgetItem* other)
{
    window.focusGrantee(other);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    window.focusGrantee(grantee);
    window.tvObjects->viewport()->repaint();
    QApplication::processEvents();
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir(folder.path()).filePath(QStringLiteral("bench_grants.fdb"));
    QElapsedTimer build;
    build.start();
    if (!QFileInfo::exists(path)) {
        buildDatabase(path);
        std::printf("schema built in %.1f s\n", build.elapsed() / 1000.0);
    }

    wyn::Tdm_wyn_Main dataModule;
    dataModule.ActiveConnection.Filename = path;
    dataModule.ActiveConnection.Username = QStringLiteral("SYSDBA");
    dataModule.ActiveConnection.Charset = QStringLiteral("UTF8");
    dataModule.ConnectDatabase();
    dataModule.ProbeDescriptionColumn();

    wyn::Twnd_wyn_GrantMan window(dataModule);
    window.resize(900, 600);
    window.show();
    window.fill();
    QTreeWidgetItem* grantee = window.granteeNode(wyn::otRole, QString::fromLatin1(kGrantee));
    QTreeWidgetItem* other = window.granteeNode(wyn::otRole, QStringLiteral("OTHER_ROLE"));
    if (!grantee || !other) {
        std::fprintf(stderr, "the grantees are missing from %s\n", qPrintable(path));
        return 1;
    }

    // The machine is shared: the two measures take turns in every round, and
    // the best and the worst round are both shown. A first round warms up.
    const int rounds = bench::sized(7, 1);
    double bestBare = 1e9, bestWindow = 1e9, worstRatio = 0, bestRatio = 1e9;
    int rows = 0;
    for (int round = 0; round <= rounds; ++round) {
        const double bare = bareQuery(dataModule, rows);
        const double shown = focusToGrid(window, grantee, other);
        if (round == 0)
            continue;
        bestBare = std::min(bestBare, bare);
        bestWindow = std::min(bestWindow, shown);
        worstRatio = std::max(worstRatio, shown / bare);
        bestRatio = std::min(bestRatio, shown / bare);
    }
    std::printf("privilege rows of the grantee: %d\n", rows);
    std::printf("bare query: %.1f ms; focus to grid shown: %.1f ms (target under 300 ms)\n", bestBare * 1000,
                bestWindow * 1000);
    std::printf("ratio: best round %.2f, worst round %.2f (target at most 3)\n", bestRatio, worstRatio);
    window.close();
    dataModule.DisconnectDatabase();
    return 0;
}
