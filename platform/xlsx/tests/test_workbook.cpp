/*
 * Writes real workbooks into a temporary folder, then reads entries of the zip back and looks for
 * fragments of their XML. The writing stands in an inner block with its own close, so the file is
 * complete before zipEntry opens it. Indexes passed to Sheet count from 0, while the XML counts
 * from 1 or uses cell names, hence the shift between the calls and the expected fragments. Other
 * checks cover sheet names, text cutting and the errors raised.
 */
#include "platform/xlsx/sheet.h"
#include "platform/xlsx/tests/zip_entry.h"
#include "platform/xlsx/workbook.h"
#include "platform/xlsx/xlsx_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using xlsx::testing::zipEntry;

namespace {

// A new fixture is made for each test, and QTemporaryDir deletes its folder on destruction, so
// files of one test never meet those of another.
class WorkbookTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QTemporaryDir m_folder;
};

TEST_F(WorkbookTest, WritesTypedCellsAMergedTitleAWidthAndABoldFormat)
{
    const QString file = path(QStringLiteral("ventes.xlsx"));
    {
        xlsx::Workbook workbook(file);
        xlsx::Sheet& sheet = workbook.addSheet(QStringLiteral("Ventes"));
        xlsx::CellFormat title;
        title.bold = true;
        title.horizontal = xlsx::HorizontalAlignment::Centre;
        sheet.mergeRange(0, 0, 0, 2, QStringLiteral("Chiffre d'affaires"), title);
        xlsx::CellFormat amount;
        amount.numberFormat = QStringLiteral("# ##0.00");
        sheet.writeText(1, 0, QStringLiteral("=SOMME(B1:B9)"));
        sheet.writeNumber(1, 1, 1234.5, amount);
        sheet.writeDate(1, 2, QDate(2024, 3, 15));
        sheet.setColumnWidth(1, 18);
        workbook.close();
    }
    const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    // zipEntry returns an empty array when the archive or the entry cannot be read, so the test
    // stops here rather than failing on each fragment.
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A1:C1\"/>")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<v>1234.5</v>"));
    // 1 January 2024 is day 45292; 31 days of January, 29 of February and 14 more lead to 15
    // March, 45366.
    EXPECT_TRUE(sheet.contains("<v>45366</v>")) << "the date as a day number";
    // Column 1 is the second, so min and max are 2. The library adds 5 pixels of padding to 18
    // characters of 7 pixels: 131 / 7 is about 18.71, and only the start is compared.
    EXPECT_TRUE(sheet.contains("<col min=\"2\" max=\"2\" width=\"18.7"));
    EXPECT_FALSE(sheet.contains("<f>")) << "a text that looks like a formula stays a text";
    const QByteArray strings = zipEntry(file, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains("=SOMME(B1:B9)"));
    EXPECT_TRUE(strings.contains("Chiffre d&apos;affaires") || strings.contains("Chiffre d'affaires"));
    const QByteArray styles = zipEntry(file, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("formatCode=\"# ##0.00\""));
    EXPECT_TRUE(styles.contains("formatCode=\"dd/mm/yyyy\""));
    EXPECT_TRUE(zipEntry(file, "xl/workbook.xml").contains("name=\"Ventes\""));
}

TEST_F(WorkbookTest, CutsATextLongerThanACellHolds)
{
    const QString file = path(QStringLiteral("long.xlsx"));
    const QString longText = QString(40000, QLatin1Char('x'));
    // A character outside the basic plane across the limit is left out whole.
    const QString straddling =
        QString(xlsx::Sheet::maximumTextLength - 1, QLatin1Char('y')) + QStringLiteral("\U0001F600z");
    {
        xlsx::Workbook workbook(file);
        xlsx::Sheet& sheet = workbook.addSheet(QStringLiteral("Textes"));
        sheet.writeText(0, 0, longText);
        sheet.writeText(1, 0, straddling);
        workbook.close();
    }
    const QByteArray strings = zipEntry(file, "xl/sharedStrings.xml");
    EXPECT_TRUE(strings.contains(QByteArray(xlsx::Sheet::maximumTextLength, 'x')));
    EXPECT_FALSE(strings.contains(QByteArray(xlsx::Sheet::maximumTextLength + 1, 'x')));
    // The 32766 y are followed by a character of two units, at indexes 32766 and 32767; the limit
    // would split it, so only the y remain.
    EXPECT_EQ(xlsx::Sheet::cellText(straddling).size(), xlsx::Sheet::maximumTextLength - 1);
}

