/*
 * Exports small tables and literal SELECTs through ExportRunner and checks the row count it
 * returns together with the bytes or parsed content of the file. The fixture supplies a test
 * database, an attachment for the runner and options with a comma-decimal locale, so that a value
 * formatted by the wrong rule shows up. The last test skips the runner and compares two ways of
 * making CSV text from one fetched row.
 */
#include "admintool/transfer/export_runner.h"

#include "admintool/transfer/csv_field_text.h"
#include "admintool/transfer/csv_text_file.h"
#include "admintool/transfer/statement_cursor.h"
#include "admintool/transfer/tests/transfer_fixture.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QXmlStreamReader>

namespace wyn::test {

namespace {

// The attachment is declared after the database it connects to, so it is destroyed first. Each
// test gets a new fixture, which is why tables can be created without being dropped.
struct ExportFixture : ::testing::Test {
    TransferDatabase data;
    std::unique_ptr<db::Database> attachment = data.connect();

    // The file name is resolved by the test database's file(); a test that needs a path elsewhere
    // must overwrite fileName afterwards.
    ExportOptions options(ExportOptions::Type type, const QString& statement, const QString& fileName) const
    {
        ExportOptions chosen;
        chosen.type = type;
        chosen.statement = statement;
        chosen.fileName = data.file(fileName);
        chosen.locale = commaDecimalLocale();
        return chosen;
    }
    qint64 run(const ExportOptions& chosen)
    {
        ExportRunner runner(*attachment, chosen, nullptr);
        return runner.run();
    }
};

TEST_F(ExportFixture, CsvValuesUnderACommaDecimalLocale)
{
    struct Case {
        const char* statement;
        bool quote;
        const char* expected;
    };
    // Numbers keep the decimal point although the locale uses a comma, while dates follow the
    // locale (2024-03-01 becomes 01.03.2024). Quotes go around character values only, not around
    // headers, numbers, dates or booleans, and an inner quote is doubled. The carriage return and
    // line feed between a and b are dropped, outer spaces are trimmed, and NULL becomes an empty
    // field. Both BLOB columns vanish from the header as well as from the row, leaving I;C.
    const Case cases[] = {
        {"select 1.5 as A, 'x;y' as B from rdb$database", true, "A;B\r\n1.5;\"x;y\"\r\n"},
        {"select 1.5 as A, 'x;y' as B from rdb$database", false, "A;B\r\n1.5;x;y\r\n"},
        {"select 'say \"hi\"' as Q from rdb$database", true, "Q\r\n\"say \"\"hi\"\"\"\r\n"},
        {"select 'a' || ascii_char(13) || ascii_char(10) || 'b' as T from rdb$database", true, "T\r\nab\r\n"},
        {"select '  pad  ' as T, cast(null as integer) as N from rdb$database", false, "T;N\r\npad;\r\n"},
        {"select cast(2.25 as double precision) as D, date '2024-03-01' as DT, true as B from rdb$database", true,
         "D;DT;B\r\n2.25;01.03.2024;TRUE\r\n"},
        {"select 1 as I, cast('x' as blob sub_type text) as M, cast('y' as blob sub_type binary) as R, 'z' as C "
         "from rdb$database",
         true, "I;C\r\n1;z\r\n"},
    };
    for (const Case& item : cases) {
        ExportOptions chosen = options(ExportOptions::Type::CSV, QString::fromUtf8(item.statement), "a.csv");
        chosen.csv.quoteStrings = item.quote;
        EXPECT_EQ(run(chosen), 1) << item.statement;
        EXPECT_EQ(fileBytes(chosen.fileName).toStdString(), item.expected) << item.statement;
    }
}

TEST_F(ExportFixture, AValueOutsideWindows1252MakesTheFileUtf8AndTheImportReadsItBack)
{
    // The attachment itself must use UTF8: the first and last letters of the test value do not
    // exist in a Windows-1252 connection character set and could not be carried by one.
    const QStringList utf8 = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
    auto unicode = data.connect(utf8);
    data.database.execute({QStringLiteral("create table U (S varchar(20) character set utf8)")});
    {
        // The inner block ends the statement and its transaction before the runner uses the same
        // attachment.
        db::Transaction transaction(unicode.get());
        transaction.start();
        db::Statement insert(unicode.get(), &transaction);
        insert.prepare(QStringLiteral("insert into U values (?)"));
        insert.setParam(0, QStringLiteral("\u0141\u00f3d\u017a"));
        insert.execute();
        transaction.commit();
    }
    const ExportOptions chosen = options(ExportOptions::Type::CSV, QStringLiteral("select S from U"), "u.csv");
    ExportRunner runner(*unicode, chosen, nullptr);
    EXPECT_EQ(runner.run(), 1);
    // The UTF-8 byte order mark is what tells a reader the encoding. The first line read below is
    // the header, so only the second is compared with the value.
    EXPECT_TRUE(fileBytes(chosen.fileName).startsWith("\xEF\xBB\xBF"));
    CsvTextFile file(chosen.fileName);
    QString header;
    QString line;
    ASSERT_TRUE(file.readLine(header));
    ASSERT_TRUE(file.readLine(line));
    EXPECT_EQ(line, QStringLiteral("\u0141\u00f3d\u017a"));
}

// An invalid pivot is reported by a count of 0 and not by an exception. The missing file shows
// that the check comes before the file is created, so an existing file would not be replaced by an
// empty one.
TEST_F(ExportFixture, APivotWithTheSameHorizontalAndVerticalFieldWritesNoFile)
{
    ExportOptions chosen =
        options(ExportOptions::Type::CSV, QStringLiteral("select 1 as A, 2 as B from rdb$database"), "p.csv");
    chosen.pivot = true;
    chosen.horizontalField = QStringLiteral("A");
    chosen.verticalField = QStringLiteral("A");
    chosen.valueField = QStringLiteral("B");
    EXPECT_FALSE(chosen.pivotFieldsValid());
    EXPECT_EQ(run(chosen), 0);
    EXPECT_FALSE(QFile::exists(chosen.fileName));
}

TEST_F(ExportFixture, APivotGivesOneRowPerVerticalValueAndOneColumnPerHorizontalValue)
{
    data.database.execute({QStringLiteral("create table S (Y integer, M varchar(3), V integer)"),
                           QStringLiteral("insert into S values (2023, 'JAN', 1)"),
                           QStringLiteral("insert into S values (2023, 'FEB', 2)"),
                           QStringLiteral("insert into S values (2024, 'JAN', 3)")});
    ExportOptions chosen =
        options(ExportOptions::Type::CSV, QStringLiteral("select Y, M, V from S order by Y, M"), "p.csv");
    chosen.pivot = true;
    chosen.verticalField = QStringLiteral("Y");
    chosen.horizontalField = QStringLiteral("M");
    chosen.valueField = QStringLiteral("V");
    // The count is of pivot rows, not of source rows: three records fall into the years 2023 and
    // 2024. The three line ends checked below are the header and those two rows; 2024 has no FEB
    // value and still gives a single row.
    EXPECT_EQ(run(chosen), 2);
    const QString text = QString::fromLatin1(fileBytes(chosen.fileName));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Y/M;"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 3) << text.toStdString();
}

// The procedure advances generator G once for each row it returns, so G counts how often its body
// really ran. Generators are not rolled back, so the expected value grows from 3 to 6 over the two
// exports. An export that executed the SELECT a second time, for instance to learn its columns,
// would leave G too high. gen_id(G, 0) reads without advancing.
TEST_F(ExportFixture, ASelectableProcedureRunsOncePerRowForRawAndXml)
{
    data.database.execute({QStringLiteral("create generator G"),
                           QStringLiteral("create procedure P returns (N integer) as declare i integer = 0; begin "
                                          "while (i < 3) do begin i = i + 1; N = gen_id(G, 1); suspend; end end")});
    const struct {
        ExportOptions::Type type;
        const char* file;
    } cases[] = {{ExportOptions::Type::Raw, "p.raw"}, {ExportOptions::Type::XML, "p.xml"}};
    qint64 expected = 0;
    for (const auto& item : cases) {
        EXPECT_EQ(run(options(item.type, QStringLiteral("select N from P"), QString::fromLatin1(item.file))), 3);
        expected += 3;
        EXPECT_EQ(data.database.scalar(QStringLiteral("select gen_id(G, 0) from rdb$database")).toLongLong(), expected);
    }
}

// /dev/full opens normally and refuses the writes with "no space left". With so little data the
// error may surface only when buffers are flushed, so this covers the end of the export as well as
// its loop.
TEST_F(ExportFixture, AFileThatCannotBeWrittenToTheEndFailsTheExport)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that is always full";
    for (const ExportOptions::Type type :
         {ExportOptions::Type::CSV, ExportOptions::Type::Raw, ExportOptions::Type::XML}) {
        ExportOptions chosen = options(type, QStringLiteral("select 1 as N from rdb$database"), QString());
        chosen.fileName = QStringLiteral("/dev/full");
        EXPECT_ANY_THROW(run(chosen)) << int(type);
    }
}

// The fourth column's name contains a space, which an XML attribute name cannot hold: FIELD keeps
// the real name in attrname, while the row stores the value under F4. The price is written with
// both decimals of its scale and a point, whatever the locale.
TEST_F(ExportFixture, TheXmlFileParsesAndHoldsNamesTypesAndValues)
{
    data.database.execute({QStringLiteral("create table X (ID integer, PRICE numeric(15,2), NAME varchar(10), "
                                          "\"Odd name\" char(2), FLAG boolean)"),
                           QStringLiteral("insert into X values (1, 12.5, 'a<b', 'zz', true)"),
                           QStringLiteral("insert into X values (2, null, null, null, false)")});
    const ExportOptions chosen =
        options(ExportOptions::Type::XML, QStringLiteral("select * from X order by ID"), "x.xml");
    EXPECT_EQ(run(chosen), 2);
    QXmlStreamReader xml(fileBytes(chosen.fileName));
    QStringList fields;
    QList<QXmlStreamAttributes> rows;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"FIELD")
            fields << xml.attributes().value(QStringLiteral("attrname")).toString() + u':'
                    + xml.attributes().value(QStringLiteral("fieldtype")).toString();
        if (xml.name() == u"ROW")
            rows << xml.attributes();
    }
    // atEnd() is also true after a parse error, so without this check a broken file would look
    // like one with fewer rows.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(fields, (QStringList{"ID:i4", "PRICE:fixed", "NAME:string", "Odd name:string", "FLAG:boolean"}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("PRICE")), u"12.50");
    EXPECT_EQ(rows[0].value(QStringLiteral("NAME")), u"a<b");
    EXPECT_EQ(rows[0].value(QStringLiteral("F4")), u"zz");
    EXPECT_EQ(rows[0].value(QStringLiteral("FLAG")), u"TRUE");
    EXPECT_EQ(rows[1].size(), 2); // ID and FLAG: the NULLs are left out
}

} // namespace

} // namespace wyn::test

