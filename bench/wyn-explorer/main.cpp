// Object explorer speed on a schema of 2,000 tables (10 columns, a primary key
// and an index each), 500 views, 500 procedures and 1,000 triggers, the shape
// the extraction benchmark builds: a first RefreshTree, a second one over the
// existing groups, and the 15 group queries alone through platform/db, taking
// turns round after round, with the ratios (target: each refresh at most 1.5
// times the bare queries, in the best and in the worst round, both printed,
// with the median round); then
// the expansion of a 10-column table with keys, indices and grants, without
// its record count (target: under 20 ms). Given a database path, builds the
// schema there when the file does not exist and reuses it otherwise.

#include "bench/common/quick_mode.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/metadata/metadata_sql.h"
#include "admintool/metadata/object_explorer_model.h"

#include "platform/db/database.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include "bench/common/generated_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString generatedSchema()
{
    QString script = benchschema::generatedSchema();
    QTextStream out(&script, QIODevice::Append);
    // The expanded table: keys to two others, a unique key, a check and grants.
    out << "ALTER TABLE T1 ADD CONSTRAINT FK_T1_T2 FOREIGN KEY (QTY) REFERENCES T2 (ID);\n"
        << "ALTER TABLE T1 ADD CONSTRAINT FK_T1_T3 FOREIGN KEY (ID) REFERENCES T3 (ID);\n"
        << "ALTER TABLE T1 ADD CONSTRAINT UQ_T1_NAME UNIQUE (NAME);\n"
        << "ALTER TABLE T1 ADD CONSTRAINT CK_T1_RATE CHECK (RATE >= 0);\n"
        << "GRANT SELECT, UPDATE ON T1 TO CLERK WITH GRANT OPTION;\n"
        << "GRANT ALL ON T1 TO PROCEDURE P1;\n"
        << "COMMIT;\n";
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
    runner.run(generatedSchema());
    database.disconnect();
}

// The 15 group queries read to their end, as the refresh runs them: in one
// transaction, or (as the refresh once did) each in a transaction of its own,
// which shows what the starts and commits cost on this machine.
double bareGroupQueries(wyn::Tdm_wyn_Main& dataModule, bool transactionEach)
{
    using namespace wyn::MetadataSql;
    const char* queries[] = {GroupDomains,    GroupTables,      GroupViews,         GroupProcedures, GroupTriggers,
                             GroupGenerators, GroupExceptions,  GroupUDFs,          GroupRoles,      GroupSysDomains,
                             GroupSysTables,  GroupSysTriggers, GroupSysGenerators, GroupSysUDFs,    GroupDataFiles};
    QElapsedTimer timer;
    timer.start();
    db::Transaction transaction(dataModule.IBDB);
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    for (const char* sql : queries) {
        if (!transaction.active())
            transaction.start();
        db::Statement statement(dataModule.IBDB, &transaction);
        statement.prepare(wyn::SystemQuery::fill(sql, wyn::DescriptionColumn));
        statement.execute();
        while (statement.fetch()) {
            for (int column = 0; column < statement.columnCount(); ++column)
                (void)statement.value(column);
        }
        statement.close();
        if (transactionEach)
            transaction.commit();
    }
    if (transaction.active())
        transaction.commit();
    return timer.nsecsElapsed() / 1e9;
}

double timedRefresh(wyn::TObjectExplorerModel& model)
{
    QElapsedTimer timer;
    timer.start();
    model.RefreshTree();
    return timer.nsecsElapsed() / 1e9;
}

wyn::ExplorerNode* tableNode(wyn::TObjectExplorerModel& model, const QString& name)
{
    wyn::ExplorerNode* tables = model.databaseNode()->child(1);
    for (int i = 0; i < tables->childCount(); ++i)
        if (tables->child(i)->Data.Text == name)
            return tables->child(i);
    return nullptr;
}

