// The data module's stores: where the data folder is, what a missing or
// partial settings file gives, which history file is read, and that the
// folder and files are the user's alone.

#include "admintool/common/ini_file.h"
#include "admintool/common/message_table.h"
#include "admintool/shell/data_folder.h"
#include "admintool/shell/language_catalogue.h"
#include "admintool/shell/tests/shell_fixture.h"
#include "admintool/shell/window_placement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

using namespace wyn;
using namespace wyn::test;

namespace {

// Exercises TWynStores and WindowPlacement against real files in the folders of a TempStores
// fixture. The usual course is to ask the fixture's stores for a file name, destroy those stores,
// write the file with writeFile, and construct new stores on the same environment to see what they
// read. Destroying first matters, because stores write their files when they go and would
// overwrite the prepared content. The language test also changes the process-wide catalogue and
// has to put it back.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// In Qt's permission flags the last two hexadecimal digits are read, write and execute for group
// and for others. A file that is the user's alone gives 0 under this mask.
constexpr QFileDevice::Permissions kGroupOrOther = QFileDevice::Permissions(0x0077);

} // namespace

TEST(DataFolder, RemovableMediaKeepTheFilesBesideTheProgram)
{
    EXPECT_EQ(DataFolder::resolve(true, "/media/usb/wyn", "/home/u/.config", "Quenz", "Wynhaus"), "/media/usb/wyn/");
    EXPECT_EQ(DataFolder::resolve(false, "/media/usb/wyn", "/home/u/.config", "Quenz", "Wynhaus"),
              "/home/u/.config/Quenz/Wynhaus/");
    // A trailing slash on the application data folder must not be doubled in the result.
    EXPECT_EQ(DataFolder::resolve(false, "/opt/wyn", "/home/u/.config/", "Quenz", "Wynhaus"),
              "/home/u/.config/Quenz/Wynhaus/");
}

TEST(WynStores, EveryFileLivesInTheProgramFolderOrTheApplicationDataFolder)
{
    // Both kinds of media run through the same checks; only the expected folder differs.
    for (const bool removable : {true, false}) {
        TempStores temp(removable);
        const QString expected = removable ? temp.environment.programFolder + '/'
                                           : temp.environment.applicationDataFolder + "/Quenz/Wynhaus/";
        TWynStores& stores = *temp.stores;
        EXPECT_EQ(stores.DataPath(), expected);
        EXPECT_EQ(stores.settingsFileName(), expected + "WYN.ini");
        EXPECT_EQ(stores.codebaseFileName(), expected + "WYN.cb");
        EXPECT_EQ(stores.historyFileName(), expected + "WYN.shf");
        EXPECT_EQ(stores.autosaveFileName(3), expected + "WynQuery3.sql");
        EXPECT_EQ(stores.StoredConnections().fileName(), expected + "IBConnections.ini");

        TIBConnection connection;
        connection.Alias = "employee";
        connection.Filename = "/data/employee.fdb";
        stores.StoredConnections().Add(connection);
        stores.Settings.ShowPlan = true;
        // Nothing was saved explicitly up to here, so the files checked below depend on the
        // destructor at the latest. The reference stores is dangling after this line, which is why
        // expected is a separate string.
        temp.stores.reset();
        EXPECT_TRUE(QFileInfo::exists(expected + "WYN.ini")) << removable;
        EXPECT_TRUE(QFileInfo::exists(expected + "IBConnections.ini")) << removable;
        EXPECT_EQ(QFile::permissions(expected + "WYN.ini") & kGroupOrOther, 0);
        EXPECT_EQ(QFile::permissions(expected + "IBConnections.ini") & kGroupOrOther, 0);
        // The folder's own permissions are checked only for the application data folder; on
        // removable media it is the program's folder.
        if (!removable) {
            EXPECT_EQ(QFile::permissions(expected) & kGroupOrOther, 0);
        }

        // New stores on the same environment prove that the values were written and can be read
        // back, not merely that the files exist.
        TWynStores again(temp.environment);
        EXPECT_TRUE(again.Settings.ShowPlan);
        EXPECT_EQ(again.StoredConnections().IndexOf("employee"), 0);
    }
}

