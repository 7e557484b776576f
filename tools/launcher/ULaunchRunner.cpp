/*
 * Turns the Launcher's arguments into one call of startCore, preceded by a search-and-wait loop
 * when a restart is asked for. The process control is held by reference and must outlive the
 * runner.
 */
#include "tools/launcher/ULaunchRunner.h"

#include <QDir>

TLaunchRunner::TLaunchRunner(CoreProcessControl& processes, QString applicationFolder)
    : mProcesses(processes),
      mApplicationFolder(std::move(applicationFolder))
{
    if (!mApplicationFolder.endsWith(QLatin1Char('/')))
        mApplicationFolder += QLatin1Char('/');
}

QString TLaunchRunner::MainWorkingDirectory() const
{
    return mApplicationFolder + QStringLiteral("System/Core/");
}

QString TLaunchRunner::MainProgram() const
{
    return MainWorkingDirectory() + QStringLiteral("Tamro_Core");
}

void TLaunchRunner::Run(const QStringList& arguments)
{
    const LauncherArguments launch = buildLauncherArguments(arguments, mApplicationFolder);
    if (launch.restart)
        RestartCore(launch.forwarded);
    else
        StartCore(launch.forwarded);
}

void TLaunchRunner::RestartCore(const QStringList& forwarded)
{
    // At most 11 waits of 1000 ms, about 11 seconds in all; the first search that finds nothing
    // ends the loop without a wait.
    for (int round = 0; round < kRestartRounds; ++round) {
        if (!mProcesses.findOrKillCore(false))
            break;
        mProcesses.pumpWait(kRoundMilliseconds);
    }
    // Runs after either way out of the loop. The answer is false whether or not a copy was ended,
    // so it is not looked at.
    mProcesses.findOrKillCore(true);
    StartCore(forwarded);
}

void TLaunchRunner::StartCore(const QStringList& forwarded)
{
    mProcesses.startCore(MainProgram(), forwarded, MainWorkingDirectory());
}
