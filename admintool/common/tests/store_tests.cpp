/*
 * Exercises the code that keeps the tool's data on disk and builds connect strings: the ini
 * reader, the connection list, the snippet store, the SQL history and the event log. A typical
 * round trip saves from one object into a temporary folder, checks the raw bytes, then loads them
 * into a second object and compares the fields. Checking the bytes too catches a change of file
 * layout that the store itself would still read back. Where dates end up in expected text, the
 * time and the format are passed in. No state is shared between tests, and those that need files
 * make their own folder.
 */
#include "admintool/common/codebase.h"
#include "admintool/common/comma_text.h"
#include "admintool/common/connection_error.h"
#include "admintool/common/connection_helpers.h"
#include "admintool/common/event_log.h"
#include "admintool/common/ib_connections.h"
#include "admintool/common/ini_file.h"
#include "admintool/common/sql_history.h"
#include "admintool/common/string_format_error.h"
#include "admintool/common/wyn_error.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

using namespace wyn;

namespace {

// Opens without the Text flag, so the CRLF pairs in the test data reach the disk unchanged.
// ASSERT_TRUE returns from this helper only and needs a void return type; after a failed open the
// calling test still carries on.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an empty array both for an empty file and for one that can't be opened, so an isEmpty()
// check on the result does not prove that the file exists.
QByteArray readFile(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The values differ from the defaults where that helps: dialect 1 instead of 3, TCP/IP instead of
// local, so a field lost on the way to disk would show. The password mixes a comma, a space, a
// non-ASCII letter and a quote, the characters that break naive separators and encodings.
TIBConnection sampleConnection()
{
    TIBConnection connection;
    connection.Alias = QStringLiteral("Prod");
    connection.Server = QStringLiteral("srv");
    connection.Filename = QStringLiteral("/opt/db/a.fdb");
    connection.Protocol = TIBConnection::TcpIp;
    connection.Username = QStringLiteral("SYSDBA");
    connection.Password = QString::fromUtf8("pa,ss wörd\"");
    connection.Role = QStringLiteral("ADMIN");
    connection.Charset = QStringLiteral("UTF8");
    connection.SQLDialect = 1;
    connection.Parameters = QStringLiteral("PAGE_SIZE=8192");
    return connection;
}

} // namespace

TEST(IniFile, ReadsNamesIgnoringCaseAndKeepsValueBytes)
{
    IniFile ini;
    // One text holds the awkward cases together: a key before the first section, a repeated key, a
    // key without an equals sign, a section that comes back in other case, and lines ended by
    // CRLF, LF or a lone CR.
    ini.parse(QByteArrayLiteral(
        "; comment\r\nstray=1\r\n[Section]\r\n  Key = caf\xE9  \r\nKEY=second\r\nflag\r\n[section]\nOther=2\r[Empty]"));
    // [section] joins the earlier [Section] instead of adding a third name, and the first spelling
    // is kept. The stray key before it belongs to no section.
    EXPECT_EQ(ini.sectionNames(), (QStringList{QStringLiteral("Section"), QStringLiteral("Empty")}));
    // The first of two equal keys wins, so the later KEY=second is not returned. readBytes hands
    // back the raw byte E9, with the blanks around the value removed, while readString decodes the
    // same byte to é.
    EXPECT_EQ(ini.readBytes(QStringLiteral("SECTION"), QStringLiteral("key")), QByteArray("caf\xE9"));
    EXPECT_EQ(ini.readString(QStringLiteral("section"), QStringLiteral("Key")), QString::fromUtf8("café"));
    EXPECT_EQ(ini.keys(QStringLiteral("Section")),
              (QStringList{QStringLiteral("Key"), QStringLiteral("flag"), QStringLiteral("Other")}));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Section"), QStringLiteral("other"), 0), 2);
    // Text that is not a number yields the caller's default, here -1, rather than 0 or an
    // exception.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Section"), QStringLiteral("Key"), -1), -1);
    EXPECT_EQ(ini.readString(QStringLiteral("None"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    // CR and LF each turn into a blank, so the value reads "new  line" with two blanks. Left in
    // place, the line break would start a new line in the file and cut the value short.
    ini.writeString(QStringLiteral("SECTION"), QStringLiteral("key"), QStringLiteral("new\r\nline"));
    ini.eraseSection(QStringLiteral("empty"));
    // Output is rebuilt from the parsed sections: the comment and the stray key are gone, flag
    // gains an equals sign, line ends are all CRLF, and Key keeps its first spelling although it
    // was written as key.
    EXPECT_EQ(ini.toBytes(), QByteArrayLiteral("[Section]\r\nKey=new  line\r\nflag=\r\nOther=2\r\n"));
}

TEST(IniFile, MissingFilesAreEmptyAndUnwritableFilesRaise)
{
    QTemporaryDir folder;
    IniFile ini;
    // A missing file is reported by the return value and leaves no sections, whereas a failed save
    // throws. Callers have to handle the two differently.
    EXPECT_FALSE(ini.load(folder.filePath(QStringLiteral("missing.ini"))));
    EXPECT_TRUE(ini.sectionNames().isEmpty());
    ini.writeInteger(QStringLiteral("S"), QStringLiteral("K"), 1);
    EXPECT_THROW(ini.save(folder.filePath(QStringLiteral("no/such/folder/x.ini"))), WynError);
}

TEST(TIBConnections, RoundTripsEveryFieldWithAnEncipheredPassword)
{
    QTemporaryDir data, legacy;
    {
        // The block ends the first store's life before the file is read and a second store opens
        // it, so the comparison below rests on what reached the disk and not on objects in memory.
        TIBConnections store(data.path(), legacy.path());
        store.Add(sampleConnection());
        TIBConnection empty;
        empty.Alias = QStringLiteral("Local");
        store.Add(empty);
        store.Save();
    }
    const QByteArray file = readFile(data.filePath(QStringLiteral("IBConnections.ini")));
    // Keys in the file are numbered from 1 while GetConnection counts from 0, so Alias1 belongs to
    // index 0. The check stops at Password1= because the enciphered text is not spelled out here.
    EXPECT_TRUE(file.contains("Count=2\r\nAlias1=Prod\r\nServer1=srv\r\nFilename1=/opt/db/"
                              "a.fdb\r\nProtocol1=3\r\nUsername1=SYSDBA\r\nPassword1="));
    EXPECT_FALSE(file.contains("pa,ss"));
    // An empty password is written as an empty value, not as enciphered text, and loads as an
    // empty string again.
    EXPECT_TRUE(file.contains("Password2=\r\n"));
    TIBConnections store(data.path(), legacy.path());
    ASSERT_EQ(store.Count(), 2);
    EXPECT_EQ(store.GetConnection(0), sampleConnection());
    EXPECT_EQ(store.GetConnection(1).Password, QString());
}

TEST(TIBConnections, ReadsDefaultsForMissingKeys)
{
    QTemporaryDir data;
    // Count alone decides how many connections are loaded. It says 2 while only Alias1 exists, so
    // the second entry is made up entirely of defaults: empty alias, local protocol, dialect 3.
    writeFile(data.filePath(QStringLiteral("IBConnections.ini")), "[Connections]\r\nCount=2\r\nAlias1=One\r\n");
    TIBConnections store(data.path(), QString());
    ASSERT_EQ(store.Count(), 2);
    const TIBConnection second = store.GetConnection(1);
    EXPECT_EQ(store.GetConnection(0).Alias, QStringLiteral("One"));
    EXPECT_EQ(second.Alias, QString());
    EXPECT_EQ(second.Protocol, TIBConnection::Local);
    EXPECT_EQ(second.SQLDialect, 3);
    TIBConnection untouched = sampleConnection();
    // Index 5 is past the end, and the two-argument form then leaves the caller's object as it
    // was. A caller must not take an unchanged result for a loaded connection.
    store.GetConnection(5, untouched);
    EXPECT_EQ(untouched, sampleConnection());
}

TEST(TIBConnections, LooksAliasesUpIgnoringCaseAndEditsInPlace)
{
    QTemporaryDir data;
    TIBConnections store(data.path(), QString());
    // Aliases need not be unique: Base and BASE are both stored, and a lookup returns the lowest
    // matching index.
    for (const char* alias : {"Base", "BASE", "Other"}) {
        TIBConnection connection;
        connection.Alias = QString::fromLatin1(alias);
        store.Add(connection);
    }
    EXPECT_EQ(store.IndexOf(QStringLiteral("bAsE")), 0);
    EXPECT_EQ(store.IndexOf(QStringLiteral("none")), -1);
    // Deleting moves the later entries down by one, so the lookup now finds BASE at index 0 and
    // Other sits at index 1. Indexes kept from before a delete are stale.
    store.Delete(0);
    EXPECT_EQ(store.IndexOf(QStringLiteral("base")), 0);
    TIBConnection renamed = store.GetConnection(1);
    renamed.Alias = QStringLiteral("Renamed");
    store.SetConnection(1, renamed);
    // Index 9 does not exist; the call is ignored and neither grows the list nor throws, as the
    // count of 2 shows.
    store.SetConnection(9, renamed);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.IndexOf(QStringLiteral("renamed")), 1);
}

TEST(TIBConnections, FallsBackToTheApplicationDataFileAndSavesIntoTheDataFolder)
{
    QTemporaryDir data, legacy;
    // Only the second folder has a file, so the store must fall back to it. The key names and the
    // enciphered password are in the same form that Save writes.
    writeFile(legacy.filePath(QStringLiteral("IBConnections.ini")),
              "[Connections]\r\nCount=1\r\nAlias1=Old\r\nUsername1=SYSDBA\r\nPassword1=EE2E1AA6159862C7C1\r\n");
    {
        TIBConnections store(data.path(), legacy.path());
        ASSERT_EQ(store.Count(), 1);
        EXPECT_EQ(store.GetConnection(0).Password, QStringLiteral("masterkey"));
    }
    // Nothing in the block calls Save, yet the data folder holds the file once the store is gone.
    // The password appears with the same digits, so enciphering has to give the same result for
    // the same text each time.
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("IBConnections.ini"))));
    EXPECT_TRUE(readFile(data.filePath(QStringLiteral("IBConnections.ini"))).contains("Password1=EE2E1AA6159862C7C1"));
}

