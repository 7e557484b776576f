// What WYN does before it opens a window: --help prints its usage and ends,
// and without a display it says so and ends with code 1 rather than
// aborting in the windowing layer.

#include "admintool/shell/wyn_start.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using namespace wyn;

namespace {

// An empty start asks for an empty text (a null QString starts with nothing).
bool startsAs(const QString& text, const QString& start)
{
    return start.isEmpty() ? text.isEmpty() : text.startsWith(start);
}

} // namespace

TEST(WynStart, HelpPrintsTheUsageAndNoDisplayIsRefusedWithCodeOne)
{
    struct Case {
        QStringList arguments;
        bool display;
        int exitCode;
        QString output;
    };
    const Case cases[] = {
        {{"WYN", "--help"}, true, 0, "Usage: WYN"},
        {{"WYN", "-h"}, false, 0, "Usage: WYN"},
        {{"WYN", "/data/x.fdb", "/NUC"}, false, 1, "WYN: no display"},
        {{"WYN", "/data/x.fdb"}, true, -1, ""},
    };
    for (const Case& c : cases) {
        const WynStart::Preflight result = WynStart::preflight(c.arguments, c.display);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(startsAs(result.output, c.output)) << result.output.toStdString();
    }
}

// The program itself, as a user starts it from a terminal.
TEST(WynStart, TheProgramAnswersHelpAndEndsCleanlyWithoutADisplay)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("WYN"));
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "WYN is not built beside the tests";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    struct Case {
        QStringList arguments;
        int exitCode;
        QString stdoutStart;
        QString stderrStart;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: WYN", ""},
        {{}, 1, "", "WYN: no display to open its window on"},
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(20000)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(startsAs(QString::fromLocal8Bit(process.readAllStandardOutput()), c.stdoutStart));
        EXPECT_TRUE(startsAs(QString::fromLocal8Bit(process.readAllStandardError()), c.stderrStart));
    }
}
