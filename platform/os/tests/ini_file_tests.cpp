/*
 * Pins down how os::IniFile reads and rewrites a file, down to its bytes. The tests mostly write
 * raw bytes, go through the class by path, then compare the disk with readBytes, so that
 * encodings, line ends and untouched lines are checked as stored. The fixture gives each test a
 * fresh folder and a path where no file exists yet. Failed reads are expected to give the default,
 * while refused writes must throw and leave the disk as it was.
 */
#include "platform/os/ini_file.h"
#include "platform/os/os_error.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// ASSERT_TRUE needs a function returning void, and when it fails it leaves this helper only, not
// the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so this cannot tell a missing file from an empty
// one.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Computed from folder, which must therefore stay declared before it.
    QString path = folder.filePath("Tamro_Server.ini");
};

TEST_F(IniFileTest, CaseInsensitiveNamesFirstOccurrenceWins)
{
    // A lone E9 byte is é in the ANSI code page but is not valid UTF-8, so this file can only be
    // read as ANSI.
    writeBytes(path,
               "; installer\r\n[SERVER]\r\nPathperso0 = /data/tamro.fdb \r\nAliasperso0=\"Base d'\xE9t\xE9\"\r\n"
               "pathperso0=/ignored\r\n[server]\r\npelmor=35\r\n[Other]\r\nkey=1\r\n");
    os::IniFile ini(path);
    EXPECT_EQ(ini.readString("server", "PATHPERSO0"), QStringLiteral("/data/tamro.fdb"));
    EXPECT_EQ(ini.readString("SERVER", "Aliasperso0"), QString::fromUtf8("Base d'été"));
    // The second "[server]" header is the same section: its keys are not seen,
    // as with the old platform.
    EXPECT_EQ(ini.readString("SERVER", "pelmor", "none"), QStringLiteral("none"));
    EXPECT_EQ(ini.readString("missing", "key", "default"), QStringLiteral("default"));
    EXPECT_TRUE(ini.sectionExists("other"));
    EXPECT_EQ(ini.sections(), (QStringList{"SERVER", "Other"}));
    // The repeated pathperso0 adds no third entry, and the first spelling is the one listed.
    EXPECT_EQ(ini.keys("Server"), (QStringList{"Pathperso0", "Aliasperso0"}));
}

// A file another program holds locked, or that the session may not read: a
// write must not replace it with the one line written.
TEST_F(IniFileTest, UnreadableFileIsNeverOverwritten)
{
    const QByteArray content = "[SERVER]\r\nPathperso0=/data/tamro.fdb\r\nPathperso1=/data/autre.fdb\r\n";
    writeBytes(path, content);
    // Write access alone: reading fails while a write could still succeed, which is the case where
    // the old lines could be lost.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "this account reads any file (root)";
    os::IniFile ini(path);
    EXPECT_EQ(ini.readString("SERVER", "Pathperso0", "none"), QStringLiteral("none"));
    const std::function<void()> writes[] = {
        [&] { ini.writeString("SERVER", "Pathperso2", "/data/new.fdb"); },
        [&] { ini.deleteKey("SERVER", "Pathperso0"); },
        [&] { ini.eraseSection("SERVER"); },
    };
    for (const auto& write : writes) {
        try {
            write();
            // Records the failure without leaving the test, so the remaining writes are still
            // tried.
            ADD_FAILURE() << "a write went through";
        } catch (const os::OsError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Impossible de lire le fichier")))
                << error.message().toStdString();
        }
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readBytes(path), content);
}

TEST_F(IniFileTest, AnsiLineInUtf8FileKeepsItsAccents)
{
    // The mark at the start announces UTF-8, yet the last line holds é as the single byte E9. That
    // line alone has to be read as ANSI.
    writeBytes(path, "\xEF\xBB\xBF[SERVER]\nAliasperso0=Base d'\xC3\xA9t\xC3\xA9\nAliasperso1=Soci\xE9t\xE9\n");
    os::IniFile ini(path);
    EXPECT_EQ(ini.readString("SERVER", "Aliasperso0"), QString::fromUtf8("Base d'été"));
    EXPECT_EQ(ini.readString("SERVER", "Aliasperso1"), QString::fromUtf8("Société"));
    // Saving brings the odd line to the file's encoding: its E9 becomes C3 A9.
    ini.writeString("SERVER", "pelmor", "35");
    EXPECT_EQ(readBytes(path),
              QByteArray("\xEF\xBB\xBF[SERVER]\nAliasperso0=Base d'\xC3\xA9t\xC3\xA9\n"
                         "Aliasperso1=Soci\xC3\xA9t\xC3\xA9\npelmor=35\n"));
}

