/*
 * Checks the two halves of a list export: reading a data set into a neutral table of titles, texts
 * and typed values, and writing that table as a document in each text format. One small set of
 * rows, built by exportedRows, feeds most of the checks. The documents are compared byte for byte
 * with expected strings, so the export time is fixed before they are written. The remaining tests
 * cover date and time texts and the conversion of decimal amounts.
 */
#include "core/framework/UListExportTable.h"
#include "core/framework/UListExportWriters.h"

#include "platform/db/decimal.h"
#include "platform/db/memtable.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Accents, a quote, a date, a NUMERIC(15,2), a Boolean, a NULL, and a hidden column.
std::unique_ptr<db::MemTable> exportedRows()
{
    auto table = std::make_unique<db::MemTable>();
    // Hidden, so it must not appear in an export, yet it still tells which row the cursor is on.
    table->addField("NUM", db::FieldType::Integer)->setVisible(false);
    table->addField("NOM", db::FieldType::String, 40)->setDisplayLabel(QStringLiteral("Nom"));
    db::Field* amount = table->addField("MONTANT", db::FieldType::Decimal);
    // Fifteen digits with two decimals: the scale is why 1234.50 is displayed with its final zero.
    amount->setPrecision(15, 2);
    amount->setDisplayLabel(QStringLiteral("Montant"));
    table->addField("DATE_CRE", db::FieldType::Date)->setDisplayLabel(QStringLiteral("Créé le"));
    table->addField("ACTIF", db::FieldType::Boolean)->setDisplayLabel(QStringLiteral("Actif"));
    table->open();
    // The amount and the date are variants so that an empty QVariant can stand for NULL.
    const auto add = [&](int num, const QString& name, const QVariant& amountValue, const QVariant& date, bool active) {
        table->append();
        table->fieldByName("NUM")->setValue(num);
        table->fieldByName("NOM")->setValue(name);
        table->fieldByName("MONTANT")->setValue(amountValue);
        table->fieldByName("DATE_CRE")->setValue(date);
        table->fieldByName("ACTIF")->setValue(active);
        table->post();
    };
    // Built from text, so the amount is an exact decimal and never passes through a double.
    add(1, QStringLiteral("Hélène d'Arc"), QVariant::fromValue(db::Decimal::fromString(QStringLiteral("1234.50"))),
        QDate(2011, 3, 5), true);
    add(2, QStringLiteral("Dupont; \"Jo\""), QVariant(), QVariant(), false);
    // The appends leave the cursor on the last row; readers of this table start from the first.
    table->first();
    return table;
}

TListExportTable exportedTable()
{
    // These rows are destroyed when the function returns, so the export table has to hold its own
    // titles and values.
    auto rows = exportedRows();
    TListExportTable table = TListExportTable::read(*rows, QStringLiteral("Individus"), nullptr);
    // Replaces the time of the run, which the HTML, text and RTF documents print in their last
    // line.
    table.exportedAt = QDateTime(QDate(2026, 12, 27), QTime(9, 45));
    return table;
}

} // namespace

TEST(ListExportTable, ReadsTheVisibleColumnsAsDisplayed)
{
    auto rows = exportedRows();
    // Moves to the second row first: the read must still begin at the first row and then come back
    // here.
    rows->next();
    const TListExportTable table = TListExportTable::read(*rows, QStringLiteral("Individus"), nullptr);
    EXPECT_EQ(table.titles(), (QStringList{"Nom", "Montant", "Créé le", "Actif"}));
    ASSERT_EQ(table.rows.size(), 2);
    // Four texts, since NUM is hidden, which makes Montant column 1. NULL becomes an empty text,
    // and the decimal sign is a comma.
    EXPECT_EQ(table.texts(0), (QStringList{"Hélène d'Arc", "1234,50", "05/03/2011", "Vrai"}));
    EXPECT_EQ(table.texts(1), (QStringList{"Dupont; \"Jo\"", "", "", "Faux"}));
    // The value beside the text is a plain number: the text keeps "1234,50", while a spreadsheet
    // receives 1234.5.
    EXPECT_EQ(table.rows[0][1].value, QVariant(1234.5));
    EXPECT_EQ(table.rows[0][2].value, QVariant(QDate(2011, 3, 5)));
    // NULL stays null and does not turn into 0, which would show up as a real amount.
    EXPECT_TRUE(table.rows[1][1].value.isNull());
    // The documents follow this alignment: a right-aligned cell in HTML, \qr in RTF and padding on
    // the left in plain text.
    EXPECT_EQ(table.columns[1].alignment, Qt::AlignRight);
    // The grid's row stays where the user left it.
    EXPECT_EQ(rows->recNo(), 2);
    EXPECT_EQ(rows->fieldByName("NUM")->asInteger(), 2);
}