// Each file of the data folder is created user-only, not made so at exit:
// the stored connections (enciphered passwords), the settings and the history.
TEST(WynStores, EveryFileIsUserOnlyFromItsCreation)
{
    TempStores temp;
    TWynStores& stores = *temp.stores;
    TIBConnection connection;
    connection.Alias = "employee";
    connection.Password = "secret";
    stores.StoredConnections().Add(connection);
    // The files are saved while the stores are still alive, so permissions set only during
    // destruction would not be enough to pass.
    stores.StoredConnections().Save();
    stores.SQLHistoryBuffer().save(stores.historyFileName());
    // The settings file is written through IniFile alone, without SaveSettings, so the restriction
    // has to come from IniFile::save.
    IniFile settings;
    settings.writeString("Settings", "ShowPlan", "1");
    settings.save(stores.settingsFileName());
    for (const QString& file :
         {stores.StoredConnections().fileName(), stores.historyFileName(), stores.settingsFileName()}) {
        // A missing file reports no permissions at all and would pass the mask check, so its
        // existence has to be asserted first.
        ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
        EXPECT_EQ(QFile::permissions(file) & kGroupOrOther, 0) << file.toStdString();
    }
}

// A Count of fifty million reads the connections the file holds, at once.
TEST(WynStores, AHugeConnectionCountReadsOnlyWhatTheFileHolds)
{
    TempStores temp;
    const QString file = temp.stores->StoredConnections().fileName();
    temp.stores.reset();
    writeFile(file, "[Connections]\r\nCount=50000000\r\nAlias1=employee\r\nFilename1=/data/e.fdb\r\n");
    TWynStores stores(temp.environment);
    // The section has three keys, one of them an alias, so three is a generous limit; trusting
    // Count would give fifty million entries.
    EXPECT_LE(stores.StoredConnections().Count(), 3);
    EXPECT_EQ(stores.StoredConnections().IndexOf("employee"), 0);
}

TEST(WynStores, AMissingSettingsFileGivesEveryDefault)
{
    TempStores temp;
    EXPECT_EQ(temp.stores->Settings, TSettings());
    // Comparing with TSettings() would hold for whatever defaults that type has, so two of them
    // are also spelled out.
    EXPECT_EQ(temp.stores->Settings.Language, "en");
    EXPECT_EQ(temp.stores->Settings.FormatType, TFormatType::ftLine);
}

TEST(WynStores, StoredSettingsAreRestoredKeyByKey)
{
    struct Case {
        QByteArray section;
        TFormatType format;
        QString language;
    };
    // FormatType is stored as a boolean word in any case, where true means ftColumn. A file with a
    // single key leaves the other checked settings at their defaults.
    const Case cases[] = {
        {"FormatType=True\r\n", TFormatType::ftColumn, "en"},
        {"FormatType=FALSE\r\n", TFormatType::ftLine, "en"},
        {"ShowPlan=Y\r\n", TFormatType::ftLine, "en"},
        {"Language=de\r\n", TFormatType::ftLine, "de"},
    };
    for (const Case& c : cases) {
        TempStores temp;
        const QString file = temp.stores->settingsFileName();
        temp.stores.reset();
        writeFile(file, "[Settings]\r\n" + c.section);
        TWynStores stores(temp.environment);
        EXPECT_EQ(stores.Settings.FormatType, c.format) << c.section.constData();
        EXPECT_EQ(stores.Settings.Language, c.language) << c.section.constData();
    }
}

