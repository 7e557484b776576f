/*
 * Runs real programs to check process start and listing, the shell opener and the computer's
 * names. Arguments are expected to arrive unchanged, and detached programs are polled with a limit
 * because they advance in their own time. The opener is a setting that outlasts the test body, so
 * the shell test sets xdg-open again at its end.
 */
#include "platform/os/computer_info.h"
#include "platform/os/os_error.h"
#include "platform/os/processes.h"
#include "platform/os/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(Processes, RunCollectsOutputAndExitCode)
{
    // With sh -c, the argument after the script becomes $0, so the echo shows whether the blank
    // and the semicolon arrived in one piece.
    const auto result = os::Processes::run("/bin/sh", {"-c", "echo \"$0\"; exit 3", "a b;c"}, 10000);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, QByteArray("a b;c\n"));
    // A program that runs past its limit is reported in the result, whereas one that cannot be
    // started throws.
    const auto slow = os::Processes::run("/bin/sleep", {"30"}, 200);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_THROW(os::Processes::run("/nonexistent/program", {}, 1000), os::OsError);
}

TEST(Processes, ListsAndFindsRunningPrograms)
{
    const auto self = os::Processes::currentPid();
    bool found = false;
    for (const auto& info : os::Processes::list())
        if (info.pid == self) {
            found = true;
            EXPECT_FALSE(info.arguments.isEmpty());
        }
    EXPECT_TRUE(found);
    EXPECT_TRUE(os::Processes::isRunning(self));

    const qint64 pid = os::Processes::startDetached("/bin/sleep", {"5"});
    bool seen = false;
    // The child may not yet show up as sleep, so the search is repeated for about 50 x 20 ms = 1
    // s. The upper-case name checks that case is ignored.
    for (int attempt = 0; attempt < 50 && !seen; ++attempt) {
        for (const auto& info : os::Processes::findByName("SLEEP"))
            seen = seen || info.pid == pid;
        if (!seen)
            QThread::msleep(20);
    }
    EXPECT_TRUE(seen);
    os::Processes::run("/bin/kill", {QString::number(pid)}, 5000);
}

TEST(Shell, PassesTheTargetAsOneArgument)
{
    QTemporaryDir folder;
    const QString marker = folder.filePath("opened");
    const QString opener = folder.filePath("opener.sh");
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    os::Shell::setOpenerProgram(opener);
    const QString target = QStringLiteral("/tmp/a file; rm -rf x $(id).pdf");
    ASSERT_TRUE(os::Shell::open(target));
    // The script may still be running when open returns: wait about 2 s at most for the marker to
    // have content.
    for (int attempt = 0; attempt < 100 && !QFileInfo(marker).size(); ++attempt)
        QThread::msleep(20);
    QFile written(marker);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), target);
    EXPECT_FALSE(os::Shell::open(QString()));
    os::Shell::setOpenerProgram("xdg-open");
}

TEST(ComputerInfo, NamesAreNotEmpty)
{
    EXPECT_FALSE(os::ComputerInfo::computerName().isEmpty());
    EXPECT_EQ(os::ComputerInfo::computerName(), os::ComputerInfo::computerName().toUpper());
    EXPECT_FALSE(os::ComputerInfo::userName().isEmpty());
}

} // namespace