TEST(TIBConnections, AnInvalidPasswordStopsTheLoadAndKeepsTheFile)
{
    QTemporaryDir data;
    const QString fileName = data.filePath(QStringLiteral("IBConnections.ini"));
    // The bad value sits in the second of three entries, which lets the test tell apart what was
    // read before the failure and what comes after it.
    const QByteArray broken =
        "[Connections]\r\nCount=3\r\nAlias1=Good\r\nAlias2=Bad\r\nPassword2=ZZ\r\nAlias3=Never\r\n";
    writeFile(fileName, broken);
    // The constructor loads the file itself, so the error comes out of it and no store exists
    // afterwards. To look at a store after a failed load, the test first opens a valid empty file
    // and then swaps in the broken one.
    EXPECT_THROW(TIBConnections(data.path(), QString()), StringFormatError);
    writeFile(fileName, "[Connections]\r\nCount=0\r\n");
    {
        TIBConnections store(data.path(), QString());
        writeFile(fileName, broken);
        EXPECT_THROW(store.Load(), StringFormatError);
        // Load adds entries one by one and stops at the error: Good stays, while Bad and the entry
        // after it are absent. The list is therefore incomplete, and saving it would lose the
        // other connections; loadedCompletely() records this and Save refuses to run.
        EXPECT_EQ(store.Count(), 1);
        EXPECT_EQ(store.GetConnection(0).Alias, QStringLiteral("Good"));
        EXPECT_FALSE(store.loadedCompletely());
        EXPECT_THROW(store.Save(), WynError);
    }
    // Neither the failed save nor the end of the store wrote over the connections it could not read.
    EXPECT_EQ(readFile(fileName), broken);
}