// Each statement of a table's expansion on its own, to show where the time goes.
void expansionQueries(wyn::Tdm_wyn_Main& dataModule, const QString& name)
{
    using namespace wyn::MetadataSql;
    struct Step {
        const char* label;
        QString sql;
        int parameters;
    };
    const Step steps[] = {
        {"fields", wyn::SystemQuery::fill(ExpandFields, QString()), 1},
        {"indices", wyn::SystemQuery::fill(ExpandIndices, wyn::DescriptionColumn), 1},
        {"primary keys", QString::fromLatin1(ExpandPrimaryKeys), 1},
        {"foreign keys", QString::fromLatin1(ExpandForeignKeys), 1},
        {"uniques", QString::fromLatin1(ExpandUniques), 1},
        {"checks", QString::fromLatin1(ExpandChecks), 1},
        {"grants", QString::fromLatin1(GrantList), 1},
        {"fk targets", QString::fromLatin1(FkTargets), 1},
        {"table dependents", QString::fromLatin1(TableDependents), 3},
    };
    for (const Step& step : steps) {
        QVariantList parameters;
        for (int i = 0; i < step.parameters; ++i)
            parameters << name;
        QElapsedTimer timer;
        timer.start();
        dataModule.systemQuery().select(step.sql, parameters);
        std::printf("  %-17s %.1f ms\n", step.label, timer.nsecsElapsed() / 1e6);
        if (qEnvironmentVariableIsSet("WYN_BENCH_PLANS")) {
            dataModule.ibsqlSystem().prepare(step.sql);
            std::printf("    %s\n", qPrintable(dataModule.ibsqlSystem().plan()));
            dataModule.ibsqlSystem().unprepare();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // With a path the schema is built there once and reused by later runs.
    QTemporaryDir folder;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir(folder.path()).filePath(QStringLiteral("bench_explorer.fdb"));
    QElapsedTimer timer;
    timer.start();
    if (!QFileInfo::exists(path)) {
        buildDatabase(path);
        std::printf("schema built in %.1f s (%d tables, %d views, %d procedures, %d triggers)\n",
                    timer.elapsed() / 1000.0, benchschema::TableCount, benchschema::ViewCount,
                    benchschema::ProcedureCount, benchschema::TriggerCount);
    }

    wyn::Tdm_wyn_Main dataModule;
    dataModule.ActiveConnection.Filename = path;
    dataModule.ActiveConnection.Username = QStringLiteral("SYSDBA");
    dataModule.ActiveConnection.Charset = QStringLiteral("UTF8");
    dataModule.ConnectDatabase();
    dataModule.ProbeDescriptionColumn();

    // The machine is shared and its load comes and goes: the measures take
    // turns within each round, so that a busy moment slows all of them alike,
    // and each figure is the best of its rounds. A first round warms the page
    // cache and is not counted.
    const int rounds = bench::sized(7, 1);
    double bare = 1e9;
    double bareEach = 1e9;
    double first = 1e9;
    double second = 1e9;
    std::vector<double> roundRatios;
    // The round whose refresh took the most time against its own bare queries.
    struct Round {
        double bare = 0;
        double first = 0;
        double second = 0;
        double worstRatio() const { return std::max(first, second) / bare; }
    };
    Round worst;
    wyn::TObjectExplorerModel model(dataModule);
    model.RefreshTree();
    for (int round = 0; round <= rounds; ++round) {
        const double roundBare = bareGroupQueries(dataModule, false);
        const double roundEach = bareGroupQueries(dataModule, true);
        wyn::TObjectExplorerModel fresh(dataModule);
        const double roundFirst = timedRefresh(fresh);
        const double roundSecond = timedRefresh(model);
        if (round == 0)
            continue;
        bare = std::min(bare, roundBare);
        bareEach = std::min(bareEach, roundEach);
        first = std::min(first, roundFirst);
        second = std::min(second, roundSecond);
        roundRatios.push_back(roundFirst / roundBare);
        roundRatios.push_back(roundSecond / roundBare);
        const Round measured{roundBare, roundFirst, roundSecond};
        if (worst.bare == 0 || measured.worstRatio() > worst.worstRatio())
            worst = measured;
    }
    std::printf("bare group queries: %.3f s in one transaction, %.3f s in one transaction each\n", bare, bareEach);
    std::printf("first RefreshTree:  %.3f s (ratio to bare queries %.2f)\n", first, bare > 0 ? first / bare : 0.0);
    std::printf("second RefreshTree: %.3f s (ratio to bare queries %.2f)\n", second, bare > 0 ? second / bare : 0.0);
    // A round that a burst of load hit in one measure only says nothing of the
    // refresh: the median of the rounds' ratios shows whether the best figures
    // are typical.
    std::sort(roundRatios.begin(), roundRatios.end());
    std::printf("median round: ratio %.2f (target: at most 1.5)\n", roundRatios[roundRatios.size() / 2]);
    std::printf("worst round: bare queries %.3f s, first RefreshTree %.3f s (ratio %.2f), second RefreshTree %.3f s "
                "(ratio %.2f) (target: at most 1.5)\n",
                worst.bare, worst.first, worst.first / worst.bare, worst.second, worst.second / worst.bare);

    wyn::ExplorerNode* table = tableNode(model, QStringLiteral("T1"));
    if (!table) {
        std::printf("table T1 not found\n");
        return 1;
    }
    double expand = 1e9;
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        model.Expand(table);
        expand = std::min(expand, timer.nsecsElapsed() / 1e6);
    }
    std::printf("expanding T1 (10 columns, keys, indices, grants): %.1f ms, %d inner nodes (target under 20 ms)\n",
                expand, table->descendantCount());
    expansionQueries(dataModule, QStringLiteral("T1"));
    dataModule.DisconnectDatabase();
    return 0;
}
