/*
 * Checks how quick-connection settings survive an INI round trip and become a connection, and how
 * a file extension is tied to a program on a Linux desktop. The association tests point the class
 * at two temporary folders, one for data and one for configuration, and compare the MIME package,
 * the desktop entry and mimeapps.list it writes there. Registration, lookup, choice and removal
 * all work on those same files, so the order of calls within a test matters.
 */
#include "admintool/common/fast_connect_settings.h"
#include "admintool/common/file_type_association.h"
#include "admintool/common/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace wyn;

namespace {

// A file that is missing or cannot be opened reads as an empty text, so a check for some content
// fails instead of crashing. An empty result therefore does not prove that the file exists.
QString readText(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders first, since opening a file for writing does not. A failed
// ASSERT_TRUE leaves only this helper and the calling test goes on. The file is closed when the
// helper returns, so its content is complete for the next reader.
void writeText(const QString& fileName, const QString& text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

class FileTypeAssociationTest : public ::testing::Test {
protected:
    // The association takes its paths from data and config, and members are built in order of
    // declaration, so both folders must stay declared above it.
    FileTypeAssociationTest() : association(data.path(), config.path()) { association.setRunCacheTools(false); }
    QTemporaryDir data;
    QTemporaryDir config;
    FileTypeAssociation association;
    const QString program = QStringLiteral("/opt/wyn/bin/WYN");
};

} // namespace

TEST(FastConnectSettings, DefaultsAndAnEncipheredPassword)
{
    IniFile ini;
    FastConnectSettings settings;
    // Loading from an empty INI must give the same values as a freshly built object, so absent
    // keys fall back to the defaults and do not clear fields.
    settings.load(ini);
    EXPECT_EQ(settings, FastConnectSettings());
    EXPECT_EQ(settings.FCC_Username, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(settings.FCC_Password.isEmpty());
    EXPECT_EQ(settings.FCC_Charset, QStringLiteral("ASCII"));
    EXPECT_EQ(settings.FCC_Dialect, 3);

    settings.FCC_Password = QStringLiteral("masterkey");
    settings.FCC_Charset = QStringLiteral("UTF8");
    settings.FCC_Dialect = 1;
    settings.save(ini);
    // The stored form is compared literally: two hexadecimal digits for each of the nine
    // characters. A change to the encoding fails here even if saving and loading still agree with
    // each other, and it would leave existing files unreadable.
    EXPECT_EQ(ini.readString(QStringLiteral("settings"), QStringLiteral("fcc_password")),
              QStringLiteral("EEA481BEE97A45AB61"));
    FastConnectSettings read;
    read.load(ini);
    EXPECT_EQ(read, settings);

    const TIBConnection connection = read.connectionFor(QStringLiteral("/var/db/demo.fdb"));
    // The alias is the file name without its folder. The dialect, 1 here instead of the default 3,
    // shows that the values come from the loaded settings.
    EXPECT_EQ(connection.Alias, QStringLiteral("demo.fdb"));
    EXPECT_EQ(connection.Protocol, TIBConnection::Local);
    EXPECT_EQ(connection.Password, QStringLiteral("masterkey"));
    EXPECT_EQ(connection.SQLDialect, 1);
    EXPECT_TRUE(connection.Role.isEmpty());
    EXPECT_EQ(FastConnectSettings::characterSets().size(), 31);
    EXPECT_EQ(FastConnectSettings::dialects(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
}

TEST_F(FileTypeAssociationTest, RegistersReadsAndUnregistersAnExtension)
{
    EXPECT_TRUE(association.GetAssociatedProgram(QStringLiteral("FDB")).isEmpty());
    // The extension is accepted with or without its dot and in either case: ".FDB" ends up as fdb
    // in the file names and the glob. With no type name given, one is built from the extension,
    // x-fdb-auto-file.
    association.RegisterFileType(QStringLiteral(".FDB"), QString(), QStringLiteral("Firebird databases"), program,
                                 program + QStringLiteral(",1"));
    const QString package = readText(data.filePath(QStringLiteral("mime/packages/wyn-fdb.xml")));
    EXPECT_TRUE(package.contains(QStringLiteral("type=\"application/x-fdb-auto-file\"")));
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*.fdb\"")));
    EXPECT_TRUE(package.contains(QStringLiteral("<comment>Firebird databases</comment>")));
    const QString entry = readText(data.filePath(QStringLiteral("applications/wyn-fdb.desktop")));
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"/opt/wyn/bin/WYN\" %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=application/x-fdb-auto-file;\n")));
    // The icon was given as the program path followed by ",1", a Windows-style icon index. A
    // desktop entry has no use for that form, so no Icon line is written, whereas a plain name
    // such as "wyn" is kept.
    EXPECT_FALSE(entry.contains(QStringLiteral("Icon=")));
    EXPECT_EQ(readText(config.filePath(QStringLiteral("mimeapps.list"))),
              QStringLiteral("[Default Applications]\napplication/x-fdb-auto-file=wyn-fdb.desktop;\n"));
    EXPECT_EQ(association.GetAssociatedProgram(QStringLiteral("fdb")), program);
    EXPECT_TRUE(association.isAssociatedWith(QStringLiteral(".fdb"), program));

    association.UnregisterFileType(QStringLiteral("fdb"));
    EXPECT_TRUE(association.GetAssociatedProgram(QStringLiteral("fdb")).isEmpty());
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("applications/wyn-fdb.desktop"))));
    // Removal takes out the tool's own line but leaves the section header, so the file is edited
    // and not deleted.
    EXPECT_EQ(readText(config.filePath(QStringLiteral("mimeapps.list"))), QStringLiteral("[Default Applications]\n"));
    // These three calls must do nothing: gdb was not registered, the next call has no extension,
    // and the last one has no program. The missing package file shows that the last call stopped
    // before writing.
    association.UnregisterFileType(QStringLiteral("gdb"));
    association.RegisterFileType(QString(), QString(), QString(), program, QString());
    association.RegisterFileType(QStringLiteral("gdb"), QString(), QString(), QString(), QString());
    EXPECT_FALSE(QFile::exists(data.filePath(QStringLiteral("mime/packages/wyn-gdb.xml"))));
}

