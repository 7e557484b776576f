/*
 * Feeds small CSV and raw files to the importers and checks the counts, the resulting table rows
 * and the log texts. The first tests cover line splitting, separator choice and column assignment
 * on their own; the fixture then joins them in the order an import needs: describe the table,
 * write the file, assign the sources, run the importer. Results are read through the database's
 * own attachment, apart from the importer's, so only committed work is seen.
 */
#include "admintool/transfer/csv_importer.h"

#include "admintool/common/wyn_error.h"
#include "admintool/transfer/csv_line_splitter.h"
#include "admintool/transfer/csv_text_file.h"
#include "admintool/transfer/export_runner.h"
#include "admintool/transfer/field_assignment.h"
#include "admintool/transfer/raw_importer.h"
#include "admintool/transfer/tests/transfer_fixture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace wyn::test {

namespace {

TEST(CsvLineSplitterTest, OnlyTheSeparatorSplitsAndQuotesHoldIt)
{
    struct Case {
        const char* line;
        QStringList expected;
    };
    // Spaces around a value are kept, and a separator at the end opens one more empty field, so
    // ";" gives two. An empty line is one empty field, not none. In the third case each doubled
    // quote inside the quoted value becomes one, giving say "hi". A quote that is never closed
    // takes the rest of the line without an error.
    const Case cases[] = {
        {"1;abc", {"1", "abc"}},
        {"\"a;b\";c", {"a;b", "c"}},
        {"\"say \"\"hi\"\"\";x", {"say \"hi\"", "x"}},
        {" a ; b", {" a ", " b"}},
        {"a;", {"a", ""}},
        {";", {"", ""}},
        {"", {""}},
        {"\"open", {"open"}},
    };
    for (const Case& item : cases)
        EXPECT_EQ(CsvLineSplitter::split(QString::fromUtf8(item.line), u';'), item.expected) << item.line;
}

TEST(CsvLineSplitterTest, TheSeparatorIsTheChosenOneElseSemicolonWhenTheFirstLineHasOneElseComma)
{
    EXPECT_EQ(CsvLineSplitter::detectSeparator(QStringLiteral("1;abc"), QString()), u';');
    EXPECT_EQ(CsvLineSplitter::detectSeparator(QStringLiteral("1,abc"), QString()), u',');
    // A chosen separator wins even when the line does not contain it and a semicolon would have
    // been found.
    EXPECT_EQ(CsvLineSplitter::detectSeparator(QStringLiteral("1;abc"), QStringLiteral("|")), u'|');
}

TEST(FieldAssignmentTest, WithoutHeaderColumnsAreNumberedAndByNameMatchesIgnoringCase)
{
    EXPECT_EQ(FieldAssignment::columnNames({"1", "abc"}, false), (QStringList{"Column0", "Column1"}));
    // The first three results follow the target fields: ID takes id, NAME takes name, and PRICE,
    // which has no match, gets <empty>. The unmatched file column extra comes after them and stays
    // available for manual choice. The star marks sources that are not real columns.
    const QList<FieldAssignment::Source> sources =
        FieldAssignment::assign({"ID", "NAME", "PRICE"}, {"extra", "name", "id"}, true);
    QStringList captions;
    for (const FieldAssignment::Source& source : sources)
        captions << source.caption + (source.isReal() ? QString() : QStringLiteral("*"));
    EXPECT_EQ(captions, (QStringList{"id", "name", "<empty>*", "extra", "<empty>*", "<empty>*"}));
}

struct ImportFixture : ::testing::Test {
    TransferDatabase data;
    std::unique_ptr<db::Database> attachment = data.connect();
    TEventLog log;