TEST_F(WorkbookTest, SheetNamesAreCleanedCutAndMadeUnique)
{
    struct Case {
        QString given;
        QString expected;
    };
    // Covers in turn a forbidden character, several of them, a name of 40 cut to 31, and an empty
    // name given the default.
    const Case cases[] = {
        {QStringLiteral("Ventes 2024/2025"), QStringLiteral("Ventes 2024_2025")},
        {QStringLiteral("[Stock]*?"), QStringLiteral("_Stock___")},
        {QString(40, QLatin1Char('a')), QString(31, QLatin1Char('a'))},
        {QString(), QStringLiteral("Feuille")},
    };
    for (const Case& test : cases)
        EXPECT_EQ(xlsx::Workbook::sheetName(test.given), test.expected) << test.given.toStdString();
    const QString file = path(QStringLiteral("names.xlsx"));
    {
        xlsx::Workbook workbook(file);
        workbook.addSheet(QStringLiteral("Etat"));
        workbook.addSheet(QStringLiteral("Etat"));
        workbook.close();
    }
    EXPECT_TRUE(zipEntry(file, "xl/workbook.xml").contains("name=\"Etat (2)\""));
}

TEST_F(WorkbookTest, AFileThatCannotBeWrittenRaisesAndAnUnclosedWorkbookLeavesNoFile)
{
    const QString unwritable = path(QStringLiteral("absent/folder/out.xlsx"));
    // The whole life of the workbook stands inside the macro, so the raise may come from the
    // constructor or from close.
    EXPECT_THROW(
        {
            xlsx::Workbook workbook(unwritable);
            workbook.addSheet(QStringLiteral("A")).writeNumber(0, 0, 1);
            workbook.close();
        },
        xlsx::XlsxError);
    EXPECT_FALSE(QFile::exists(unwritable));
    const QString abandoned = path(QStringLiteral("abandoned.xlsx"));
    {
        xlsx::Workbook workbook(abandoned);
        workbook.addSheet(QStringLiteral("A")).writeNumber(0, 0, 1);
    }
    EXPECT_FALSE(QFile::exists(abandoned));
}

TEST_F(WorkbookTest, ACellOutsideTheSheetRaises)
{
    xlsx::Workbook workbook(path(QStringLiteral("bounds.xlsx")));
    xlsx::Sheet& sheet = workbook.addSheet(QStringLiteral("A"));
    // The last row is 1048575 and the last column 16383, so both calls aim just one past the edge.
    EXPECT_THROW(sheet.writeNumber(xlsx::Sheet::maximumRows, 0, 1), xlsx::XlsxError);
    EXPECT_THROW(sheet.writeText(0, xlsx::Sheet::maximumColumns, QStringLiteral("x")), xlsx::XlsxError);
}

} // namespace

namespace {

TEST_F(WorkbookTest, WritesOutlineLevelsAndTheFilterRowByRowInConstantMemory)
{
    const QString file = path(QStringLiteral("groupes.xlsx"));
    {
        xlsx::Workbook workbook(file, xlsx::Workbook::Memory::Constant);
        xlsx::Sheet& sheet = workbook.addSheet(QStringLiteral("Groupes"));
        sheet.writeText(0, 0, QStringLiteral("Nom"));
        sheet.writeText(0, 1, QStringLiteral("Ville"));
        sheet.setRowOutlineLevel(1, 0);
        sheet.writeText(1, 0, QStringLiteral("Ville : Caen"));
        sheet.setRowOutlineLevel(2, 1);
        sheet.writeText(2, 0, QStringLiteral("Martin"));
        sheet.writeText(2, 1, QStringLiteral("Caen"));
        sheet.setAutoFilter(0, 0, 2, 1);
        sheet.setColumnWidth(0, 12); // after the rows: the widths are kept until the file is written
        // Level 8 is refused before the library is called, so row 3 stays untouched and the
        // workbook can still be closed.
        EXPECT_THROW(sheet.setRowOutlineLevel(3, 8), xlsx::XlsxError);
        workbook.close();
    }
    const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("<autoFilter ref=\"A1:B3\"/>")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<row r=\"3\" outlineLevel=\"1\">")) << sheet.constData();
    // A level of 0 leaves no outline attribute on the row.
    EXPECT_TRUE(sheet.contains("<row r=\"2\">")) << sheet.constData();
    EXPECT_TRUE(sheet.contains("<col min=\"1\" max=\"1\" width=\"12.7"));
    EXPECT_TRUE(sheet.contains("Martin")) << "constant memory writes texts in the cells";
}

} // namespace