TEST_F(FileTypeAssociationTest, KeepsTheRestOfMimeappsList)
{
    // The existing list has a comment, a section before and a section after the one that changes,
    // so the comparison below covers the whole file, blank lines included.
    writeText(config.filePath(QStringLiteral("mimeapps.list")),
              QStringLiteral("# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                             "text/html=firefox.desktop;\n\n[Removed Associations]\nimage/png=gimp.desktop;\n"));
    association.RegisterFileType(QStringLiteral("gdb"), QStringLiteral("InterBase.Database"),
                                 QStringLiteral("Interbase databases"), program, QStringLiteral("wyn"));
    // The new line goes in after the last entry of its section and before the blank line that
    // closes it. The type name InterBase.Database is lower-cased to x-interbase.database, while
    // the desktop file is named after the extension.
    EXPECT_EQ(readText(config.filePath(QStringLiteral("mimeapps.list"))),
              QStringLiteral("# mine\n[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                             "text/html=firefox.desktop;\napplication/x-interbase.database=wyn-gdb.desktop;\n\n"
                             "[Removed Associations]\nimage/png=gimp.desktop;\n"));
    EXPECT_TRUE(
        readText(data.filePath(QStringLiteral("applications/wyn-gdb.desktop"))).contains(QStringLiteral("Icon=wyn\n")));
}

TEST_F(FileTypeAssociationTest, PreferencesLeaveOtherProgramsAlone)
{
    // Another program opens .fdb files through the tool's type.
    association.RegisterFileType(QStringLiteral("fdb"), QString(), QStringLiteral("Firebird databases"),
                                 QStringLiteral("/usr/bin/flamerobin"), QString());
    // Switching the choice off removes an association only if it belongs to the given program.
    // Here it belongs to another one, so nothing changes.
    association.applyChoice(QStringLiteral("fdb"), QStringLiteral("Firebird databases"), program, false);
    EXPECT_EQ(association.GetAssociatedProgram(QStringLiteral("fdb")), QStringLiteral("/usr/bin/flamerobin"));
    // Switching it on takes the extension over from the other program; repeating the call leaves
    // the result as it is.
    association.applyChoice(QStringLiteral("fdb"), QStringLiteral("Firebird databases"), program, true);
    EXPECT_EQ(association.GetAssociatedProgram(QStringLiteral("fdb")), program);
    association.applyChoice(QStringLiteral("fdb"), QStringLiteral("Firebird databases"), program, true);
    EXPECT_EQ(association.GetAssociatedProgram(QStringLiteral("fdb")), program);
    // Now the tool itself is the associated program, so the same call that did nothing above does
    // remove the association. The earlier program is not restored.
    association.applyChoice(QStringLiteral("fdb"), QStringLiteral("Firebird databases"), program, false);
    EXPECT_TRUE(association.GetAssociatedProgram(QStringLiteral("fdb")).isEmpty());
}

TEST(FileTypeAssociation, ReadsTheProgramOfACommand)
{
    // A quoted program ends at its closing quote, and \" inside it stands for a plain quote. An
    // unquoted one may contain blanks: "C:\Program Files\WYN.exe" is kept whole, so the first
    // blank is not simply taken as the end. An empty command gives an empty program.
    const std::pair<const char*, const char*> cases[] = {
        {"\"/opt/my wyn/WYN\" \"%1\"", "/opt/my wyn/WYN"},
        {"C:\\Program Files\\WYN.exe \"%1\"", "C:\\Program Files\\WYN.exe"},
        {"/usr/bin/wyn %f", "/usr/bin/wyn"},
        {"\"/opt/a\\\"b/WYN\" %f", "/opt/a\"b/WYN"},
        {"", ""},
    };
    for (const auto& [command, program] : cases)
        EXPECT_EQ(FileTypeAssociation::programOfCommand(QString::fromUtf8(command)), QString::fromUtf8(program))
            << command;
}
