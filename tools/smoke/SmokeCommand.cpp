/*
 * Checks the command line, connects to the database and lets a SmokeRunner open the registered
 * windows, then prints its report. run validates the arguments and turns exceptions into an exit
 * code; runOn does the work and needs the arguments already checked.
 */
#include "tools/smoke/SmokeCommand.h"

#include "tools/smoke/SmokeRunner.h"
#include "tools/smoke/SmokeSession.h"

#include "shell/UMainRUO.h"
#include "shell/UModules.h"
#include "db/tool/admin_account.h"

#include <QDir>
#include <QTextStream>

#include <exception>

int SmokeCommand::run(const QStringList& arguments)
{
    if (arguments.isEmpty() || arguments.size() > 2) {
        mErr << UsageText << Qt::endl;
        return 2;
    }
    const QString database = arguments.at(0);
    // value gives an empty string when there is no second argument, which means that no folder was
    // asked for.
    const QString folder = arguments.value(1);
    // Done before connecting, so an unusable folder counts as a wrong command line.
    if (!folder.isEmpty() && !QDir().mkpath(folder)) {
        mErr << QStringLiteral("Erreur : dossier impossible à créer : ") << folder << Qt::endl;
        return 2;
    }
    try {
        return runOn(database, folder);
    } catch (const std::exception& error) {
        // A database that is not a Tamro one fails before any window opens.
        mErr << QStringLiteral("Erreur : ") << QString::fromUtf8(error.what()) << Qt::endl;
        return 1;
    }
}

int SmokeCommand::runOn(const QString& database, const QString& folder)
{
    // The classes Tamro_Core enters at its start-up, by the same path.
    TFMainRUO::RegisterFiches();
    const AdminAccount account = AdminAccount::fromEnvironment();
    SmokeSession session(database, account.user, account.password);
    if (!session.connected()) {
        mErr << QStringLiteral("Erreur : connexion impossible à la base ") << database << Qt::endl;
        return 1;
    }
    // The list is taken after RegisterFiches has entered the classes.
    SmokeRunner runner(TModules::Forms());
    runner.setPictureFolder(folder);
    const QList<SmokeRunner::Outcome> outcomes = runner.runAll();
    for (const QString& line : SmokeRunner::reportLines(outcomes))
        mOut << line << Qt::endl;
    return SmokeRunner::allOpened(outcomes) ? 0 : 1;
}
