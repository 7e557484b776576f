#pragma once
// The Launcher's view of the running main application: find it, end it, start
// it. Behind an interface so the restart road is tested with a fake process list.

#include <QString>
#include <QStringList>

class CoreProcessControl {
public:
    virtual ~CoreProcessControl() = default;
    // True when a Tamro_Core process runs. With terminate, the first one found
    // is ended and the answer is false.
    virtual bool findOrKillCore(bool terminate) = 0;
    // Starts the main program with its working directory; a failed start is
    // only told on standard error, as the Launcher shows no message.
    virtual void startCore(const QString& program, const QStringList& arguments, const QString& workingDirectory) = 0;
    // Waits about the given time while keeping the splash window painted.
    virtual void pumpWait(int milliseconds) = 0;
};
