/*
 * Tests the Launcher from its argument list up to the installed program. The restart road and the
 * splash run against a fake process list whose journal shows the order of the steps, so no real
 * process is touched there. The last two tests use real processes: one finds and ends a copy of
 * sleep under a name of its own, the other runs the Launcher from a temporary folder and reads
 * what its main program recorded.
 */
#include "tools/launcher/ULaunch.h"
#include "tools/launcher/ULaunchRunner.h"
#include "tools/launcher/launcher_arguments.h"
#include "tools/launcher/system_core_process_control.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace {

// A process list that says "running" for a given number of searches, and
// records every search, kill, wait and start in order.
class FakeProcesses : public CoreProcessControl {
public:
    int runningCopies = 0;
    // With 2, the first two searches still find the copy and the third finds none.
    int searchesBeforeExit = -1; // -1: never ends by itself
    QStringList journal;
    QString startedProgram;
    QStringList startedArguments;
    QString startedFolder;

    bool findOrKillCore(bool terminate) override
    {
        journal << (terminate ? "kill-search" : "search");
        // Counted down on kill-searches too. The search that meets 0 clears the copies before it
        // answers, so it is the first to say that nothing runs.
        if (searchesBeforeExit == 0)
            runningCopies = 0;
        else if (searchesBeforeExit > 0)
            --searchesBeforeExit;
        if (runningCopies == 0)
            return false;
        if (terminate) {
            --runningCopies;
            journal << "killed";
            // False after a kill, as the interface asks, even when other copies are left.
            return false;
        }
        return true;
    }
    void startCore(const QString& program, const QStringList& arguments, const QString& folder) override
    {
        journal << "start";
        startedProgram = program;
        startedArguments = arguments;
        startedFolder = folder;
    }
    // Returns at once, so a restart of eleven rounds takes no time here.
    void pumpWait(int milliseconds) override { journal << QStringLiteral("wait%1").arg(milliseconds); }
};

TEST(LauncherArguments, ForwardsEverythingButTheRestartSwitch)
{
    struct Case {
        QStringList arguments;
        QStringList forwarded;
        bool restart;
    };
    const QString path = QStringLiteral("APPLIPATH=/opt/Appli/");
    // Covers an empty list, the switch at the end, in another case and given twice, and arguments
    // that hold blanks.
    const Case cases[] = {
        {{}, {path}, false},
        {{"NOLDAP", "/restart"}, {"NOLDAP", path}, true},
        {{"/RESTART"}, {"/RESTART", path}, false},
        {{"/restart", "LOGIN", "/restart"}, {"LOGIN", path}, true},
        {{"LOGIN", "Jean Dupont", "mot passe"}, {"LOGIN", "Jean Dupont", "mot passe", path}, false},
    };
    for (const Case& c : cases) {
        // The folder goes in without its slash, while each expected list ends in the path with
        // one.
        const LauncherArguments result = buildLauncherArguments(c.arguments, QStringLiteral("/opt/Appli"));
        EXPECT_EQ(result.forwarded, c.forwarded) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.restart, c.restart) << c.arguments.join(' ').toStdString();
    }
}

TEST(LauncherRestart, NotRunningStartsAtOnce)
{
    FakeProcesses processes;
    TLaunchRunner runner(processes, QStringLiteral("/opt/Appli/"));
    runner.Run({"/restart"});
    // The first search finds nothing, so the loop ends before any wait; the kill-search still
    // comes before the start.
    EXPECT_EQ(processes.journal, QStringList({"search", "kill-search", "start"}));
    EXPECT_EQ(processes.startedProgram, QStringLiteral("/opt/Appli/System/Core/Tamro_Core"));
    EXPECT_EQ(processes.startedFolder, QStringLiteral("/opt/Appli/System/Core/"));
    EXPECT_EQ(processes.startedArguments, QStringList({"APPLIPATH=/opt/Appli/"}));
}

TEST(LauncherRestart, EndsAfterTwoWaitsWhenTheCoreQuits)
{
    FakeProcesses processes;
    processes.runningCopies = 1;
    // The count falls from 2 to 1 to 0 over two searches that are each followed by a wait; the
    // third search ends the loop.
    processes.searchesBeforeExit = 2;
    TLaunchRunner runner(processes, QStringLiteral("/opt/Appli"));
    runner.Run({"/restart"});
    EXPECT_EQ(processes.journal,
              QStringList({"search", "wait1000", "search", "wait1000", "search", "kill-search", "start"}));
}