TEST(ListExportTable, DatesTimesAndMomentsTakeTheExportsForms)
{
    db::MemTable table;
    table.addField("H", db::FieldType::Time);
    table.addField("M", db::FieldType::DateTime);
    table.open();
    table.append();
    table.fieldByName("H")->setValue(QTime(8, 5, 30));
    table.fieldByName("M")->setValue(QDateTime(QDate(2010, 2, 1), QTime(17, 3, 9)));
    table.post();
    const TListExportTable read = TListExportTable::read(table, {}, nullptr);
    // Seconds are cut off, not rounded: 08:05:30 gives 08:05 and 17:03:09 gives 17:03.
    EXPECT_EQ(read.texts(0), (QStringList{"08:05", "01/02/2010 17:03"}));
}

// The documents of exportedTable(), as the programs that read them take them.
const char* const goldenHtml =
    "<!DOCTYPE html>\r\n"
    "<html>\r\n"
    "<head><meta charset=\"utf-8\"><title>Individus</title></head>\r\n"
    "<body>\r\n"
    "<h3>Individus</h3>\r\n"
    "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n"
    "<thead><tr><th>Nom</th><th>Montant</th><th>Créé le</th><th>Actif</th></tr></thead>\r\n"
    "<tbody>\r\n"
    "<tr><td>Hélène d'Arc</td><td align=\"right\">1234,50</td><td>05/03/2011</td><td>Vrai</td></tr>\r\n"
    "<tr><td>Dupont; &quot;Jo&quot;</td><td align=\"right\"></td><td></td><td>Faux</td></tr>\r\n"
    "</tbody>\r\n"
    "</table>\r\n"
    "<p>Exporté le 27/12/2026 à 09:45</p>\r\n"
    "</body>\r\n"
    "</html>\r\n";

// A column is as wide as its longest title or text, counted in characters and not in UTF-8 bytes:
// 12, 7, 10 and 5 here. The last column gets no padding, so "Vrai" ends its line. In the second
// row the empty amount and date leave 20 blanks: 7 and 10 for the columns and 3 between them.
const char* const goldenText = "Individus\r\n"
                               "\r\n"
                               "Nom          Montant Créé le    Actif\r\n"
                               "------------ ------- ---------- -----\r\n"
                               "Hélène d'Arc 1234,50 05/03/2011 Vrai\r\n"
                               "Dupont; \"Jo\"                    Faux\r\n"
                               "\r\n"
                               "Exporté le 27/12/2026 à 09:45\r\n";

// A field is quoted when it holds the separator or a quote, with inner quotes doubled; the
// apostrophe in d'Arc needs nothing. Two NULLs in a row leave three separators side by side.
const char* const goldenCsv = "Nom;Montant;Créé le;Actif\r\n"
                              "Hélène d'Arc;1234,50;05/03/2011;Vrai\r\n"
                              "\"Dupont; \"\"Jo\"\"\";;;Faux\r\n";

