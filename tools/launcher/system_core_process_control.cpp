/*
 * Finds, ends and starts the main program among the real processes of this machine. Each search
 * takes a fresh process list and stops at the first match. The start is detached, so the main
 * program lives on when the Launcher ends.
 */
#include "tools/launcher/system_core_process_control.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <unistd.h>

SystemCoreProcessControl::SystemCoreProcessControl(QString coreName) : mCoreNameUpper(coreName.toUpper()) {}

bool SystemCoreProcessControl::isCoreName(const QString& executableName) const
{
    // Case does not count, but the whole name does: tamro_core matches Tamro_Core, Tamro_Core2
    // does not.
    return executableName.left(260).toUpper() == mCoreNameUpper;
}

std::vector<os::Processes::Info> SystemCoreProcessControl::currentUserProcesses()
{
    std::vector<os::Processes::Info> entries;
    const qint64 ownPid = os::Processes::currentPid();
    for (os::Processes::Info& process : os::Processes::list()) {
        if (process.pid != ownPid && process.ownerUid == ::getuid())
            entries.push_back(std::move(process));
    }
    return entries;
}

bool SystemCoreProcessControl::findOrKillCore(bool terminate)
{
    for (const os::Processes::Info& entry : currentUserProcesses()) {
        if (!isCoreName(entry.name))
            continue;
        if (!terminate)
            return true;
        ::kill(static_cast<pid_t>(entry.pid), SIGTERM);
        // The same answer as for an empty search: it does not tell whether a process was ended.
        return false;
    }
    return false;
}

void SystemCoreProcessControl::startCore(const QString& program, const QStringList& arguments,
                                         const QString& workingDirectory)
{
    // The Launcher shows no message: whoever starts it from a terminal or a
    // script reads why nothing came up.
    if (!QProcess::startDetached(program, arguments, workingDirectory))
        QTextStream(stderr)
            << QStringLiteral("Tamro : le programme principal « %1 » n'a pas pu être lancé").arg(program) << Qt::endl;
}

void SystemCoreProcessControl::pumpWait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The sleep keeps the wait from spinning a processor. The clock is read only between event
    // passes, so a slow handler can stretch the wait past the given time.
    while (clock.elapsed() < milliseconds) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}