    void SetUp() override
    {
        // Row 1 lacks B and row 2 lacks A, so a test can tell filling a NULL from overwriting a
        // value. An untouched table reads "1:one:- 2:-:2.50" in rows().
        data.database.execute({QStringLiteral("create table T (ID integer not null primary key, A varchar(10), "
                                              "B numeric(15,2))"),
                               QStringLiteral("insert into T values (1, 'one', null)"),
                               QStringLiteral("insert into T values (2, null, 2.5)")});
    }
    ImportTable table(const QString& name = QStringLiteral("T"), const QString& keys = QStringLiteral("ID"))
    {
        return ImportTable::describe(*attachment, name, keys);
    }
    // Writes the content to in.csv, replacing the file of an earlier call in the same test. The
    // sources are left unset: import() assigns them, and a test that builds its own CsvImporter
    // must do so first. updateOnlyNullFields keeps its default, under which existing values are
    // protected.
    ImportOptions options(ImportOptions::Mode mode, const QByteArray& content, bool header = true)
    {
        ImportOptions chosen;
        chosen.fileName = data.file(QStringLiteral("in.csv"));
        writeFile(chosen.fileName, content);
        chosen.mode = mode;
        chosen.firstLineIsHeader = header;
        chosen.separator = u';';
        chosen.locale = commaDecimalLocale();
        return chosen;
    }
    // Takes the options by value, so assigning the sources does not change the caller's copy.
    // fileColumns must repeat the names in the file's header, because the match is by name.
    CsvImporter::Counts import(const ImportTable& target, ImportOptions chosen, const QStringList& fileColumns)
    {
        chosen.sources = FieldAssignment::assign(target.columnNames(), fileColumns, true);
        CsvImporter importer(*attachment, target, chosen, log, nullptr);
        return importer.ImportCSV();
    }
    QString rows()
    {
        // A NULL would make the whole concatenation NULL and list() would drop that row, hence the
        // coalesce to '-'. The ordered subquery fixes the order in which list() joins the rows.
        return data.database
            .scalar(QStringLiteral("select list(ID || ':' || coalesce(A, '-') || ':' || coalesce(B, '-'), ' ') from "
                                   "(select * from T order by ID)"))
            .toString();
    }
    QStringList logTexts() const
    {
        QStringList texts;
        for (int index = 0; index < log.RecordCount(); ++index)
            texts << log.GetEventLogRecord(index).Text;
        return texts;
    }
};

TEST_F(ImportFixture, UpdateWithAnUnknownKeyWritesNothingAndCountsNothing)
{
    const ImportTable target = table();
    const CsvImporter::Counts counts =
        import(target, options(ImportOptions::Mode::Update, "ID;A\r\n9;nine\r\n"), {"ID", "A"});
    // processed counts the records read and imported only those that changed the table, so a key
    // without a row shows up as the difference between the two.
    EXPECT_EQ(counts.processed, 1);
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(rows(), QStringLiteral("1:one:- 2:-:2.50"));
}

TEST_F(ImportFixture, AppendAndUpdateWithOnlyNullFieldsFillsOnlyTheNullColumns)
{
    const ImportTable target = table();
    const CsvImporter::Counts counts = import(
        target, options(ImportOptions::Mode::AppendAndUpdate, "ID;A;B\r\n1;new;1,25\r\n2;two;9.99\r\n3;three;3\r\n"),
        {"ID", "A", "B"});
    EXPECT_EQ(counts.imported, 3);
    EXPECT_EQ(counts.updated, 2);
    EXPECT_EQ(counts.appended, 1);
    // Row 1 keeps its A and gets B from 1,25, read with the comma of the locale. Row 2 gets A and
    // keeps 2.50, ignoring the file's 9.99. Row 3 has no match and is appended. imported is the
    // sum of updated and appended.
    EXPECT_EQ(rows(), QStringLiteral("1:one:1.25 2:two:2.50 3:three:3.00"));
}

TEST_F(ImportFixture, UpdateOverwritesValuesButNeverTheKey)
{
    const ImportTable target = table();
    ImportOptions chosen = options(ImportOptions::Mode::Update, "ID;A\r\n1;uno\r\n");
    // With this off, one is replaced by uno although it was not NULL. B is absent from the file
    // and so stays NULL.
    chosen.updateOnlyNullFields = false;
    EXPECT_EQ(import(target, chosen, {"ID", "A"}).updated, 1);
    EXPECT_EQ(rows(), QStringLiteral("1:uno:- 2:-:2.50"));
}

// An edited row gets only the columns the file assigns: a clerk allowed to
// update A alone updates A, and B keeps what was written meanwhile.
TEST_F(ImportFixture, UpdateWritesOnlyTheColumnsTheFileAssigns)
{
    // The right covers column A alone, so the server would refuse an update that also names B,
    // even one that writes B's old value back.
    data.database.execute({QStringLiteral("grant select, update (A) on T to CLERK")});
    std::unique_ptr<db::Database> clerk =
        data.connect({QStringLiteral("user_name=CLERK"), QStringLiteral("lc_ctype=ISO8859_1")});
    const ImportTable target = ImportTable::describe(*clerk, QStringLiteral("T"), QStringLiteral("ID"));
    ImportOptions chosen = options(ImportOptions::Mode::Update, "ID;A\r\n2;two\r\n");
    chosen.updateOnlyNullFields = false;
    chosen.sources = FieldAssignment::assign(target.columnNames(), {"ID", "A"}, true);
    CsvImporter importer(*clerk, target, chosen, log, nullptr);
    // B changes between the row's lookup and its update.
    data.database.execute({QStringLiteral("update T set B = 7 where ID = 2")});
    EXPECT_EQ(importer.ImportCSV().updated, 1) << logTexts().join('\n').toStdString();
    EXPECT_EQ(rows(), QStringLiteral("1:one:- 2:two:7.00"));
    // The key is bound under its own OLD_ID parameter, which keeps the value that finds the row
    // apart from the values being written.
    EXPECT_EQ(target.modifySql({"A"}), QStringLiteral("update \"T\" set \"A\"=:\"A\" where \"ID\"=:\"OLD_ID\""));
}

// The key has two columns and the file brings only K1. Matching on K1 = 1 alone would hit both
// rows and set both to zz, so the record must be left out with a warning. Records and fields are
// numbered from 0 in the log, which makes K2 field 1.
TEST_F(ImportFixture, AFileMissingAKeyColumnEditsNoRowAndWarns)
{
    data.database.execute({QStringLiteral("create table K (K1 integer not null, K2 integer not null, V varchar(5), "
                                          "primary key (K1, K2))"),
                           QStringLiteral("insert into K values (1, 1, 'a')"),
                           QStringLiteral("insert into K values (1, 2, 'b')")});
    const ImportTable target = table(QStringLiteral("K"), QStringLiteral("K1,K2"));
    ImportOptions chosen = options(ImportOptions::Mode::Update, "K1;V\r\n1;zz\r\n");
    chosen.updateOnlyNullFields = false;
    const CsvImporter::Counts counts = import(target, chosen, {"K1", "V"});
    EXPECT_EQ(counts.imported, 0);
    EXPECT_EQ(data.database.scalar(QStringLiteral("select list(V) from K")).toString(), QStringLiteral("a,b"));
    EXPECT_TRUE(logTexts().contains(QStringLiteral("Record 0 field 1: no value for the key column K2")))
        << logTexts().join(u'\n').toStdString();
}

TEST_F(ImportFixture, WithoutHeaderTheSeparatorIsDetectedAndColumnsNumbered)
{
    const ImportTable target = table();
    ImportOptions chosen = options(ImportOptions::Mode::Append, "7;\"a;b\"\r\n", false);
    chosen.separator = CsvLineSplitter::detectSeparator(QStringLiteral("7;\"a;b\""), QString());
    const QStringList names = FieldAssignment::columnNames({"7", "a;b"}, false);
    // Invented names such as Column0 match no table field, so the assignment goes by position:
    // Column0 to ID and Column1 to A. B is left without a source and becomes NULL. The quoted
    // semicolon must survive both the detection and the split.
    chosen.sources = FieldAssignment::assign(target.columnNames(), names, false);
    CsvImporter importer(*attachment, target, chosen, log, nullptr);
    EXPECT_EQ(importer.ImportCSV().appended, 1);
    EXPECT_EQ(rows(), QStringLiteral("1:one:- 2:-:2.50 7:a;b:-"));
}

TEST_F(ImportFixture, ASecondAttachmentSeesEachRecordCommittedWhileTheImportRuns)
{
    const ImportTable target = table();
    ImportOptions chosen = options(ImportOptions::Mode::Append, "ID;A\r\n10;x\r\n11;y\r\n");
    chosen.sources = FieldAssignment::assign(target.columnNames(), {"ID", "A"}, true);
    CsvImporter importer(*attachment, target, chosen, log, nullptr);
    QList<int> seen;
    // The callback counts from another attachment, which cannot see uncommitted rows. One commit
    // per record gives 1 and then 2; a single commit at the end would give 0 both times.
    importer.setAfterRecord(
        [&](qint64) { seen << data.database.scalar(QStringLiteral("select count(*) from T where ID >= 10")).toInt(); });
    importer.ImportCSV();
    EXPECT_EQ(seen, (QList<int>{1, 2}));
}

// The first text has 20 characters and A holds 10, so the server refuses that record. The failure
// must not take the following record with it. The log opens with the file name and ends with the
// totals, which count only the row that went in.
TEST_F(ImportFixture, ARefusedRecordIsLoggedAndTheOthersGoIn)
{
    const ImportTable target = table();
    ImportOptions chosen = options(ImportOptions::Mode::Append, "ID;A\r\n20;much too long a text\r\n21;ok\r\n");
    const CsvImporter::Counts counts = import(target, chosen, {"ID", "A"});
    EXPECT_EQ(counts.appended, 1);
    const QStringList texts = logTexts();
    EXPECT_EQ(texts.first(), QStringLiteral("CSV: ") + chosen.fileName);
    EXPECT_TRUE(texts.filter(QStringLiteral("Commit Error at record 0: ")).size() == 1)
        << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts.last(), QStringLiteral("1 records imported (0 updated, 1 appended)"));
}

