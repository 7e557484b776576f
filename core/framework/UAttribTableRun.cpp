// The generator's run itself, apart from the main window's operation: tamro-db
// runs it too, on the demonstration database, without the framework.
#include "core/framework/UAttribTableGenerator.h"

#include "core/framework/UAttribCatalogueReader.h"
#include "core/framework/UAttribTablePlanner.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>

namespace {

// Firebird carries out structure changes at commit, so a CREATE TABLE must be committed before a
// later statement can alter that table or grant rights on it.
void executeCommitted(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    {
        // The statement is released at the end of this block, before the commit.
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
    }
    transaction.commit();
}

} // namespace

const QString TAttribTableGenerator::StatusText = QStringLiteral("Restructuration des données attributaires");

TAttribTableGenerator::Result TAttribTableGenerator::run(db::Database& administrator, const Options& options)
{
    // Definitions and catalogue are both read before the first change and not read again; the
    // planner itself keeps track of the tables it creates. A run after a stopped one plans afresh
    // from what is then in the database.
    const TAttribTablePlanner::Definitions definitions = TAttribCatalogueReader::definitions(administrator);
    const TAttribTablePlanner::Catalogue catalogue = TAttribCatalogueReader::catalogue(administrator);
    const TAttribTablePlanner::Plan plan = TAttribTablePlanner::plan(definitions, catalogue, options.preLoginUser);
    for (const QString& table : plan.foreignTables)
        qInfo("Table %s laissée telle quelle : elle n'a pas la forme des tables attributaires générées",
              qUtf8Printable(table));

    Result result;
    // Taken from the plan, not from the statements executed.
    result.changed = plan.changed;
    for (const TAttribTablePlanner::Step& step : plan.steps) {
        if (step.kind == TAttribTablePlanner::Step::ReportFolder) {
            if (!options.resourcesFolder.isEmpty())
                ensureReportFolder(options.resourcesFolder, step.text);
            continue;
        }
        // An exception leaves the loop here, so the later steps are skipped and the caller gets no
        // Result.
        executeCommitted(administrator, step.text);
        result.executed << step.text;
    }
    return result;
}

void TAttribTableGenerator::ensureReportFolder(const QString& resourcesFolder, const QString& cleanedLabel)
{
    // With the resources folder "/data/" and the label "Abc", this is "/data/Etats/Suivi/Abc".
    const QString folder = resourcesFolder + QStringLiteral("Etats/Suivi/") + cleanedLabel;
    // QDir::mkdir makes only the last level, so Etats/Suivi must already exist for the folder to
    // appear.
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
}