TEST(ConnectionHelpers, BuildsThePathOfEachProtocol)
{
    struct Case {
        int protocol;
        const char* server;
        const char* file;
        const char* path;
    };
    const Case cases[] = {
        {3, "srv", "C:\\db\\a.fdb", "srv:C:\\db\\a.fdb"},
        {1, "srv", "C:\\db\\a.fdb", "\\\\srv\\C:\\db\\a.fdb"},
        {2, "srv", "C:\\db\\a.fdb", "srv@C:\\db\\a.fdb"},
        {0, "srv", "/var/db/a.fdb", "/var/db/a.fdb"},
        {3, "srv/3051", "/var/db/a.fdb", "srv/3051:/var/db/a.fdb"},
        {0, "", "inet://srv:3051//var/db/a.fdb", "inet://srv:3051//var/db/a.fdb"},
        {3, "srv", "inet://other/x.fdb", "inet://other/x.fdb"},
    };
    for (const Case& c : cases) {
        TIBConnection connection;
        connection.Protocol = c.protocol;
        connection.Server = QString::fromLatin1(c.server);
        connection.Filename = QString::fromLatin1(c.file);
        EXPECT_EQ(ConnectionHelpers::BuildDatabasePath(connection), QString::fromLatin1(c.path)) << c.protocol;
    }
}

