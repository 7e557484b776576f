/*
 * Checks the parser that turns the text of a database statistics report into rows of table, data
 * pages and records. Most tests feed it line by line, either from a stored report or from a few
 * lines written in place, and compare the resulting rows; one streams a live report from the
 * fixture's database straight into it. The parser keeps state between lines: nothing counts before
 * the line announcing the analysis, a header line opens a table, and the figures that follow
 * belong to that table. The stored report has to come from the same fixture tables, because their
 * page and record counts are written into the tests.
 */
#include "admintool/server/database_properties_text.h"
#include "admintool/server/statistics_size_parser.h"
#include "admintool/server/tests/server_fixture.h"
#include "platform/db/services.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

using namespace wyn;
using Row = StatisticsSizeParser::Row;

namespace {

const QString kGolden = QStringLiteral(ADMINTOOL_SERVER_TEST_DATA "/statistics-fb3.txt");
// Shared by the writer of the stored report and the live test, so both reports have the same kind
// of content.
constexpr int kOptions = db::Services::DataPages | db::Services::SystemRelations | db::Services::RecordVersions;

// A file that cannot be opened marks the test as failed but does not stop it; the caller then gets
// a single empty line.
QStringList goldenLines()
{
    QFile file(kGolden);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << kGolden.toStdString();
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

QList<Row> parse(const QStringList& lines)
{
    StatisticsSizeParser parser;
    for (const QString& line : lines)
        parser.addLine(line);
    return parser.rows();
}

// Returns a pointer into the list it is given, or nullptr when no row has that name. When the list
// is a temporary, the pointer may be used only within the same statement.
const Row* rowOf(const QList<Row>& rows, const QString& table)
{
    for (const Row& row : rows)
        if (row.table == table)
            return &row;
    return nullptr;
}

} // namespace

// Writes the golden file from the live report of the fixture; run once, by hand, with
// --gtest_also_run_disabled_tests.
TEST(StatisticsSizeParser, DISABLED_WriteGoldenReport)
{
    test::ServerFixture fixture;
    QStringList lines;
    fixture.context().useService(
        *fixture.context().config, fixture.dataModule().ActiveConnection, [&](db::Services& service) {
            service.streamDatabaseStatistics(fixture.path(), kOptions, [&](const QString& line) { lines << line; });
        });
    QFile file(kGolden);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Joined with the same character that goldenLines splits on, so reading gives back the lines
    // that were streamed.
    file.write(lines.join(u'\n').toUtf8());
}

TEST(StatisticsSizeParser, TheGoldenReportGivesTheThreeTablesWithPagesAndRecords)
{
    const QList<Row> rows = parse(goldenLines());
    struct Case {
        QString table;
        qint64 records;
        qint64 dataPages;
    };
    const Case cases[] = {{"SMALL_T", 3, 1}, {"MEDIUM_T", 500, 4}, {"WIDE_T", 200, 5}};
    for (const Case& item : cases) {
        const Row* row = rowOf(rows, item.table);
        // Stops the test before a missing table leads to a null pointer being read.
        ASSERT_NE(row, nullptr) << item.table.toStdString();
        EXPECT_EQ(row->records, item.records) << item.table.toStdString();
        EXPECT_EQ(row->dataPages, item.dataPages) << item.table.toStdString();
    }
    // System relations are part of the report, and every row names a table.
    EXPECT_NE(rowOf(rows, "RDB$RELATIONS"), nullptr);
    for (const Row& row : rows)
        EXPECT_FALSE(row.table.isEmpty());
}

TEST(StatisticsSizeParser, TheTimingLinesGiveNoRow)
{
    const QStringList lines = goldenLines();
    // Makes sure that the stored report does contain both timing lines; without them the loop
    // below would pass without testing anything.
    ASSERT_TRUE(lines.filter("Gstat execution time").size() == 1);
    ASSERT_TRUE(lines.filter("Gstat completion time").size() == 1);
    for (const Row& row : parse(lines))
        EXPECT_FALSE(row.table.startsWith("Gstat")) << row.table.toStdString();
    // Even after a table, a timing line takes no table's place.
    StatisticsSizeParser parser;
    for (const QString& line :
         {QString("Analyzing database pages ..."), QString("T1 (128)"),
          QString("Gstat completion time Sun Dec 27 07:00:00 2026"), QString("    Data pages: 4, average fill: 10%")})
        parser.addLine(line);
    // The timing line stands between the header and its figures, and the 4 pages must still go to
    // T1. Records stay 0 because no line gave them.
    EXPECT_EQ(parser.rows(), (QList<Row>{{"T1", 4, 0}}));
}

TEST(StatisticsSizeParser, NothingCountsBeforeTheAnalysis)
{
    QStringList lines = goldenLines();
    // Without the announcing line the whole report is ignored, although all its table lines are
    // still there.
    lines.removeIf([](const QString& line) { return line.contains("Analyzing database pages"); });
    EXPECT_TRUE(parse(lines).isEmpty());

    db::DatabaseInfo info;
    info.pages = 100;
    info.pageSize = 8192;
    // With no rows, all the space counts as other stuff: 100 pages of 8192 bytes are 819200, the
    // size of the database.
    const auto space = DatabasePropertiesText::space(info, {}, LocaleFormat::invariant());
    EXPECT_TRUE(space.rows.isEmpty());
    EXPECT_EQ(space.tableData, "0");
    EXPECT_EQ(space.otherStuff, "819200");
    EXPECT_EQ(space.database, "819200");
}

TEST(StatisticsSizeParser, NumbersAreReadToTheCommaOrTheLineEnd)
{
    struct Case {
        QString line;
        QString marker;
        qint64 number;
    };
    const Case cases[] = {
        {"    Average record length: 7.00, total records: 2", "total records: ", 2},
        {"    Average record length: 7.00, total records: 1234567, x", "total records: ", 1234567},
        {"    Data pages: 12, average fill: 80%", "Data pages: ", 12},
        {"    Pointer pages: 1, data page slots: 1", "Data pages: ", -1},
        {"    Data pages: , average fill: 80%", "Data pages: ", -1},
    };
    // The result is -1 both when the marker does not occur and when no digits follow it, so a
    // missing number cannot be taken for a count of 0.
    for (const Case& item : cases)
        EXPECT_EQ(StatisticsSizeParser::numberAfter(item.line, item.marker), item.number) << item.line.toStdString();
}

// A quoted table name keeps its blanks and brackets: the name is all before
// the relation id.
TEST(StatisticsSizeParser, ATableNameWithBlanksAndBracketsIsWhole)
{
    struct Case {
        QString header;
        QString table;
    };
    // Only the last bracket is the relation id: A (B) (132) gives A (B). A header without any id
    // is taken whole.
    const Case cases[] = {
        {"lower case (131)", "lower case"},
        {"A (B) (132)", "A (B)"},
        {"T1 (128)", "T1"},
        {"NO_ID", "NO_ID"},
    };
    for (const Case& c : cases) {
        StatisticsSizeParser parser;
        for (const QString& line :
             {QString("Analyzing database pages ..."), c.header, QString("    Data pages: 2, average fill: 10%")})
            parser.addLine(line);
        // Exactly one row is required before first is called, which must not be used on an empty
        // list. It also shows that the header was not split into two tables.
        ASSERT_EQ(parser.rows().size(), 1) << c.header.toStdString();
        EXPECT_EQ(parser.rows().first().table, c.table);
    }
}

TEST(StatisticsSizeParser, ALiveReportGivesTheFixturesTables)
{
    test::ServerFixture fixture;
    // The quoted name puts a blank into a real report, which checks the header format of the
    // server itself and not only the lines written by hand above.
    fixture.execute({"create table \"lower case\" (X integer)", "insert into \"lower case\" values (1)"});
    StatisticsSizeParser parser;
    fixture.context().useService(*fixture.context().config, fixture.dataModule().ActiveConnection,
                                 [&](db::Services& service) {
                                     // Each line goes to the parser as it arrives, without the
                                     // whole report being collected first.
                                     service.streamDatabaseStatistics(
                                         fixture.path(), kOptions, [&](const QString& line) { parser.addLine(line); });
                                 });
    EXPECT_EQ(rowOf(parser.rows(), "SMALL_T")->records, 3);
    EXPECT_EQ(rowOf(parser.rows(), "MEDIUM_T")->records, 500);
    EXPECT_EQ(rowOf(parser.rows(), "WIDE_T")->records, 200);
    ASSERT_NE(rowOf(parser.rows(), "lower case"), nullptr);
    EXPECT_EQ(rowOf(parser.rows(), "lower case")->records, 1);
}