// "copy /b a.ini+b.ini": the second file's byte order mark stands before its first line.
TEST_F(IniFileTest, ByteOrderMarkInsideTheFileHidesNoLine)
{
    struct Case {
        QByteArray content;
        QStringList sections;
        const char* section;
        const char* value;
        QByteArray written; // after writing new=x in [A]
    };
    // In the first two cases the inner mark stands before a header, so new=x must land at the end
    // of [A], ahead of the marked [B]. In the third it stands before a key, which still belongs to
    // [A], so new=x comes after that line.
    const Case cases[] = {
        {"\xEF\xBB\xBF[A]\r\nk=1\r\n\xEF\xBB\xBF[B]\r\nk=2\r\n",
         {"A", "B"},
         "B",
         "2",
         "\xEF\xBB\xBF[A]\r\nk=1\r\nnew=x\r\n\xEF\xBB\xBF[B]\r\nk=2\r\n"},
        {"[A]\r\nk=1\r\n\xEF\xBB\xBF[B]\r\nk=2\r\n",
         {"A", "B"},
         "B",
         "2",
         "[A]\r\nk=1\r\nnew=x\r\n\xEF\xBB\xBF[B]\r\nk=2\r\n"},
        {"[A]\r\nk=1\r\n\xEF\xBB\xBFother=3\r\n", {"A"}, "A", "1", "[A]\r\nk=1\r\n\xEF\xBB\xBFother=3\r\nnew=x\r\n"},
    };
    for (const Case& tried : cases) {
        writeBytes(path, tried.content);
        os::IniFile ini(path);
        EXPECT_EQ(ini.sections(), tried.sections) << tried.content.constData();
        EXPECT_EQ(ini.readString(tried.section, "k"), QLatin1String(tried.value)) << tried.content.constData();
        ini.writeString("A", "new", "x");
        EXPECT_EQ(readBytes(path), tried.written) << "other lines kept as they were";
    }
    writeBytes(path, "[A]\r\nk=1\r\n\xEF\xBB\xBFother=3\r\n");
    EXPECT_EQ(os::IniFile(path).readString("A", "other"), QStringLiteral("3"));
}

TEST_F(IniFileTest, FileBeyondTheLimitIsNotReadNorOverwritten)
{
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[SERVER]\nPathperso0=/data/tamro.fdb\n");
        ASSERT_TRUE(file.resize(os::IniFile::maximumFileSize + 1)); // sparse: no disk used
    }
    os::IniFile ini(path);
    EXPECT_EQ(ini.readString("SERVER", "Pathperso0", "none"), QStringLiteral("none"));
    try {
        ini.writeString("SERVER", "pelmor", "35");
        ADD_FAILURE() << "the write went through";
    } catch (const os::OsError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Impossible de lire le fichier %1 : le fichier dépasse 64 Mo").arg(path));
    }
    // The unchanged size shows that the refused write neither truncated nor replaced the file.
    EXPECT_EQ(QFileInfo(path).size(), os::IniFile::maximumFileSize + 1);
}