TEST(ConnectionHelpers, RefusesProtocolsThisSystemLacks)
{
    TIBConnection connection = sampleConnection();
    connection.Protocol = TIBConnection::NamedPipe;
    // A try block is used instead of EXPECT_THROW because the message text is compared too. FAIL
    // is reached only if no exception came, so a silent success can't pass.
    try {
        ConnectionHelpers::connectionTarget(connection);
        FAIL() << "no error";
    } catch (const ConnectionError& error) {
        EXPECT_EQ(
            error.message(),
            QStringLiteral("The NetBEUI protocol is not available on this system. Use TCP/IP or a local connection."));
    }
    connection.Protocol = TIBConnection::Spx;
    EXPECT_THROW(ConnectionHelpers::checkProtocolAvailable(connection), ConnectionError);
    // The same connection works once its protocol is available, which shows that the protocol
    // alone caused the refusals above.
    connection.Protocol = TIBConnection::TcpIp;
    EXPECT_EQ(ConnectionHelpers::connectionTarget(connection), QStringLiteral("srv:/opt/db/a.fdb"));
}

TEST(ConnectionHelpers, KeepsEveryPasswordOneParameter)
{
    TIBConnection connection;
    connection.Username = QStringLiteral("U");
    connection.Parameters = QStringLiteral("PAGE_SIZE=8192");
    // The four fixed parameters are written even when empty, in this order, followed by the
    // additional ones. The position of password, index 1, is relied on in the loop below.
    EXPECT_EQ(ConnectionHelpers::BuildConnectParams(connection),
              QStringLiteral("user_name=U,password=,lc_ctype=,sql_role_name=,PAGE_SIZE=8192"));
    EXPECT_EQ(ConnectionHelpers::connectParameterLines(connection),
              (QStringList{QStringLiteral("user_name=U"), QStringLiteral("password="), QStringLiteral("lc_ctype="),
                           QStringLiteral("sql_role_name="), QStringLiteral("PAGE_SIZE=8192")}));
    // Four fixed parameters and PAGE_SIZE make five items. If a,b were joined without quoting, the
    // split would give six, and b would be taken for a parameter of its own; x=y,z would even pass
    // one off as a new item after its comma.
    for (const char* password : {"a,b", "a b", "say \"x\"", " lead", "x=y,z"}) {
        connection.Password = QString::fromLatin1(password);
        const QStringList lines = CommaText::split(ConnectionHelpers::BuildConnectParams(connection));
        ASSERT_EQ(lines.size(), 5) << password;
        EXPECT_EQ(lines.at(1), QStringLiteral("password=") + connection.Password);
    }
}

