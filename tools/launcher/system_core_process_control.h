#pragma once
// The real process list (/proc) and process start of this machine.

#include "tools/launcher/core_process_control.h"

#include "platform/os/processes.h"

#include <vector>

class SystemCoreProcessControl : public CoreProcessControl {
public:
    // The name looked for is the main program's; tests give one of their own
    // so they never end a real session running beside them.
    explicit SystemCoreProcessControl(QString coreName = QStringLiteral("Tamro_Core"));

    bool findOrKillCore(bool terminate) override;
    void startCore(const QString& program, const QStringList& arguments, const QString& workingDirectory) override;
    void pumpWait(int milliseconds) override;

    // Processes of the current user, in /proc order, this process left out:
    // the Launcher never ends another user's session.
    static std::vector<os::Processes::Info> currentUserProcesses();
    bool isCoreName(const QString& executableName) const;

private:
    QString mCoreNameUpper;
};