TEST_F(ImportFixture, TextIsReadAsUtf8WhenTheFileIsUtf8EvenWithoutAByteOrderMark)
{
    struct Case {
        const char* what;
        QByteArray content;
    };
    // The encoding is judged line by line, as the last case shows with a UTF-8 line followed by a
    // Windows-1252 one. The bytes E9 74 cannot be UTF-8, because E9 would need continuation bytes
    // after it, so that line is read as Windows-1252. Read the wrong way round, C3 A9 would give
    // two characters instead of one accented letter.
    const Case cases[] = {
        {"UTF-8 without mark", QByteArray("ID;A\r\n30;\xC3\x89lan caf\xC3\xA9\r\n31;\xC3\xA9t\xC3\xA9\r\n")},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBFID;A\r\n30;\xC3\x89lan caf\xC3\xA9\r\n31;\xC3\xA9t\xC3\xA9\r\n")},
        {"Windows-1252", QByteArray("ID;A\r\n30;\xC9lan caf\xE9\r\n31;\xE9t\xE9\r\n")},
        {"lines of both", QByteArray("ID;A\r\n30;\xC3\x89lan caf\xC3\xA9\r\n31;\xE9t\xE9\r\n")},
    };
    const QString expected = QStringLiteral("30:\u00C9lan caf\u00E9 31:\u00E9t\u00E9");
    const ImportTable target = table();
    for (const Case& item : cases) {
        // The cases reuse the keys 30 and 31, which would violate the primary key if the earlier
        // rows stayed.
        data.database.execute({QStringLiteral("delete from T where ID >= 30")});
        EXPECT_EQ(import(target, options(ImportOptions::Mode::Append, item.content), {"ID", "A"}).appended, 2)
            << item.what;
        EXPECT_EQ(data.database
                      .scalar(QStringLiteral("select list(ID || ':' || A, ' ') from (select * from T where ID >= 30 "
                                             "order by ID)"))
                      .toString(),
                  expected)
            << item.what;
        // The preview must decode like the import, or the user would assign columns from text that
        // differs from what is stored. Index 2 is the second record, after the header.
        EXPECT_EQ(CsvTextFile::firstLines(data.file(QStringLiteral("in.csv")), 3).value(2),
                  QStringLiteral("31;\u00E9t\u00E9"))
            << item.what;
    }
}