TEST(ConnectionHelpers, ReadsAndRemovesAdditionalParameters)
{
    TIBConnection connection;
    // The third item is quoted because its value holds a blank; a lookup returns the bare value a
    // b.
    connection.Parameters = QStringLiteral("PAGE_SIZE=8192,num_buffers=75,\"x=a b\"");
    EXPECT_EQ(ConnectionHelpers::GetConnectionParam(connection, QStringLiteral("page_size")), QStringLiteral("8192"));
    EXPECT_EQ(ConnectionHelpers::GetConnectionParam(connection, QStringLiteral("X")), QStringLiteral("a b"));
    EXPECT_EQ(ConnectionHelpers::GetConnectionParam(connection, QStringLiteral("none")), QString());
    // Names match in any case. Removing one rebuilds the list, and the item with a blank must be
    // quoted again or it would fall apart at the next split.
    ConnectionHelpers::RemoveConnectionParam(connection, QStringLiteral("NUM_BUFFERS"));
    EXPECT_EQ(connection.Parameters, QStringLiteral("PAGE_SIZE=8192,\"x=a b\""));
}

TEST(TCodebase, RoundTripsSnippetsAndRenumbersThem)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("WYN.cb"));
    TCodebase store;
    // The IDs 7, 3 and 5 are deliberately out of order: saving numbers the snippets 1, 2, 3 by
    // their place in the list, so Users becomes 1 whatever ID it was added with.
    store.Add(7, QStringLiteral("Users"), QStringLiteral("select *\r\nfrom users\r\n\r\nwhere 1 = 1"));
    store.Add(3, QString::fromUtf8("Tâches"), QStringLiteral("  \r\n  select 1\r\n  from rdb$database  "));
    store.Add(5, QStringLiteral("Empty"), QString());
    store.Save(fileName);
    // Each text line gets its own numbered key. The blank third line must be written as an empty
    // 3=, otherwise the text would come back one line shorter.
    EXPECT_TRUE(
        readFile(fileName).startsWith("[Users]\r\nID=1\r\n1=select *\r\n2=from users\r\n3=\r\n4=where 1 = 1\r\n"));
    TCodebase read;
    read.Load(fileName);
    read.Sort();
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Items.at(0).ID, 1);
    EXPECT_EQ(read.Items.at(0).Text, QStringLiteral("select *\r\nfrom users\r\n\r\nwhere 1 = 1"));
    EXPECT_EQ(read.Items.at(1).Name, QString::fromUtf8("Tâches"));
    // The round trip is not exact for every text: the blank first line and the blanks around each
    // line are lost. The indentation of a snippet does not survive.
    EXPECT_EQ(read.Items.at(1).Text, QStringLiteral("select 1\r\nfrom rdb$database"));
    EXPECT_EQ(read.Items.at(2).Text, QString());
    // Case is folded for accented letters too, so Â finds â; a comparison limited to ASCII would
    // miss it.
    EXPECT_EQ(read.Find(QString::fromUtf8("TÂCHES")), 1);
    EXPECT_EQ(read.Find(QStringLiteral("none")), -1);
}

TEST(TCodebase, SortsByIdAndHandlesHandWrittenSections)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("WYN.cb"));
    // The middle section has no ID line. It loads with ID 0 and so sorts ahead of the others, and
    // of its two numbered lines only the first comes back.
    writeFile(fileName, "[B]\r\nID=2\r\n1=two\r\n[NoId]\r\n1=first\r\n2=lost\r\n[A]\r\nID=1\r\n1=one\r\n");
    TCodebase store;
    store.Load(fileName);
    store.Sort();
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(store.Items.at(0).Name, QStringLiteral("NoId"));
    EXPECT_EQ(store.Items.at(0).ID, 0);
    EXPECT_EQ(store.Items.at(0).Text, QStringLiteral("first"));
    EXPECT_EQ(store.Items.at(1).Name, QStringLiteral("A"));
    // Swaps the entries at two positions, turning A, B into B, A. This is how the order can be
    // changed by hand, and a later save numbers by that order.
    store.Exchange(1, 2);
    EXPECT_EQ(store.Items.at(1).Name, QStringLiteral("B"));
    store.Delete(0);
    store.Delete(0);
    store.Delete(0);
    EXPECT_EQ(store.Count(), 0);
    // Saving an empty store must overwrite the old content; otherwise the three deleted snippets
    // would return at the next load.
    store.Save(fileName);
    store.Load(fileName);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(readFile(fileName).isEmpty());
}