TEST(LauncherRestart, StubbornCoreIsKilledAfterElevenRounds)
{
    FakeProcesses processes;
    // searchesBeforeExit stays at -1, so neither copy goes by itself and all eleven rounds are
    // used up.
    processes.runningCopies = 2;
    TLaunchRunner runner(processes, QStringLiteral("/opt/Appli"));
    runner.Run({"/restart"});
    // count compares whole entries, so the kill-search that follows is not among the eleven.
    EXPECT_EQ(processes.journal.count("search"), 11);
    EXPECT_EQ(processes.journal.count("wait1000"), 11);
    EXPECT_EQ(processes.journal.count("killed"), 1) << "only the first copy is ended";
    EXPECT_EQ(processes.runningCopies, 1);
    EXPECT_EQ(processes.journal.last(), QStringLiteral("start"));
}

TEST(LauncherRestart, PlainStartNeitherSearchesNorWaits)
{
    FakeProcesses processes;
    // A copy runs on purpose: without the switch it is neither looked for nor ended.
    processes.runningCopies = 1;
    TLaunchRunner runner(processes, QStringLiteral("/opt/Appli"));
    runner.Run({"NOLDAP"});
    EXPECT_EQ(processes.journal, QStringList({"start"}));
    EXPECT_EQ(processes.startedArguments, QStringList({"NOLDAP", "APPLIPATH=/opt/Appli/"}));
}

TEST(LauncherWindow, ShowingStartsTheTimerWhoseTickLaunchesOnce)
{
    FakeProcesses processes;
    TFLaunch window(processes, QStringLiteral("/opt/Appli"), {"NOLDAP"});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lancement de Tamro"));
    EXPECT_EQ(window.size(), QSize(401, 80));
    // Building the window does not arm the timer; showing it does.
    EXPECT_FALSE(window.StartTimer()->isActive());
    QSignalSpy launched(&window, &TFLaunch::launched);
    window.show();
    // The show event is delivered within show, so the timer is already running here.
    EXPECT_TRUE(window.StartTimer()->isActive());
    EXPECT_EQ(window.StartTimer()->interval(), 1000);
    // wait runs an event loop, in which the tick due after 1000 ms arrives; 3000 ms leave room for
    // a slow machine.
    ASSERT_TRUE(launched.wait(3000));
    EXPECT_FALSE(window.StartTimer()->isActive());
    EXPECT_EQ(processes.journal, QStringList({"start"}));
}

