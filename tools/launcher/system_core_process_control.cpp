#include "tools/launcher/system_core_process_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString executableNameOf(const QString &processFolder)
{
    QString target = QFile::symLinkTarget(processFolder + QStringLiteral("/exe"));
    if (!target.isEmpty()) {
        target.remove(QStringLiteral(" (deleted)"));
        return QFileInfo(target).fileName();
    }
    QFile comm(processFolder + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}

bool ownedByCurrentUser(const QString &processFolder)
{
    struct stat info {};
    if (::stat(QFile::encodeName(processFolder).constData(), &info) != 0)
        return false;
    return info.st_uid == ::getuid();
}
}

SystemCoreProcessControl::SystemCoreProcessControl(QString coreName)
    : mCoreNameUpper(coreName.toUpper())
{
}

bool SystemCoreProcessControl::isCoreName(const QString &executableName) const
{
    return executableName.left(260).toUpper() == mCoreNameUpper;
}

QList<ProcessEntry> SystemCoreProcessControl::currentUserProcesses()
{
    QList<ProcessEntry> entries;
    const qint64 ownPid = QCoreApplication::applicationPid();
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool numeric = false;
        const qint64 pid = name.toLongLong(&numeric);
        if (!numeric || pid == ownPid)
            continue;
        const QString folder = QStringLiteral("/proc/") + name;
        if (!ownedByCurrentUser(folder))
            continue;
        entries.append({pid, executableNameOf(folder)});
    }
    return entries;
}

bool SystemCoreProcessControl::findOrKillCore(bool terminate)
{
    for (const ProcessEntry &entry : currentUserProcesses()) {
        if (!isCoreName(entry.executableName))
            continue;
        if (!terminate)
            return true;
        ::kill(static_cast<pid_t>(entry.pid), SIGTERM);
        return false;
    }
    return false;
}

void SystemCoreProcessControl::startCore(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    QProcess::startDetached(program, arguments, workingDirectory);
}

void SystemCoreProcessControl::pumpWait(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}