TEST_F(ImportFixture, AUtf16OrUtf32FileIsRefusedWithItsEncodingNamedAndNothingImported)
{
    const QString text = QStringLiteral("ID;A\r\n50;x\r\n");
    struct Case {
        const char* what;
        QByteArray content;
    };
    QByteArray littleEndian16("\xFF\xFE");
    littleEndian16 += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray bigEndian16("\xFE\xFF");
    for (const QChar character : text)
        bigEndian16.append(char(character.unicode() >> 8)).append(char(character.unicode() & 0xFF));
    // The length is given because the mark contains zero bytes, at which the constructor would
    // otherwise stop. Its first two bytes are also the UTF-16 little-endian mark. The text is
    // plain ASCII, so one byte and three zeros make each character.
    QByteArray littleEndian32("\xFF\xFE\x00\x00", 4);
    for (const QChar character : text)
        littleEndian32.append(char(character.unicode())).append(QByteArray(3, '\0'));
    const Case cases[] = {{"UTF-16 LE", littleEndian16}, {"UTF-16 BE", bigEndian16}, {"UTF-32 LE", littleEndian32}};
    const ImportTable target = table();
    for (const Case& item : cases) {
        ImportOptions chosen = options(ImportOptions::Mode::Append, item.content);
        // The import has to throw a WynError whose message names a UTF encoding. The preview
        // behaves differently for the same file: it returns no lines and does not throw.
        // ADD_FAILURE records a missing exception and lets the remaining cases run.
        try {
            import(target, chosen, {"ID", "A"});
            ADD_FAILURE() << item.what << " was read";
        } catch (const WynError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("UTF-"))) << error.message().toStdString();
        }
        EXPECT_TRUE(CsvTextFile::firstLines(chosen.fileName, 10).isEmpty()) << item.what;
        EXPECT_EQ(rows(), QStringLiteral("1:one:- 2:-:2.50")) << item.what;
    }
}

