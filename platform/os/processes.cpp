/*
 * Starts programs through QProcess and reads the running ones from /proc. list builds an Info for
 * each process through readProcess and findByName filters that list, so both give snapshots: a
 * process may end before the caller acts on the result. isRunning asks the kernel directly.
 */
#include "platform/os/processes.h"

#include "platform/os/os_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <optional>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

std::optional<Processes::Info> readProcess(const QString& pidText)
{
    bool ok = false;
    const qint64 pid = pidText.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!commandLine.open(QIODevice::ReadOnly))
        return std::nullopt; // ended meanwhile, or not ours to read
    Processes::Info info;
    info.pid = pid;
    struct stat owner {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/%1").arg(pid)).constData(), &owner) == 0)
        info.ownerUid = owner.st_uid;
    QByteArray raw = commandLine.readAll();
    // Each argument ends with a zero byte; without the last one, the split gives no empty argument
    // at the end.
    if (raw.endsWith('\0'))
        raw.chop(1);
    // Splitting nothing would give one empty argument, and the name would then not come from comm.
    if (!raw.isEmpty())
        for (const QByteArray& argument : raw.split('\0'))
            info.arguments << QString::fromLocal8Bit(argument);
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!info.arguments.isEmpty())
        info.name = QFileInfo(info.arguments.first()).fileName();
    else if (comm.open(QIODevice::ReadOnly))
        info.name = QString::fromLocal8Bit(comm.readAll()).trimmed(); // kernel threads
    return info;
}

} // namespace

qint64 Processes::startDetached(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, workingFolder, &pid))
        throw OsError(QStringLiteral("Impossible de lancer le programme %1").arg(program));
    return pid;
}

Processes::Result Processes::run(const QString& program, const QStringList& arguments, int timeoutMilliseconds)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw OsError(QStringLiteral("Impossible de lancer le programme %1 : %2").arg(program, process.errorString()));
    Result result;
    if (!process.waitForFinished(timeoutMilliseconds)) {
        result.timedOut = true;
        process.kill();
        // Waits for the killed program to go, so that the output read next holds what it wrote
        // before its end.
        process.waitForFinished();
    }
    result.output = process.readAll();
    // A timeout or a crash gives -1, as the exit code means something only after a normal exit.
    result.exitCode = result.timedOut || process.exitStatus() != QProcess::NormalExit ? -1 : process.exitCode();
    return result;
}

std::vector<Processes::Info> Processes::list()
{
    std::vector<Info> processes;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (auto info = readProcess(entry))
            processes.push_back(*info);
    return processes;
}

std::vector<Processes::Info> Processes::findByName(const QString& name)
{
    std::vector<Info> found;
    for (Info& info : list())
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            found.push_back(std::move(info));
    return found;
}

bool Processes::isRunning(qint64 pid)
{
    // kill takes 0 and negative ids for groups of processes, not for a single one.
    if (pid <= 0)
        return false;
    // Signal 0 sends nothing and only tests the id; EPERM means that the process exists but may
    // not be signalled by this account.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

qint64 Processes::currentPid()
{
    return static_cast<qint64>(::getpid());
}

} // namespace os
