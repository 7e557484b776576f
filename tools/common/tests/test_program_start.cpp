// The utilities started as an installer would: "--help" answers with the
// usage line and starts nothing; without a display each says so and ends
// with its own code instead of Qt's abort.

#include "tools/common/program_start.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// name must equal the file name at the end of path: the programs take the name they print from
// argv[0], and the tests compare it with this one.
struct Program {
    const char* name;
    const char* path;
};

const Program programs[] = {
    {"Tamro", TAMRO_LAUNCHER_PROGRAM}, {"RUO_Maintenance", RUO_MAINTENANCE_PROGRAM},
    {"Galvo", GALVO_PROGRAM},          {"Fenwa", FENWA_PROGRAM},
    {"Muskat", MUSKAT_PROGRAM},        {"Dornel", DORNEL_PROGRAM},
};

// The defaults describe a run that did not finish. When run gives up it returns them unchanged, so
// a check for NormalExit or for an expected code fails without a separate timeout flag.
struct Outcome {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

// Starts one program with exactly the given environment and waits up to 20 seconds for it. The two
// output channels stay apart, unlike in runProgram, because the tests check which stream a text
// went to.
Outcome run(const char* path, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    // A folder of its own: nothing the program might look for beside itself is found by chance.
    QTemporaryDir folder;
    process.setWorkingDirectory(folder.path());
    process.start(QString::fromLocal8Bit(path), arguments);
    Outcome outcome;
    if (!process.waitForFinished(20000)) {
        process.kill();
        // Waits for the killed process, as its working folder is removed when this function
        // returns.
        process.waitForFinished();
        return outcome;
    }
    outcome.status = process.exitStatus();
    outcome.code = process.exitCode();
    outcome.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    outcome.err = QString::fromLocal8Bit(process.readAllStandardError());
    return outcome;
}

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go too: a test run under "offscreen" would hand it on, and
    // displayAvailable would then answer true.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

TEST(ProgramStart, EveryUtilityAnswersHelpWithItsUsageLine)
{
    for (const Program& program : programs) {
        for (const char* help : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(program.name) + " " + help);
            // Even without a display: the usage line needs none.
            const Outcome outcome = run(program.path, {QString::fromLatin1(help)}, withoutDisplay());
            EXPECT_EQ(outcome.status, QProcess::NormalExit);
            EXPECT_EQ(outcome.code, 0);
            EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("Usage : ") + QString::fromLatin1(program.name)))
                << outcome.out.toStdString();
            // check ends both the usage line and the description with a line break, so a one-line
            // description already gives two.
            EXPECT_GT(outcome.out.count(QLatin1Char('\n')), 1) << "a line that says what the program does";
        }
    }
}

TEST(ProgramStart, WithoutADisplayEveryUtilitySaysSoAndEndsWithItsOwnCode)
{
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const Outcome outcome = run(program.path, {}, withoutDisplay());
        EXPECT_EQ(outcome.status, QProcess::NormalExit) << "not a crash";
        EXPECT_EQ(outcome.code, ProgramStart::NoDisplayCode);
        // The whole error output is compared, so even one additional warning line from Qt would
        // fail the test.
        EXPECT_EQ(outcome.err, ProgramStart::noDisplayText(QString::fromLatin1(program.name)));
    }
    // A later "-h" is an argument handed on (here a password), not a question.
    const Outcome handedOn =
        run(TAMRO_LAUNCHER_PROGRAM, {QStringLiteral("LOGIN"), QStringLiteral("cmartin"), QStringLiteral("-h")},
            withoutDisplay());
    // check looks at argv[1] alone, here "LOGIN". The "-h" is argv[3], so the run gets as far as
    // the display test and prints no usage line.
    EXPECT_EQ(handedOn.code, ProgramStart::NoDisplayCode);
    EXPECT_TRUE(handedOn.out.isEmpty());
    // RUO_Maintenance's command words need no display and go on to their work.
    const Outcome command = run(RUO_MAINTENANCE_PROGRAM, {QStringLiteral("ACTIF")}, withoutDisplay());
    EXPECT_EQ(command.status, QProcess::NormalExit);
    // Only the code for a missing display is ruled out; what the command itself answers is left
    // open.
    EXPECT_NE(command.code, ProgramStart::NoDisplayCode);
}

TEST(ProgramStart, TheDisplayIsThePlatformsOrAnX11OrWaylandOne)
{
    // nullptr means the variable is unset. The case "xcb" with only a Wayland display expects
    // false, because a named platform is not replaced by another one that could be opened.
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool available;
    } cases[] = {
        {nullptr, nullptr, nullptr, false},    {nullptr, ":0", nullptr, true},
        {nullptr, nullptr, "wayland-0", true}, {"xcb", nullptr, "wayland-0", false},
        {"xcb", ":1", nullptr, true},          {"wayland", ":0", nullptr, false},
        {"offscreen", nullptr, nullptr, true}, {"minimal", nullptr, nullptr, true},
    };
    // The cases change the environment of the test process itself, which later tests and the
    // programs they start would inherit, so the values are kept for the end.
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    const char* const names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    for (const auto& testCase : cases) {
        const char* values[] = {testCase.platform, testCase.display, testCase.wayland};
        // names, values and saved share one order, so a single index pairs a variable with its
        // value.
        for (int index = 0; index < 3; ++index) {
            if (values[index])
                qputenv(names[index], values[index]);
            else
                qunsetenv(names[index]);
        }
        // displayAvailable reads the environment anew on each call and so sees the values just
        // set. EXPECT rather than ASSERT lets the test go on after a failure and reach the
        // restoring loop.
        EXPECT_EQ(ProgramStart::displayAvailable(), testCase.available)
            << (testCase.platform ? testCase.platform : "-") << " " << (testCase.display ? testCase.display : "-")
            << " " << (testCase.wayland ? testCase.wayland : "-");
    }
    for (int index = 0; index < 3; ++index) {
        // qgetenv returns a null array for an unset variable and an empty one for a variable set
        // to nothing; isNull keeps the two apart.
        if (saved[index].isNull())
            qunsetenv(names[index]);
        else
            qputenv(names[index], saved[index]);
    }
}

} // namespace