TEST(CsvTextFileTest, ThePreviewCutsEachLongLineAndGoesOnWithTheNextLine)
{
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("long.csv"));
    // Far above any sensible preview length: each long line must come back below 100000
    // characters, and its remainder must be skipped so that the next entry starts at the next real
    // line. The final "3;c" has no line end and still counts as a line.
    const qsizetype longLength = 20 * 1024 * 1024;
    writeFile(fileName,
              "ID;A\r\n1;" + QByteArray(longLength, 'x') + "\r\n2;\xC3\xA9" + QByteArray(longLength, 'y') + "\n3;c");
    const QStringList lines = CsvTextFile::firstLines(fileName, 10);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("ID;A"));
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("1;xxx")));
    EXPECT_LT(lines.at(1).size(), 100000);
    // A cut line of UTF-8 stays UTF-8.
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("2;\u00E9yyy")));
    EXPECT_LT(lines.at(2).size(), 100000);
    EXPECT_EQ(lines.at(3), QStringLiteral("3;c"));
}

TEST_F(ImportFixture, AValueThatCannotBeReadIsWarnedWithItsColumnAndFileLine)
{
    const ImportTable target = table();
    ImportOptions chosen =
        options(ImportOptions::Mode::Append, "ID;A;B\r\n40;ok;abc\r\n41;\"open;x;1,5\r\n42;\"it\"\"s\";\r\n");
    const CsvImporter::Counts counts = import(target, chosen, {"ID", "A", "B"});
    EXPECT_EQ(counts.appended, 3);
    // A bad value costs only its own field: abc leaves B NULL and the record still goes in. In
    // record 41 the open quote swallows both separators, so A becomes open;x;1,5, which just fits
    // ten characters, and nothing is left for B. That gives two warnings. The empty B of record 42
    // is an ordinary NULL and gives none.
    EXPECT_EQ(rows(), QStringLiteral("1:one:- 2:-:2.50 40:ok:- 41:open;x;1,5:- 42:it\"s:-"));
    const QStringList warnings = logTexts().filter(QRegularExpression(QStringLiteral("^Record \\d+ field")));
    EXPECT_EQ(warnings,
              (QStringList{
                  QStringLiteral("Record 0 field 2: 'abc' is not a valid number (column B, line 2 of the file)"),
                  QStringLiteral("Record 1 field 1: the closing double quote is missing, the value runs to the end "
                                 "of the line (column A, line 3 of the file)"),
                  QStringLiteral("Record 1 field 2: the line has only 2 values (column B, line 3 of the file)"),
              }));
}