// The splash is shown again when its desktop comes back during the restart's
// waits: the main program must still be started once.
TEST(LauncherWindow, ShowingAgainDuringTheRestartDoesNotLaunchTwice)
{
    // Plays the desktop's part: each wait hides the window and shows it again, then handles events
    // as the real wait does.
    class ReshowingProcesses : public FakeProcesses {
    public:
        QWidget* window = nullptr;
        void pumpWait(int milliseconds) override
        {
            FakeProcesses::pumpWait(milliseconds);
            window->hide();
            window->show();
            // With an interval of 0, a timer armed again by the second show would tick during
            // these passes and be seen as a second start.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        }
    };
    // TFLaunch reads the variable in its constructor, so it is set around that alone and removed
    // again for the other tests.
    qputenv("TAMRO_STARTUP_WAITS", "0");
    ReshowingProcesses processes;
    processes.runningCopies = 1;
    // One search finds the copy, which gives exactly one wait, and so one new show; the next
    // search finds none.
    processes.searchesBeforeExit = 1;
    TFLaunch window(processes, QStringLiteral("/opt/Appli"), {QStringLiteral("/restart")});
    qunsetenv("TAMRO_STARTUP_WAITS");
    // Set only now, because the window needs the process control for its own construction.
    processes.window = &window;
    QSignalSpy launched(&window, &TFLaunch::launched);
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (launched.isEmpty() && clock.elapsed() < 3000)
        QCoreApplication::processEvents();
    // A few more passes, so that a second launch still waiting in the event queue would be counted
    // too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(launched.count(), 1);
    EXPECT_EQ(processes.journal.count(QStringLiteral("start")), 1) << processes.journal.join(' ').toStdString();
}

TEST(SystemProcesses, FindsAndEndsARealCoreProcess)
{
    QTemporaryDir folder;
    // The process id keeps test runs side by side apart: process 4242 looks for Tamro_Core_t4242.
    const QString coreName = QStringLiteral("Tamro_Core_t%1").arg(QCoreApplication::applicationPid());
    const QString fakeCore = folder.filePath(coreName);
    // A copy of sleep gives a real process that carries this name and does nothing else.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), fakeCore));
    QFile::setPermissions(fakeCore, QFile::ReadOwner | QFile::ExeOwner);

    SystemCoreProcessControl processes(coreName);
    EXPECT_TRUE(processes.isCoreName(coreName.toLower()));
    EXPECT_FALSE(processes.isCoreName(coreName + QStringLiteral("2")));
    EXPECT_TRUE(SystemCoreProcessControl().isCoreName(QStringLiteral("TAMRO_CORE")));

    QProcess core;
    // Thirty seconds outlast the searches below, so the process does not end by itself before it
    // is ended.
    core.start(fakeCore, {QStringLiteral("30")});
    ASSERT_TRUE(core.waitForStarted());
    EXPECT_TRUE(processes.findOrKillCore(false));
    // False here does not show that anything was ended; the wait below does, as 5 seconds are far
    // less than the 30 of the sleep.
    EXPECT_FALSE(processes.findOrKillCore(true));
    // This also collects the ended child, so that the last search does not meet it in the process
    // list.
    EXPECT_TRUE(core.waitForFinished(5000));
    EXPECT_FALSE(processes.findOrKillCore(false));
}

// The installed program, run from a folder whose name holds blanks and
// accents: the main program gets that folder whole, and a missing main
// program is named on standard error (the Launcher shows no window for it).
TEST(LauncherProgram, StartsTheCoreOfItsOwnFolderOrSaysWhyNot)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Mes programmes/Tamro é"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/System/Core")));
    const QString launcher = folder + QStringLiteral("/Tamro");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMRO_LAUNCHER_PROGRAM), launcher));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the Launcher open its splash on a machine without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TAMRO_STARTUP_WAITS"), QStringLiteral("0"));
    const auto runLauncher = [&] {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(launcher, {QStringLiteral("NOLDAP")});
        EXPECT_TRUE(process.waitForFinished(30000));
        // The exit code is 0 even when the main program cannot be started; standard error alone
        // tells the two runs apart.
        EXPECT_EQ(process.exitCode(), 0);
        return QString::fromLocal8Bit(process.readAllStandardError());
    };

    // This first run comes before Tamro_Core is written, so the folder exists but the program does
    // not.
    const QString missing = runLauncher();
    EXPECT_TRUE(missing.contains(QStringLiteral("Tamro : le programme principal « %1/System/Core/Tamro_Core » n'a pas "
                                                "pu être lancé")
                                     .arg(folder)))
        << missing.toStdString();

    const QString core = folder + QStringLiteral("/System/Core/Tamro_Core");
    const QString record = folder + QStringLiteral("/System/Core/started.txt");
    QFile script(core);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Writes the working directory and then each argument on a line of its own. The record gets
    // its final name only when complete, so the loop below cannot read half of it.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$(pwd)\" \"$@\" > started.tmp && mv started.tmp started.txt\n");
    script.close();
    QFile::setPermissions(core, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(runLauncher().contains(QStringLiteral("n'a pas pu être lancé")));
    QElapsedTimer clock;
    clock.start();
    // The main program is started detached and may still be at work after the Launcher has ended,
    // so its record is waited for.
    while (!QFile::exists(record) && clock.elapsed() < 30000)
        QThread::msleep(20);
    QFile started(record);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly)) << "the main program did not start";
    // The working directory comes back from pwd without a final slash, while APPLIPATH carries
    // one.
    EXPECT_EQ(QString::fromLocal8Bit(started.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{folder + QStringLiteral("/System/Core"), QStringLiteral("NOLDAP"),
                           QStringLiteral("APPLIPATH=") + folder + QLatin1Char('/')}));
}

} // namespace