TEST(WynStores, RestoringSwitchesTheLanguage)
{
    LanguageCatalogue& catalogue = LanguageCatalogue::instance();
    LanguageFile german = LanguageFile::parse("@code=de\n@name=Deutsch\nlc_NoConn=<keine Verbindung>\n");
    // German must be in the catalogue before the stores below are constructed, as their
    // constructor reads Language=de and switches to it.
    catalogue = LanguageCatalogue({german});
    TempStores temp;
    const QString file = temp.stores->settingsFileName();
    temp.stores.reset();
    writeFile(file, "[Settings]\r\nLanguage=de\r\n");
    {
        TWynStores stores(temp.environment);
        EXPECT_EQ(lc("lc_NoConn"), "<keine Verbindung>");
        EXPECT_EQ(catalogue.currentCode(), "de");
    }
    // The catalogue is one instance for the whole process. Without this reset and the switch to
    // English, later tests would see German texts.
    catalogue = LanguageCatalogue();
    catalogue.switchTo("en");
    EXPECT_EQ(lc("lc_NoConn"), "<no connection>");
}

TEST(WynStores, AHistoryBesideTheProgramIsUsedOnlyWhileTheDataFolderHasNone)
{
    TempStores temp;
    const QString dataHistory = temp.stores->historyFileName();
    temp.stores.reset();
    writeFile(temp.environment.programFolder + "/WYN.shf", "select 1 from program_folder\r\n");
    {
        TWynStores stores(temp.environment);
        EXPECT_EQ(stores.SQLHistoryBuffer().lines(), QStringList{"select 1 from program_folder"});
    }
    // Written after the inner stores are gone, so this is the last content the data folder's
    // history receives. The program folder's file still exists and must now be ignored.
    writeFile(dataHistory, "select 2 from data_folder\r\n");
    TWynStores stores(temp.environment);
    EXPECT_EQ(stores.SQLHistoryBuffer().lines(), QStringList{"select 2 from data_folder"});
}

TEST(WynStores, TheCodebaseIsLoadedSortedById)
{
    TempStores temp;
    const QString file = temp.stores->codebaseFileName();
    temp.stores.reset();
    writeFile(file, "[second]\r\nID=2\r\n1=select 2\r\n[first]\r\nID=1\r\n1=select 1\r\n");
    TWynStores stores(temp.environment);
    // The count is asserted because Items[0] is read next. The file lists ID 2 before ID 1, so
    // file order would put second at the front.
    ASSERT_EQ(stores.GlobalCodebase().Count(), 2);
    EXPECT_EQ(stores.GlobalCodebase().Items[0].Name, "first");
}

TEST(WindowPlacement, AWindowWithoutAStoredStateOpensMaximisedWhereAsked)
{
    TempStores temp;
    const QString file = temp.stores->settingsFileName();
    QWidget table;
    WindowPlacement placement(file, "wnd_wyn_Table");
    EXPECT_EQ(placement.section(), "wnd_wyn_Table\\");
    // With nothing stored, restore returns false and the second argument decides that the window
    // is maximised.
    EXPECT_FALSE(placement.restore(&table, true));
    EXPECT_TRUE(table.windowState() & Qt::WindowMaximized);

    QWidget query;
    query.resize(300, 200);
    query.move(40, 50);
    WindowPlacement saved(file, "wnd_wyn_Query");
    // The extra value has to be set before save, which writes it along with the window's state.
    saved.setExtra("Splitter.Height", 120);
    saved.save(&query);
    QWidget restored;
    WindowPlacement reread(file, "wnd_wyn_Query");
    EXPECT_TRUE(reread.restore(&restored, true));
    // Maximised is asked for again, but the stored normal state wins over the argument.
    EXPECT_FALSE(restored.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(restored.size(), QSize(300, 200));
    EXPECT_EQ(reread.extraInteger("Splitter.Height", 0), 120);
    // The settings section survives the placements written beside it.
    temp.stores->Settings.StopOnError = true;
    temp.stores->SaveSettings();
    // The placement is saved once more after the settings, so a save that rewrote the whole file
    // would lose StopOnError. A fresh TSettings then reads the file itself, not the values in
    // memory.
    saved.save(&query);
    TSettings settings;
    settings.loadFromFile(file);
    EXPECT_TRUE(settings.StopOnError);
}
