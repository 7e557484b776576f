/*
 * Carries out a plan of attribute table changes, taking folder steps and SQL steps in the order
 * the planner gave them. Folder steps write to disk at most, while SQL steps go to the database
 * one transaction at a time.
 */
#include "modules/dossiers/UAttribTableJob.h"

#include "core/framework/UAttribCatalogueReader.h"
#include "core/framework/UAttribTablePlanner.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"

bool TAttribTableJob::run(db::Database& administrator, const TAttribTableGenerator::Options& options,
                          job::Progress& progress)
{
    progress.setText(TAttribTableGenerator::StatusText);
    const TAttribTablePlanner::Plan plan =
        TAttribTablePlanner::plan(TAttribCatalogueReader::definitions(administrator),
                                  TAttribCatalogueReader::catalogue(administrator), options.preLoginUser);
    const qint64 total = plan.statements().size();
    // Counts committed statements; folder steps leave it alone, so they do not move the progress.
    qint64 done = 0;
    progress.setProgress(done, total);
    for (const TAttribTablePlanner::Step& step : plan.steps) {
        if (step.kind == TAttribTablePlanner::Step::ReportFolder) {
            if (!options.resourcesFolder.isEmpty())
                TAttribTableGenerator::ensureReportFolder(options.resourcesFolder, step.text);
            continue;
        }
        progress.checkCancelled();
        db::Transaction transaction(&administrator);
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        {
            // The inner block ends the statement's life before the commit. An exception here skips
            // the commit, hence the rollback set as default action.
            db::Statement statement(&administrator, &transaction);
            statement.prepare(step.text);
            statement.execute();
        }
        transaction.commit();
        progress.setProgress(++done, total);
    }
    return plan.changed;
}