// Hostile files: a value of megabytes is quoted cut in its warning, a line
// longer than 64 KB is refused with its number and the lines after it go in.
TEST_F(ImportFixture, ALineLongerThan64KbIsRefusedWithItsNumberAndValuesAreQuotedCut)
{
    const ImportTable target = table();
    // Two different limits are tested. The 3 MB value makes its line too long, so the whole record
    // is refused. The other value has 61441 characters; with "52;c;" before it the line stays
    // under 64 KB, so the record goes in, its B is NULL and the warning quotes only the start of
    // the value.
    const QByteArray huge(3 * 1024 * 1024, '7');
    const QByteArray longNumber = "x" + QByteArray(60 * 1024, '9');
    ImportOptions chosen = options(ImportOptions::Mode::Append,
                                   "ID;A;B\r\n50;a;1\r\n51;b;" + huge + "\r\n52;c;" + longNumber + "\r\n53;d;3\r\n");
    const CsvImporter::Counts counts = import(target, chosen, {"ID", "A", "B"});
    // The refused line still counts as processed, so the totals show that a record was left out.
    EXPECT_EQ(counts.processed, 4);
    EXPECT_EQ(counts.appended, 3);
    EXPECT_EQ(rows(), QStringLiteral("1:one:- 2:-:2.50 50:a:1.00 52:c:- 53:d:3.00"));
    const QStringList texts = logTexts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Line 3 of the file is longer than 64 KB: it is not imported.")))
        << texts.join('\n').left(2000).toStdString();
    const QStringList warnings = texts.filter(QStringLiteral("is not a valid number"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_LT(warnings.first().size(), 400);
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("...' (61441 characters) is not a valid number")))
        << warnings.first().toStdString();
    // Holds for the whole log: no message may grow with the size of the input.
    for (const QString& text : texts)
        EXPECT_LT(text.size(), 1000);
}

TEST(CsvTextFileTest, ABoundedLineTellsACutAndALineOfExactly64KbIsWhole)
{
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("bounded.csv"));
    const QByteArray exact(CsvTextFile::kLineBytes, 'e');
    // The first line is exactly at the limit, and its line end does not count towards it. The
    // second is two bytes over. The third shows that the rest of a cut line is skipped, since
    // otherwise "ff" would be read as a line of its own.
    writeFile(fileName, exact + "\r\n" + exact + "ff\n" + "last");
    CsvTextFile file(fileName);
    QString line;
    // Starts as true so that the first read has to set it to false itself.
    bool tooLong = true;
    ASSERT_TRUE(file.readBoundedLine(line, tooLong));
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(line.size(), CsvTextFile::kLineBytes);
    ASSERT_TRUE(file.readBoundedLine(line, tooLong));
    EXPECT_TRUE(tooLong);
    ASSERT_TRUE(file.readBoundedLine(line, tooLong));
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(line, QStringLiteral("last"));
    EXPECT_FALSE(file.readBoundedLine(line, tooLong));
}

// R2 repeats R's column types in the same order, and the rows go out to a raw file and back in.
// The three rows cover a full record, one that is NULL throughout, and one with empty strings, a
// small negative number and a zero, so that an empty text and a NULL must stay distinct.
TEST_F(ImportFixture, TheRawRoundTripGivesBackEqualRows)
{
    data.database.execute(
        {QStringLiteral("create table R (I integer, V varchar(12), C char(4), M blob sub_type text, "
                        "X blob sub_type binary, TS timestamp, N numeric(15,2), F boolean, D date, S smallint)"),
         QStringLiteral("create table R2 (I integer, V varchar(12), C char(4), M blob sub_type text, "
                        "X blob sub_type binary, TS timestamp, N numeric(15,2), F boolean, D date, S smallint)"),
         QStringLiteral("insert into R values (1, 'abc', 'xy', 'long text', x'00FF10', "
                        "timestamp '2024-05-06 07:08:09.123', 12345.67, true, date '2024-01-02', -3)"),
         QStringLiteral("insert into R values (null, null, null, null, null, null, null, null, null, null)"),
         QStringLiteral("insert into R values (3, '', '', 'x', null, null, -0.01, false, null, 0)")});
    ExportOptions exporting;
    exporting.type = ExportOptions::Type::Raw;
    exporting.statement = QStringLiteral("select * from R");
    exporting.fileName = data.file(QStringLiteral("r.raw"));
    ExportRunner runner(*attachment, exporting, nullptr);
    EXPECT_EQ(runner.run(), 3);
    const ImportTable target = ImportTable::describe(*attachment, QStringLiteral("R2"), QString());
    RawImporter importer(*attachment, target, exporting.fileName, log, nullptr);
    const RawImporter::Counts counts = importer.ImportRaw();
    EXPECT_EQ(counts.processed, 3);
    EXPECT_EQ(counts.imported, 3);
    // "is not distinct from" treats two NULLs as equal, where = would make the NULL row match
    // nothing. The query runs in both directions: the first finds rows lost or altered on the way,
    // the second finds rows in R2 that R never had.
    const QString compare = QStringLiteral(
        "select count(*) from %1 a where not exists (select 1 from %2 b where a.I is not distinct from b.I and "
        "a.V is not distinct from b.V and a.C is not distinct from b.C and a.M is not distinct from b.M and "
        "a.X is not distinct from b.X and a.TS is not distinct from b.TS and a.N is not distinct from b.N and "
        "a.F is not distinct from b.F and a.D is not distinct from b.D and a.S is not distinct from b.S)");
    EXPECT_EQ(data.database.scalar(compare.arg("R", "R2")).toInt(), 0);
    EXPECT_EQ(data.database.scalar(compare.arg("R2", "R")).toInt(), 0);
}