// The reason the tool keeps its own ini reader: a snippet line that is a
// quoted SQL list reads back with its quotes.
TEST(TCodebase, KeepsTheQuotesAroundASnippetLine)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("WYN.cb"));
    // The first line starts and ends with a quote although these belong to two different values. A
    // reader that strips an outer pair would return A', 'B.
    const QString text = QStringLiteral("'A', 'B'\r\n\"T\"");
    TCodebase store;
    store.Add(1, QStringLiteral("Lists"), text);
    store.Save(fileName);
    EXPECT_TRUE(readFile(fileName).contains("1='A', 'B'\r\n2=\"T\"\r\n"));
    TCodebase read;
    read.Load(fileName);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.Items.at(0).Text, text);
}

TEST(TCodebase, NamesThatDifferInCaseShareOneSection)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("WYN.cb"));
    TCodebase store;
    store.Add(1, QStringLiteral("Query"), QStringLiteral("a"));
    store.Add(2, QStringLiteral("QUERY"), QStringLiteral("b"));
    // Names serve as section names, and those ignore case, so two entries in memory become one
    // section on disk and only one snippet loads.
    store.Save(fileName);
    store.Load(fileName);
    EXPECT_EQ(store.Count(), 1);
    // A file where the folder should be makes the save fail.
    writeFile(folder.filePath(QStringLiteral("plain")), "x");
    EXPECT_THROW(store.Save(folder.filePath(QStringLiteral("plain/x.cb"))), WynError);
    EXPECT_EQ(store.Count(), 1);
}

TEST(SqlHistory, PutsEntriesFirstWithTheirHeaderAndKeepsThemAll)
{
    QTemporaryDir folder;
    LocaleFormat format;
    format.decimalSeparator = u',';
    format.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    format.longTimeFormat = QStringLiteral("HH:mm:ss");
    // A fixed moment and format make the header text predictable.
    const QDateTime when(QDate(2026, 12, 21), QTime(15, 4, 5));
    SqlHistory history;
    history.addEntry(QStringLiteral("select *\r\nfrom T"), 40, 3, QString(), QStringLiteral("C:\\db\\a.fdb"), when,
                     format);
    const QStringList second = history.addEntry(QStringLiteral("\r\nupdate T set a = 1"), 1250, 12,
                                                QStringLiteral("srv"), QStringLiteral("/opt/x:y.fdb"), when, format);
    // The header shows how its parts are made: 1250 ms becomes 1,3 s with one decimal and the
    // given separator, and the colon in x:y.fdb is dropped. The blank first line of the statement
    // is kept as an empty line.
    EXPECT_EQ(second,
              (QStringList{QStringLiteral("[21/12/2026 15:04:05 - \\srv\\/opt/xy.fdb (1,3 s / 12 rows)]"), QString(),
                           QStringLiteral("update T set a = 1")}));
    EXPECT_EQ(history.lines().at(3), QStringLiteral("[21/12/2026 15:04:05 - \\\\C\\db\\a.fdb (0,0 s / 3 rows)]"));
    for (int index = 0; index < 500; ++index)
        history.addEntry(QStringLiteral("select %1 from rdb$database").arg(index), 1, 1, QString(), QStringLiteral("x"),
                         when, format);
    const QString fileName = folder.filePath(QString::fromLatin1(SqlHistory::kFileName));
    ASSERT_TRUE(history.save(fileName));
    // The last entry added comes first in the file, and the next header follows it directly with
    // no blank line between.
    EXPECT_TRUE(readFile(fileName).contains("select 499 from rdb$database\r\n[21/12/2026"));
    SqlHistory read;
    // save takes a file name but load takes a folder and adds the name itself, so the file has to
    // be saved under kFileName to be found.
    read.load(folder.path());
    EXPECT_EQ(read.lines(), history.lines());
    // The first two entries have three lines each, and the 500 short ones have a header and one
    // line, which makes 6 + 1000. Nothing is trimmed from the end.
    EXPECT_EQ(read.lines().size(), 6 + 1000);
    EXPECT_FALSE(history.save(folder.filePath(QStringLiteral("no/such/WYN.shf"))));
}

