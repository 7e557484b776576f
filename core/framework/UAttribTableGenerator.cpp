#include "core/framework/UAttribTableGenerator.h"

#include "core/framework/Session.h"
#include "core/framework/UAttribCatalogueReader.h"
#include "core/framework/UAttribTablePlanner.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainWindowInterface.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>

namespace {

void executeCommitted(db::Database& database, const QString& sql)
{
    db::Transaction transaction(&database);
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
    }
    transaction.commit();
}

// Status text and wait cursor for the run, put back however it ends.
class RunIndicator {
public:
    explicit RunIndicator(TMainWindowInterface& mainWindow) : m_mainWindow(mainWindow)
    {
        m_mainWindow.SetStatusPanel3(TAttribTableGenerator::StatusText);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~RunIndicator()
    {
        QGuiApplication::restoreOverrideCursor();
        m_mainWindow.SetStatusPanel3(QString());
    }
    RunIndicator(const RunIndicator&) = delete;
    RunIndicator& operator=(const RunIndicator&) = delete;

private:
    TMainWindowInterface& m_mainWindow;
};

// Closes the administrator's attachment however the run ends.
struct AttachmentCloser {
    db::Database& database;
    ~AttachmentCloser() { database.disconnect(); }
};

} // namespace

const QString TAttribTableGenerator::StatusText = QStringLiteral("Restructuration des données attributaires");

TAttribTableGenerator::Result TAttribTableGenerator::run(db::Database& administrator, const Options& options)
{
    const TAttribTablePlanner::Definitions definitions = TAttribCatalogueReader::definitions(administrator);
    const TAttribTablePlanner::Catalogue catalogue = TAttribCatalogueReader::catalogue(administrator);
    const TAttribTablePlanner::Plan plan = TAttribTablePlanner::plan(definitions, catalogue, options.preLoginUser);
    for (const QString& table : plan.foreignTables)
        qInfo("Table %s laissée telle quelle : elle n'a pas la forme des tables attributaires générées",
              qUtf8Printable(table));

    Result result;
    result.changed = plan.changed;
    for (const TAttribTablePlanner::Step& step : plan.steps) {
        if (step.kind == TAttribTablePlanner::Step::ReportFolder) {
            if (!options.resourcesFolder.isEmpty())
                ensureReportFolder(options.resourcesFolder, step.text);
            continue;
        }
        executeCommitted(administrator, step.text);
        result.executed << step.text;
    }
    return result;
}

bool TAttribTableGenerator::AlterAttrib(TMainWindowInterface& mainWindow, TGlobalFunction& functions)
{
    RunIndicator indicator(mainWindow);
    const Session& session = Session::current();
    const std::unique_ptr<db::Database> administrator = functions.connectAsAdministrator(true);
    AttachmentCloser closer{*administrator};
    return run(*administrator, Options{session.installation.preLoginUser, session.resourcesFolder}).changed;
}

void TAttribTableGenerator::ensureReportFolder(const QString& resourcesFolder, const QString& cleanedLabel)
{
    const QString folder = resourcesFolder + QStringLiteral("Etats/Suivi/") + cleanedLabel;
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
}