TEST_F(IniFileTest, ManySectionsAndKeysListedOnceInFileOrder)
{
    // A file of the size stored connections reach after years: each name
    // once, in its first spelling, whatever case its repeats use.
    constexpr int kSections = 20000;
    // C9 and E9 are É and é in the ANSI code page, so name matching has to fold accented letters
    // too: CLÉ repeats Clé.
    QByteArray content = "[\xC9t\xE9]\nCl\xE9=1\nCL\xC9=2\nautre=3\n";
    for (int index = 0; index < kSections; ++index)
        content += "[Base" + QByteArray::number(index) + "]\nk=v\n";
    // The repeats run backwards from 19999 in steps of three, so a list that followed later
    // occurrences would come out in another order.
    for (int index = kSections - 1; index >= 0; index -= 3)
        content += "[BASE" + QByteArray::number(index) + "]\nk=ignored\n";
    content += "[\xC9T\xC9]\n[Derni\xE8re]\n";
    writeBytes(path, content);
    os::IniFile ini(path);
    const QStringList sections = ini.sections();
    // Été comes before the 20000 Base sections and Dernière after them: index 0 is Été, index
    // 20000 is Base19999 and index 20001 is Dernière.
    ASSERT_EQ(sections.size(), kSections + 2);
    EXPECT_EQ(sections.front(), QString::fromUtf8("Été"));
    EXPECT_EQ(sections[1], QStringLiteral("Base0"));
    EXPECT_EQ(sections[kSections], QStringLiteral("Base%1").arg(kSections - 1));
    EXPECT_EQ(sections.back(), QString::fromUtf8("Dernière"));
    EXPECT_EQ(ini.keys(QString::fromUtf8("ÉTÉ")), (QStringList{QString::fromUtf8("Clé"), "autre"}));
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    writeBytes(path, "[S]\nn=42\nneg=-7\nhex=0x1F\ndollar=$10\nbad=12a\nempty=\nyes=1\nno=0\nword=true\n");
    os::IniFile ini(path);
    struct Case {
        const char* key;
        int expected;
    };
    // 99 is the default, expected for a missing key, an empty value and text that is only partly a
    // number, such as 12a. Both 0x and $ introduce hexadecimal: 0x1F is 31 and $10 is 16.
    for (const Case c :
         {Case{"n", 42}, {"neg", -7}, {"hex", 31}, {"dollar", 16}, {"bad", 99}, {"empty", 99}, {"absent", 99}})
        EXPECT_EQ(ini.readInteger("S", c.key, 99), c.expected) << c.key;
    EXPECT_TRUE(ini.readBool("S", "yes", false));
    EXPECT_FALSE(ini.readBool("S", "no", true));
    // The word is not understood as a boolean: it gives back the default, whichever that is.
    EXPECT_TRUE(ini.readBool("S", "word", true));
    EXPECT_FALSE(ini.readBool("S", "word", false));
}

TEST_F(IniFileTest, WritesInPlaceKeepingOtherLines)
{
    writeBytes(path, "; comment kept\r\n[SERVER]\r\nPathperso0=/a.fdb\r\n\r\n[server2]\r\nx=1\r\n");
    os::IniFile ini(path);
    ini.writeString("server", "PATHPERSO0", "/b.fdb"); // existing key keeps its spelling
    ini.writeString("Server", "AL0", "1"); // new key at the end of its section
    ini.writeString("server", "pelmor", QString::fromUtf8("é"));
    ini.writeInteger("NEW", "Count", 3);
    // New keys go after the last filled line of their section, so the blank line stays in front of
    // [server2], and a missing section is added at the end. New lines take the file's CRLF, and é
    // is stored as the single byte E9.
    EXPECT_EQ(readBytes(path),
              QByteArray("; comment kept\r\n[SERVER]\r\nPathperso0=/b.fdb\r\nAL0=1\r\npelmor=\xE9\r\n\r\n"
                         "[server2]\r\nx=1\r\n[NEW]\r\nCount=3\r\n"));
    ini.deleteKey("SERVER", "al0");
    ini.eraseSection("server2");
    EXPECT_EQ(readBytes(path),
              QByteArray("; comment kept\r\n[SERVER]\r\nPathperso0=/b.fdb\r\npelmor=\xE9\r\n\r\n[NEW]\r\nCount=3\r\n"));
}

TEST_F(IniFileTest, CreatesMissingFileAndSeesOutsideChanges)
{
    os::IniFile ini(path);
    EXPECT_EQ(ini.readString("S", "k", "d"), QStringLiteral("d"));
    ini.writeBool("S", "k", true);
    EXPECT_EQ(readBytes(path), QByteArray("[S]\nk=1\n"));
    writeBytes(path, "[S]\nk=changed by another program\n");
    // The same object must notice the change, so it may not answer from what it read or wrote
    // earlier.
    EXPECT_EQ(ini.readString("S", "k"), QStringLiteral("changed by another program"));
}

TEST_F(IniFileTest, RefusesWhatTheFileCannotHold)
{
    os::IniFile ini(path);
    // Ω has no ANSI byte, a line feed would split the value over two lines, and a=b=v would read
    // back as key a.
    EXPECT_THROW(ini.writeString("S", "k", QString::fromUtf8("Ω")), os::OsError);
    EXPECT_THROW(ini.writeString("S", "k", "two\nlines"), os::OsError);
    EXPECT_THROW(ini.writeString("S", "a=b", "v"), os::OsError);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