// The semicolon is harmless with tabs, but the quotes in the name still cause it to be wrapped and
// doubled.
const char* const goldenTab = "Nom\tMontant\tCréé le\tActif\r\n"
                              "Hélène d'Arc\t1234,50\t05/03/2011\tVrai\r\n"
                              "\"Dupont; \"\"Jo\"\"\"\t\t\tFaux\r\n";

const char* const goldenRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n"
    "{\\b Individus}\\par\\par\r\n"
    "\\trowd\\trgaph70\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx2000\\clbrdrt\\brdrs\\clbr"
    "drl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx4000\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\br"
    "drs\\cellx6000\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx8000\r\n"
    "\\pard\\intbl\\ql\\b Nom\\b0\\cell\r\n"
    "\\pard\\intbl\\ql\\b Montant\\b0\\cell\r\n"
    "\\pard\\intbl\\ql\\b Cr\\u233?\\u233? le\\b0\\cell\r\n"
    "\\pard\\intbl\\ql\\b Actif\\b0\\cell\r\n"
    "\\row\r\n"
    "\\trowd\\trgaph70\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx2000\\clbrdrt\\brdrs\\clbr"
    "drl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx4000\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\br"
    "drs\\cellx6000\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx8000\r\n"
    "\\pard\\intbl\\ql H\\u233?l\\u232?ne d'Arc\\cell\r\n"
    "\\pard\\intbl\\qr 1234,50\\cell\r\n"
    "\\pard\\intbl\\ql 05/03/2011\\cell\r\n"
    "\\pard\\intbl\\ql Vrai\\cell\r\n"
    "\\row\r\n"
    "\\trowd\\trgaph70\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx2000\\clbrdrt\\brdrs\\clbr"
    "drl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx4000\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\br"
    "drs\\cellx6000\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx8000\r\n"
    "\\pard\\intbl\\ql Dupont; \"Jo\"\\cell\r\n"
    "\\pard\\intbl\\qr \\cell\r\n"
    "\\pard\\intbl\\ql \\cell\r\n"
    "\\pard\\intbl\\ql Faux\\cell\r\n"
    "\\row\r\n"
    "\\pard\\par Export\\u233? le 27/12/2026 \\u224? 09:45\\par\r\n"
    "}\r\n";

// VECTORS is the number of columns, 4, and TUPLES the number of rows with the titles, 3. A number
// is written as "0,1234.5" and V, a text as "1,0" and the quoted string; dates go as text and NULL
// as an empty text. Accents are single bytes, \xE9 for é, unlike the UTF-8 formats. A hex escape
// swallows all hex digits after it, so a letter from a to f there would need a split literal.
const char* const goldenDif = "TABLE\r\n"
                              "0,1\r\n"
                              "\"Individus\"\r\n"
                              "VECTORS\r\n"
                              "0,4\r\n"
                              "\"\"\r\n"
                              "TUPLES\r\n"
                              "0,3\r\n"
                              "\"\"\r\n"
                              "DATA\r\n"
                              "0,0\r\n"
                              "\"\"\r\n"
                              "-1,0\r\n"
                              "BOT\r\n"
                              "1,0\r\n"
                              "\"Nom\"\r\n"
                              "1,0\r\n"
                              "\"Montant\"\r\n"
                              "1,0\r\n"
                              "\"Cr\xE9\xE9 le\"\r\n"
                              "1,0\r\n"
                              "\"Actif\"\r\n"
                              "-1,0\r\n"
                              "BOT\r\n"
                              "1,0\r\n"
                              "\"H\xE9l\xE8ne d'Arc\"\r\n"
                              "0,1234.5\r\n"
                              "V\r\n"
                              "1,0\r\n"
                              "\"05/03/2011\"\r\n"
                              "1,0\r\n"
                              "\"Vrai\"\r\n"
                              "-1,0\r\n"
                              "BOT\r\n"
                              "1,0\r\n"
                              "\"Dupont; \"\"Jo\"\"\"\r\n"
                              "1,0\r\n"
                              "\"\"\r\n"
                              "1,0\r\n"
                              "\"\"\r\n"
                              "1,0\r\n"
                              "\"Faux\"\r\n"
                              "-1,0\r\n"
                              "EOD\r\n";