TEST(SqlHistory, StatementsOutsideWindows1252ComeBackWholeAndOlderFilesStayAsTheyWere)
{
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QString::fromLatin1(SqlHistory::kFileName));
    const QDateTime when(QDate(2026, 12, 21), QTime(15, 4, 5));
    struct Case {
        QString statement;
        bool windows1252;
    };
    // The flag says whether the statement fits Windows-1252. If it does, the file has no byte
    // order mark; if one character does not fit, the whole file is UTF-8 with a mark, which tells
    // the two kinds apart when reading.
    const Case cases[] = {
        {QStringLiteral("update T set NOM = 'Éloïse'"), true},
        {QString::fromUtf8("update T set NOM = 'Жанна'"), false},
        {QString::fromUtf8("update T set NOM = '東京'"), false},
    };
    for (const Case& c : cases) {
        SqlHistory history;
        history.addEntry(c.statement, 1, 1, QString(), QStringLiteral("x.fdb"), when, LocaleFormat());
        ASSERT_TRUE(history.save(fileName));
        EXPECT_EQ(readFile(fileName).startsWith("\xEF\xBB\xBF"), !c.windows1252) << c.statement.toStdString();
        SqlHistory read;
        read.load(folder.path());
        EXPECT_EQ(read.lines(), history.lines()) << c.statement.toStdString();
    }
}

TEST(SqlHistory, ALargeBatchKeepsEveryEntryNewestFirst)
{
    LocaleFormat format;
    const QDateTime when(QDate(2026, 12, 21), QTime(15, 4, 5));
    constexpr int entries = 10000;
    // Entries of one to three lines, so the order inside each entry counts too.
    auto statementLines = [](int index) {
        QStringList lines{QStringLiteral("select %1").arg(index)};
        for (int extra = 0; extra < index % 3; ++extra)
            lines << QStringLiteral("  from T%1_%2").arg(index).arg(extra);
        return lines;
    };
    SqlHistory history;
    for (int index = 0; index < entries; ++index) {
        const QStringList entry = history.addEntry(statementLines(index).join(QStringLiteral("\r\n")), index, 1,
                                                   QString(), QStringLiteral("x.fdb"), when, format);
        ASSERT_EQ(entry.mid(1), statementLines(index));
        // Compares the top of the history after each insertion, so a misplaced entry is caught at
        // the index where it happens and not only in the long comparison at the end.
        ASSERT_EQ(history.lines().mid(0, entry.size()), entry);
    }
    // Built from the last index down to the first, because the newest entry leads. addEntry takes
    // milliseconds but headerLine takes seconds, hence the division by 1000. The result has 10000
    // headers, 10000 first lines and 9999 extra ones.
    QStringList expected;
    for (int index = entries - 1; index >= 0; --index)
        expected << SqlHistory::headerLine(when, QString(), QStringLiteral("x.fdb"), index / 1000.0, 1, format)
                 << statementLines(index);
    EXPECT_EQ(history.lines(), expected);
}

TEST(SqlHistory, ReadsTheProgramFolderFileWhenTheDataFolderHasNone)
{
    QTemporaryDir data, program;
    writeFile(program.filePath(QStringLiteral("WYN.shf")), "[old]\r\nselect 1\r\n");
    SqlHistory history;
    history.load(data.path(), program.path());
    EXPECT_EQ(history.lines(), (QStringList{QStringLiteral("[old]"), QStringLiteral("select 1")}));
    // Loading from a folder without a file empties the history instead of keeping the lines of the
    // previous load.
    history.load(data.filePath(QStringLiteral("none")));
    EXPECT_TRUE(history.lines().isEmpty());
}

