/*
 * Writes a small table to an .xlsx file and checks the XML parts inside it. One test takes the
 * table from spreadsheetTable(), lets the exporter write it into a temporary folder, then unzips
 * the sheet, the shared strings and the workbook. Text cells hold only an index, so cellsOf() and
 * sharedStrings() must be read together to get a text back. Numbers and dates are read straight
 * from the cell.
 */
#include "core/framework/UListExportTable.h"
#include "core/framework/UListExportXlsx.h"

#include "platform/xlsx/tests/zip_entry.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TListExportTable spreadsheetTable()
{
    TListExportTable table;
    table.caption = QStringLiteral("Individus");
    table.columns = {{QStringLiteral("Nom"), Qt::AlignLeft, db::FieldType::String, 0},
                     {QStringLiteral("Montant"), Qt::AlignRight, db::FieldType::Decimal, 2},
                     {QStringLiteral("Créé le"), Qt::AlignLeft, db::FieldType::Date, 0},
                     {QStringLiteral("Actif"), Qt::AlignLeft, db::FieldType::Boolean, 0}};
    // Each cell pairs the text shown on screen with a typed value. The test expects the value in
    // the file where there is one (1234.5, not "1234,50"), and the text where the value is empty.
    table.rows = {{{QStringLiteral("Hélène d'Arc"), {}},
                   {QStringLiteral("1234,50"), 1234.5},
                   {QStringLiteral("05/03/2011"), QDate(2011, 3, 5)},
                   {QStringLiteral("Vrai"), {}}},
                  // A text that reads as a formula stays a text.
                  {{QStringLiteral("=1+2"), {}}, {QString(), {}}, {QString(), {}}, {QStringLiteral("Faux"), {}}}};
    return table;
}

// The cells of the sheet, "A2" -> its XML, as a spreadsheet program reads them.
QMap<QString, QString> cellsOf(const QString& sheet)
{
    QMap<QString, QString> cells;
    // The lazy attribute group matters for an empty cell such as <c r="B3" s="1"/>. A greedy one
    // would take the slash, match the bare ">" and run on to the end tag of the next cell, losing
    // that cell.
    static const QRegularExpression cell(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*?)(/>|>(.*?)</c>)"));
    for (const QRegularExpressionMatch& match : cell.globalMatch(sheet))
        cells.insert(match.captured(1), match.captured(2) + u'|' + match.captured(4));
    return cells;
}

QStringList sharedStrings(const QString& xml)
{
    QStringList strings;
    // The position in this list is the index the cells refer to, so a skipped entry would shift
    // the texts after it. Entities are not decoded: the texts compare as they stand in the XML.
    static const QRegularExpression text(QStringLiteral("<t[^>]*>(.*?)</t>"));
    for (const QRegularExpressionMatch& match : text.globalMatch(xml))
        strings.append(match.captured(1));
    return strings;
}

} // namespace

TEST(ListExportXlsx, WritesNumbersDatesAndTextsWithTheirTypes)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("export.xlsx"));
    TListExportXlsx::write(spreadsheetTable(), path, nullptr);

    const QString sheet = QString::fromUtf8(xlsx::testing::zipEntry(path, "xl/worksheets/sheet1.xml"));
    const QStringList strings = sharedStrings(QString::fromUtf8(xlsx::testing::zipEntry(path, "xl/sharedStrings.xml")));
    const QString workbook = QString::fromUtf8(xlsx::testing::zipEntry(path, "xl/workbook.xml"));
    // An empty sheet would let the check for "<f>" below pass without proving anything, so the
    // test stops here.
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Individus\"")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<f>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<oddFooter>&amp;P</oddFooter>")));

    const QMap<QString, QString> cells = cellsOf(sheet);
    const auto textAt = [&](const QString& reference) {
        const QString cell = cells.value(reference);
        if (!cell.contains(QStringLiteral("t=\"s\"")))
            return QStringLiteral("(not a text)");
        // Cuts out what stands between <v> and </v>: "|<v>1234.5</v>" gives "1234.5". Here the
        // content is a zero-based index into the shared strings.
        const int index = cell.section(QStringLiteral("<v>"), 1).section(QStringLiteral("</v>"), 0, 0).toInt();
        return strings.value(index);
    };
    const auto valueAt = [&](const QString& reference) {
        return cells.value(reference).section(QStringLiteral("<v>"), 1).section(QStringLiteral("</v>"), 0, 0);
    };
    EXPECT_EQ(textAt(QStringLiteral("A1")), QStringLiteral("Nom"));
    EXPECT_EQ(textAt(QStringLiteral("C1")), QStringLiteral("Créé le"));
    EXPECT_EQ(textAt(QStringLiteral("A2")), QStringLiteral("Hélène d'Arc"));
    EXPECT_EQ(valueAt(QStringLiteral("B2")), QStringLiteral("1234.5"));
    // A cell without a type attribute is a number, which is what keeps B2 usable in sums.
    EXPECT_FALSE(cells.value(QStringLiteral("B2")).contains(QStringLiteral("t=\"")));
    // 5 March 2011 as the spreadsheet's day number.
    EXPECT_EQ(valueAt(QStringLiteral("C2")), QStringLiteral("40607"));
    EXPECT_EQ(textAt(QStringLiteral("D2")), QStringLiteral("Vrai"));
    EXPECT_EQ(textAt(QStringLiteral("A3")), QStringLiteral("=1+2"));
    EXPECT_EQ(textAt(QStringLiteral("D3")), QStringLiteral("Faux"));
    EXPECT_TRUE(valueAt(QStringLiteral("B3")).isEmpty());

    static const QRegularExpression width(QStringLiteral("<col min=\"([0-9]+)\" max=\"[0-9]+\" width=\"([0-9.]+)\""));
    int columns = 0;
    for (const QRegularExpressionMatch& match : width.globalMatch(sheet)) {
        ++columns;
        // The spreadsheet stores 20 characters with its padding.
        EXPECT_NEAR(match.captured(2).toDouble(), TListExportXlsx::columnWidth, 1.0) << match.captured(1).toInt();
    }
    EXPECT_EQ(columns, 4);
}
