/*
 * Feeds fixed command lines to ShellArguments::parse and postal codes to
 * DepartmentCode::fromPostalCode, and compares the results with expected values. The cases are
 * tables whose rows hold an input beside its expected result, so a new rule is usually one more
 * row.
 */
#include "shell/DepartmentCode.h"
#include "shell/ShellArguments.h"

#include <gtest/gtest.h>

namespace {

struct ArgumentCase {
    QStringList arguments;
    // Needed beside the folder because QString treats a null and an empty string as equal:
    // "APPLIPATH=" and no such argument at all both give an empty folder, and this flag alone
    // tells them apart.
    bool hasFolder;
    QString folder;
    bool noLdap;
    bool monitor;
    bool automaticLogin;
    QStringList ruoLines;
};

TEST(ShellArguments, ReadsTheCommandLineAsTheLauncherGivesIt)
{
    const QString program = QStringLiteral("/app/System/Core/Tamro_Core");
    // APPLIPATH=, LOGIN and /monitor match in the case written here, while noldap and ruo: match
    // in both cases. The last APPLIPATH= wins. LOGIN needs two arguments behind it and a place
    // right after the program: with "X" in front it is ignored. "ruox" has no colon and is
    // dropped.
    const ArgumentCase cases[] = {
        {{program}, false, {}, false, false, false, {}},
        {{program, "APPLIPATH=/app/"}, true, "/app/", false, false, false, {}},
        {{program, "applipath=/app/"}, false, {}, false, false, false, {}},
        {{program, "APPLIPATH=/first/", "APPLIPATH=/second/"}, true, "/second/", false, false, false, {}},
        {{program, "APPLIPATH="}, true, "", false, false, false, {}},
        {{program, "noldap", "APPLIPATH=/a/"}, true, "/a/", true, false, false, {}},
        {{"NOLDAP"}, false, {}, true, false, false, {}},
        {{program, "/monitor"}, false, {}, false, true, false, {}},
        {{program, "/MONITOR"}, false, {}, false, false, false, {}},
        {{program, "LOGIN", "cmartin", "mosu", "APPLIPATH=/a/"}, true, "/a/", false, false, true, {}},
        {{program, "LOGIN", "cmartin", "mosu"}, false, {}, false, false, true, {}},
        {{program, "LOGIN", "cmartin"}, false, {}, false, false, false, {}},
        {{program, "login", "cmartin", "mosu"}, false, {}, false, false, false, {}},
        {{program, "X", "LOGIN", "cmartin", "mosu"}, false, {}, false, false, false, {}},
        {{program, "ruo:0299", "RUO:0611", "ruox"}, false, {}, false, false, false, {"ruo:0299", "RUO:0611"}},
    };
    for (const ArgumentCase& testCase : cases) {
        SCOPED_TRACE(testCase.arguments.join(' ').toStdString());
        const ShellArguments parsed = ShellArguments::parse(testCase.arguments);
        EXPECT_EQ(parsed.hasApplicationFolder, testCase.hasFolder);
        EXPECT_EQ(parsed.applicationFolder, testCase.folder);
        EXPECT_EQ(parsed.noLdap, testCase.noLdap);
        EXPECT_EQ(parsed.monitor, testCase.monitor);
        EXPECT_EQ(parsed.automaticLogin, testCase.automaticLogin);
        EXPECT_EQ(parsed.ruoLines, testCase.ruoLines);
    }
}

TEST(ShellArguments, AutomaticLoginTakesTheTwoFollowingArguments)
{
    const ShellArguments parsed = ShellArguments::parse({"p", "LOGIN", "cmartin", "secret", "APPLIPATH=/a/"});
    EXPECT_EQ(parsed.loginUser, "cmartin");
    EXPECT_EQ(parsed.loginPassword, "secret");
}

TEST(DepartmentCode, FirstTwoCharactersOfThePostalCode)
{
    // The code is text, not a number: "2A004" gives "2A", a single "7" is not padded, and an empty
    // postal code gives "00".
    const struct {
        QString postalCode;
        QString code;
    } cases[] = {{"51100", "51"}, {"7", "7"}, {"", "00"}, {"2A004", "2A"}};
    for (const auto& testCase : cases)
        EXPECT_EQ(DepartmentCode::fromPostalCode(testCase.postalCode), testCase.code)
            << testCase.postalCode.toStdString();
}

} // namespace