TEST(SqlHistory, LeavesTransactionControlOut)
{
    // The decision rests on the leading words, after blanks and a comment are skipped. SET
    // TRANSACTION is left out while SET GENERATOR is kept, and the word committed further along in
    // an UPDATE does not count. Empty text is not recorded either.
    const std::pair<const char*, bool> cases[] = {
        {"select 1 from rdb$database", true},
        {"COMMIT", false},
        {"  commit work", false},
        {"rollback retain", false},
        {"set transaction read committed", false},
        {"set generator g to 1", true},
        {"", false},
        {"/* c */ ROLLBACK", false},
        {"update T set committed = 1", true},
    };
    for (const auto& [statement, recordable] : cases)
        EXPECT_EQ(SqlHistory::isRecordable(QString::fromLatin1(statement)), recordable) << statement;
}

TEST(TEventLog, KeepsLinesAndSavesThemIndented)
{
    // Qt keeps using argc and argv for as long as the application object lives, so they are
    // declared before it. The application must in turn exist before the list widget is created.
    int argc = 1;
    char name[] = "admintool_common_tests";
    char* argv[] = {name};
    QApplication application(argc, argv);
    QTemporaryDir folder;
    LocaleFormat format;
    format.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    format.longTimeFormat = QStringLiteral("HH:mm:ss");
    const QDateTime when(QDate(2026, 12, 21), QTime(9, 30, 0));

    TEventLog log;
    QListWidget listBox;
    log.AddToListBox(&listBox, when, TEventLogType::eltInfo, QStringLiteral("start"), 0);
    log.AddToListBox(&listBox, when, TEventLogType::eltError, QStringLiteral("bad row"), QStringLiteral("detail"), 2);
    EXPECT_EQ(listBox.count(), 2);
    // Without LiveScroll, adding rows leaves the selection alone, so there is still no current
    // row. Once it is set, the added row becomes the current one, here row 2.
    EXPECT_EQ(listBox.currentRow(), -1);
    log.LiveScroll = true;
    log.AddToListBox(&listBox, TEventLogType::eltData, QStringLiteral("live"), 1);
    EXPECT_EQ(listBox.currentRow(), 2);
    EXPECT_EQ(log.GetEventLogRecord(1).Comment, QStringLiteral("detail"));
    // RecordCount() is one past the last index. That index and -1 both return a default record,
    // whose type is eltNone, instead of failing.
    EXPECT_EQ(log.GetEventLogRecord(log.RecordCount()), TEventLogRecord());
    EXPECT_EQ(log.GetEventLogRecord(-1).EventType, TEventLogType::eltNone);

    TEventLog copy;
    copy.AddFromEventLog(log);
    // Appending a log to itself must double it once, from 3 records to 6. A loop that checked the
    // growing count at each step would never end.
    copy.AddFromEventLog(copy);
    EXPECT_EQ(copy.RecordCount(), 6);

    TEventLog saved;
    saved.Add(when, TEventLogType::eltInfo, QStringLiteral("start"), 0);
    saved.Add(when, TEventLogType::eltWarn, QString::fromUtf8("ligne ignorée"), 2);
    const QString fileName = folder.filePath(QStringLiteral("x_Import.log"));
    saved.SaveToFile(fileName, format);
    // Level 0 text follows the colon after one blank, and level 2 is indented further. The literal
    // is split after \xE9 because the next letter, e, is also a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(readFile(fileName),
              QByteArray("21/12/2026 09:30:00: start\r\n21/12/2026 09:30:00:       ligne ignor\xE9"
                         "e\r\n"));
    saved.Clear();
    // Saves over the same file, so the two earlier lines must disappear.
    saved.SaveToFile(fileName, format);
    EXPECT_TRUE(readFile(fileName).isEmpty());
}