// Y and X count from 1 and the titles take row 1. A semicolon inside a text is doubled because it
// separates fields, while quotes are left alone. Empty cells are not written at all: row 3 has X1
// and X4 and nothing for the NULL amount and date.
const char* const goldenSylk = "ID;PTAMRO;N;E\r\n"
                               "C;Y1;X1;K\"Nom\"\r\n"
                               "C;Y1;X2;K\"Montant\"\r\n"
                               "C;Y1;X3;K\"Cr\xE9\xE9 le\"\r\n"
                               "C;Y1;X4;K\"Actif\"\r\n"
                               "C;Y2;X1;K\"H\xE9l\xE8ne d'Arc\"\r\n"
                               "C;Y2;X2;K1234.5\r\n"
                               "C;Y2;X3;K\"05/03/2011\"\r\n"
                               "C;Y2;X4;K\"Vrai\"\r\n"
                               "C;Y3;X1;K\"Dupont;; \"Jo\"\"\r\n"
                               "C;Y3;X4;K\"Faux\"\r\n"
                               "E\r\n";

// Tabs as in the tab-separated file, but without any quoting: the name is pasted as it is
// displayed.
const char* const goldenClipboard = "Nom\tMontant\tCréé le\tActif\r\n"
                                    "Hélène d'Arc\t1234,50\t05/03/2011\tVrai\r\n"
                                    "Dupont; \"Jo\"\t\t\tFaux\r\n";

// Pairs a format with its document. The expected text is read up to its first zero byte, so it
// cannot contain one.
struct GoldenCase {
    TListExportFormat format;
    const char* expected;
};

class ListExportWriters : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ListExportWriters, WriteTheGoldenDocument)
{
    // The table is built anew for each format, so no writer sees what another one did to it.
    const QByteArray written = TListExportWriters::document(GetParam().format, exportedTable());
    EXPECT_EQ(written, QByteArray(GetParam().expected)) << written.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ListExportWriters,
    ::testing::Values(GoldenCase{TListExportFormat::Html, goldenHtml}, GoldenCase{TListExportFormat::Text, goldenText},
                      GoldenCase{TListExportFormat::Csv, goldenCsv}, GoldenCase{TListExportFormat::Tab, goldenTab},
                      GoldenCase{TListExportFormat::Rtf, goldenRtf},
                      // Word takes the RTF document under its own extension.
                      GoldenCase{TListExportFormat::Word, goldenRtf}, GoldenCase{TListExportFormat::Dif, goldenDif},
                      GoldenCase{TListExportFormat::Sylk, goldenSylk},
                      GoldenCase{TListExportFormat::Clipboard, goldenClipboard}));

TEST(ListExportTable, AnAmountReachesTheSpreadsheetAsTheNearestNumber)
{
    db::MemTable table;
    db::Field* amount = table.addField("MONTANT", db::FieldType::Decimal);
    amount->setPrecision(18, 4);
    table.open();
    // Most of these have no exact binary form, and the longest has 16 digits. The comparison is
    // exact, so a conversion that rounds twice, for instance by multiplying by 0.0001, could miss
    // by the last bit.
    for (const char* text : {"0.1", "-0.07", "1234.50", "99999999999.9999", "0.0003", "-123456789012.3456"}) {
        table.append();
        amount->setValue(QVariant::fromValue(db::Decimal::fromString(QString::fromLatin1(text))));
        // Reads the value from the row being edited, without a post.
        const TListExportCell cell = TListExportTable::cellOf(*amount);
        // QByteArray reads numbers with a point whatever the locale, which gives the double
        // nearest to the text.
        EXPECT_EQ(cell.value.toDouble(), QByteArray(text).toDouble()) << text;
        // Drops the row again, so each amount is tried on a fresh one and the table stays empty.
        table.cancel();
    }
}