TEST_F(ImportFixture, ARawFileCutOrCorruptedInsideARecordReportsThatRecordAndKeepsTheCompleteOnes)
{
    data.database.execute({QStringLiteral("create table RB (I integer, X blob sub_type binary)"),
                           QStringLiteral("create table RB2 (I integer, X blob sub_type binary)"),
                           QStringLiteral("insert into RB values (1, x'0102')"),
                           QStringLiteral("insert into RB values (2, x'03')")});
    ExportOptions exporting;
    exporting.type = ExportOptions::Type::Raw;
    exporting.statement = QStringLiteral("select * from RB order by I");
    exporting.fileName = data.file(QStringLiteral("rb.raw"));
    ExportRunner runner(*attachment, exporting, nullptr);
    ASSERT_EQ(runner.run(), 2);
    const QByteArray whole = fileBytes(exporting.fileName);
    // Each record: the integer and its indicator (8 bytes), the BLOB's length, bytes and indicator.
    constexpr qsizetype firstRecord = 8 + 4 + 2 + 4;
    // The first record takes 18 bytes and the second 17, so the file has 35. The cuts below depend
    // on these offsets; if the layout changed, this would stop the test before they hit other
    // fields than the ones they are named after.
    ASSERT_EQ(whole.size(), firstRecord + 8 + 4 + 1 + 4);
    QByteArray hugeBlobLength = whole;
    // Offset 26 holds the second record's BLOB length. The new value is far larger than the 5
    // bytes that follow it, so the reader must notice the end of the file.
    hugeBlobLength.replace(firstRecord + 8, 4, QByteArray("\x00\xFF\xFF\x7F", 4));
    struct Case {
        const char* what;
        QByteArray content;
    };
    // The cuts keep 34, 21, 28 and 30 bytes: the last indicator loses one byte, the integer stops
    // after three, the BLOB length after two, and in the fourth the length is complete but its
    // data is missing. Record 0 is whole in each case.
    const Case cases[] = {
        {"last indicator cut", whole.left(whole.size() - 1)}, {"integer cut", whole.left(firstRecord + 3)},
        {"BLOB length cut", whole.left(firstRecord + 10)},    {"BLOB bytes cut", whole.left(firstRecord + 12)},
        {"BLOB length past the end", hugeBlobLength},
    };
    const ImportTable target = ImportTable::describe(*attachment, QStringLiteral("RB2"), QString());
    for (const Case& item : cases) {
        // The table and the log are emptied for each case, because the checks expect exactly one
        // row and one error.
        data.database.execute({QStringLiteral("delete from RB2")});
        log.Clear();
        writeFile(exporting.fileName, item.content);
        RawImporter importer(*attachment, target, exporting.fileName, log, nullptr);
        const RawImporter::Counts counts = importer.ImportRaw();
        EXPECT_EQ(counts.imported, 1) << item.what;
        EXPECT_EQ(data.database.scalar(QStringLiteral("select list(I) from RB2")).toString(), QStringLiteral("1"))
            << item.what;
        const QStringList errors = logTexts().filter(QStringLiteral("Error at record 1: "));
        EXPECT_EQ(errors.size(), 1) << item.what << "\n" << logTexts().join(u'\n').toStdString();
    }
}

} // namespace

} // namespace wyn::test
