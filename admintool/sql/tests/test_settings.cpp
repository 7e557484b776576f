// The settings record in WYN.ini.

#include "admintool/common/ini_file.h"
#include "admintool/sql/settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace wyn {
namespace {

TEST(Settings, DefaultsOnAMissingFile)
{
    QTemporaryDir folder;
    TSettings settings;
    // Changed beforehand to show that loading resets the record. If a missing file left the fields
    // untouched, the comparison with a new TSettings would fail.
    settings.ShowPlan = true;
    settings.loadFromFile(folder.filePath("missing.ini"));
    EXPECT_EQ(settings, TSettings());
    EXPECT_EQ(settings.FormatType, TFormatType::ftLine);
    EXPECT_TRUE(settings.ClearBuffer);
    EXPECT_TRUE(settings.OpenSQLE);
    EXPECT_TRUE(settings.PersistentGridLayout);
    EXPECT_EQ(settings.Language, "en");
    EXPECT_EQ(settings.FCC_Username, "SYSDBA");
    EXPECT_TRUE(settings.FCC_Password.isEmpty());
    EXPECT_EQ(settings.FCC_Charset, "ASCII");
    EXPECT_EQ(settings.FCC_Dialect, 3);
}

TEST(Settings, RoundTripKeepsOtherSectionsAndHidesThePassword)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("WYN.ini");
    // Puts a foreign section into the file first. Saving the settings must merge into what is
    // there; a file written from scratch would lose the State value checked below.
    IniFile placements;
    placements.writeString("wnd_wyn_Query", "State", "2");
    placements.save(file);

    TSettings settings;
    // The fields whose defaults the previous test lists all get a different value. One that was
    // not saved or not read would come back as its default and break the equality below.
    settings.FormatType = TFormatType::ftColumn;
    settings.ClearBuffer = false;
    settings.OnlyErrors = settings.ExtendBLOB = settings.ShowPlan = settings.StopOnError = true;
    settings.SilentMode = settings.SmartOutput = settings.AutoDDL = settings.ComplexParser = true;
    settings.OpenSQLE = false;
    settings.ExpandObjects = settings.ExpandTables = settings.AutoRecCount = true;
    settings.PersistentGridLayout = false;
    settings.Language = "fr";
    settings.FCC_Username = "ADMIN";
    settings.FCC_Password = QStringLiteral("pa55"); // a test value of the round trip
    settings.FCC_Charset = "UTF8";
    settings.FCC_Dialect = 1;
    settings.ServerCallTimeLimit = 5;
    settings.saveToFile(file);

    TSettings reread;
    reread.loadFromFile(file);
    EXPECT_EQ(reread, settings);
    IniFile ini;
    ini.load(file);
    EXPECT_EQ(ini.readString("wnd_wyn_Query", "State"), "2");
    EXPECT_NE(ini.readString("Settings", "FCC_Password"), "pa55");
    // The stored form takes two characters for each one of the password, so four become eight.
    EXPECT_EQ(ini.readString("Settings", "FCC_Password").size(), 8);
}

TEST(Settings, BooleanWords)
{
    struct Case {
        const char* stored;
        bool value;
    };
    // Words, single letters and digits are all accepted, in upper or lower case as listed.
    for (const Case& testCase : {Case{"TRUE", true}, Case{"yes", true}, Case{"Y", true}, Case{"1", true},
                                 Case{"FALSE", false}, Case{"no", false}, Case{"n", false}, Case{"0", false}}) {
        IniFile ini;
        // FormatType is stored as a boolean as well: true stands for ftColumn and false for
        // ftLine. Its default is ftLine, so the true words prove that the key is read, and
        // ClearBuffer, which defaults to true, does the same for the false words.
        ini.writeString("Settings", "FormatType", testCase.stored);
        ini.writeString("Settings", "ShowPlan", testCase.stored);
        ini.writeString("Settings", "ClearBuffer", testCase.stored);
        TSettings settings;
        settings.load(ini);
        EXPECT_EQ(settings.FormatType == TFormatType::ftColumn, testCase.value) << testCase.stored;
        EXPECT_EQ(settings.ShowPlan, testCase.value) << testCase.stored;
        EXPECT_EQ(settings.ClearBuffer, testCase.value) << testCase.stored;
    }
    // An unreadable word keeps the default.
    IniFile ini;
    // ClearBuffer suits this check because its default is true: a reader that took unknown words
    // for false would be noticed.
    ini.writeString("Settings", "ClearBuffer", "maybe");
    TSettings settings;
    settings.load(ini);
    EXPECT_TRUE(settings.ClearBuffer);
}

} // namespace
} // namespace wyn