namespace wyn::test {

namespace {

// Compares the text that StatementCursor makes from the statement with the text CsvFieldText makes
// from the QVariant; the two must agree on content and on the quoted flag. The values are edge
// cases: -9007199254740993 is beyond what a double holds exactly, -0.05 has its sign before a zero
// whole part, one timestamp is at midnight, and the char(12) text holds quotes, a separator and
// padding.
TEST_F(ExportFixture, TheRowBufferTextsAreTheTextsOfTheValues)
{
    const QString select = QStringLiteral(
        "select cast(-7 as smallint), 123456789, cast(-9007199254740993 as bigint), cast(-0.05 as numeric(15,2)), "
        "cast(12.3456 as numeric(9,4)), date '1999-12-31', timestamp '2024-02-29 23:59:58.9', "
        "timestamp '2024-03-01 00:00:00', false, cast(' a \"b\"; ' as char(12)), cast('x' as varchar(5)), "
        "cast(null as integer), cast(1.5 as double precision), time '10:11:12' from rdb$database");
    db::Transaction transaction(attachment.get());
    transaction.start();
    db::Statement statement(attachment.get(), &transaction);
    statement.prepare(select);
    statement.execute();
    ASSERT_TRUE(statement.fetch());
    for (bool quote : {false, true}) {
        for (bool trim : {false, true}) {
            CsvOptions csv;
            csv.quoteStrings = quote;
            csv.trimStrings = trim;
            // A new cursor for each of the four combinations, because a cursor keeps the options
            // of its first CSV value. The row is fetched once, outside the loops, and read
            // repeatedly.
            StatementCursor cursor(statement);
            const QList<ExportColumn> columns = cursor.columns();
            for (int index = 0; index < columns.size(); ++index) {
                text::CsvFileWriter::Value fast;
                cursor.fillCsvValue(index, columns.at(index), csv, commaDecimalLocale(), fast);
                const text::CsvFileWriter::Value slow = CsvFieldText::FieldToCSV(
                    statement.value(index), columns.at(index).isCharacter, csv, commaDecimalLocale());
                EXPECT_EQ(fast.text, slow.text) << index;
                EXPECT_EQ(fast.quoted, slow.quoted) << index;
            }
        }
    }
    statement.close();
    transaction.commit();
}

} // namespace

} // namespace wyn::test
