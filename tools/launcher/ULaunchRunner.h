#pragma once
// Runs one start of the main application: a plain start, or the restart road
// that waits for the running copy to end, ends it if it will not, and starts
// it again.

#include "tools/launcher/core_process_control.h"
#include "tools/launcher/launcher_arguments.h"

class TLaunchRunner {
public:
    static constexpr int kRestartRounds = 11;
    static constexpr int kRoundMilliseconds = 1000;

    TLaunchRunner(CoreProcessControl& processes, QString applicationFolder);

    void Run(const QStringList& arguments);
    void RestartCore(const QStringList& forwarded);

    QString MainProgram() const;
    QString MainWorkingDirectory() const;

private:
    void StartCore(const QStringList& forwarded);

    CoreProcessControl& mProcesses;
    QString mApplicationFolder;
};
