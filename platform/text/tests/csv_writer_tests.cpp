/*
 * Checks the CSV writer that sends rows to a device under options chosen by the caller. The static
 * functions field, line and encode are tested on their own, while the helper below runs a header
 * and rows through a writer and returns the bytes. The tables vary separator, quoting, encoding
 * and line end, and a character the chosen encoding lacks must throw rather than be replaced.
 */
#include "platform/text/csv_writer.h"
#include "platform/text/text_error.h"

#include <QBuffer>

#include <gtest/gtest.h>

using text::CsvWriter;

namespace {

CsvWriter::Options options(QChar separator, CsvWriter::Quoting quoting = CsvWriter::Quoting::WhenNeeded,
                           CsvWriter::Encoding encoding = CsvWriter::Encoding::Utf8,
                           CsvWriter::LineEnd lineEnd = CsvWriter::LineEnd::CrLf)
{
    // The values are matched by position, so their order must follow that of Options. The
    // enclosing text and the separator text are not given here; the test that needs them sets them
    // afterwards.
    return {separator, quoting, encoding, lineEnd};
}

QByteArray written(const CsvWriter::Options& chosen, const QList<QStringList>& rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, chosen);
    // The first row serves as the header, so the list must hold at least one row.
    writer.writeHeader(rows.first());
    for (const QStringList& row : rows.mid(1))
        writer.writeRow(row);
    // Flush before reading the buffer, since rows may still be waiting in the writer.
    writer.flush();
    return buffer.data();
}

} // namespace

TEST(CsvWriter, FieldsAreQuotedWhenTheyHoldASpecialCharacter)
{
    struct Case {
        QChar separator;
        QString value;
        QString expected;
    };
    // Quotes are called for by the separator in use, a double quote, CR or LF. A comma is
    // therefore plain text when the separator is a semicolon, and neither an apostrophe nor outer
    // blanks count. Inner double quotes are doubled.
    const Case cases[] = {
        {u';', "plain", "plain"},
        {u';', "a;b", "\"a;b\""},
        {u';', "a,b", "a,b"},
        {u',', "a,b", "\"a,b\""},
        {u',', "a;b", "a;b"},
        {u'\t', "a\tb", "\"a\tb\""},
        {u'\t', "a;b", "a;b"},
        {u';', "O'Neil", "O'Neil"},
        {u';', "dit \"non\"", "\"dit \"\"non\"\"\""},
        {u';', "ligne\nsuite", "\"ligne\nsuite\""},
        {u';', "ligne\rsuite", "\"ligne\rsuite\""},
        {u';', "", ""},
        {u';', " espaces ", " espaces "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvWriter::field(c.value, options(c.separator)), c.expected) << c.value.toStdString();
    // Without quoting every value goes as it is.
    for (const Case& c : cases)
        EXPECT_EQ(CsvWriter::field(c.value, options(c.separator, CsvWriter::Quoting::None)), c.value);
}

TEST(CsvWriter, HeaderAndRowsWithEachSeparatorAndLineEnd)
{
    const QList<QStringList> rows{{"Nom", "Ville"}, {"Zola", "Nancy"}, {"a;b", ""}};
    struct Case {
        CsvWriter::Options chosen;
        QByteArray expected;
    };
    // The same "a;b" is quoted under the semicolon and bare under the comma and the tab. The empty
    // last value still leaves its separator at the end of the line.
    const Case cases[] = {
        {options(u';'), "Nom;Ville\r\nZola;Nancy\r\n\"a;b\";\r\n"},
        {options(u',', CsvWriter::Quoting::WhenNeeded, CsvWriter::Encoding::Utf8, CsvWriter::LineEnd::Lf),
         "Nom,Ville\nZola,Nancy\na;b,\n"},
        {options(u'\t'), "Nom\tVille\r\nZola\tNancy\r\na;b\t\r\n"},
        {options(u';', CsvWriter::Quoting::None, CsvWriter::Encoding::Utf8, CsvWriter::LineEnd::Lf),
         "Nom;Ville\nZola;Nancy\na;b;\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.chosen, rows), c.expected) << c.expected.toStdString();
}

TEST(CsvWriter, BothEncodingsAndACharacterLatin1Lacks)
{
    const QList<QStringList> rows{{"Libellé"}, {"Créée à Noël"}};
    // The literals are split before "e" because that letter is a hexadecimal digit and would be
    // read as part of the escape. The UTF-8 output starts directly with the header, without a byte
    // order mark.
    EXPECT_EQ(written(options(u';'), rows),
              QByteArray("Libell\xC3\xA9\r\nCr\xC3\xA9\xC3\xA9"
                         "e \xC3\xA0 No\xC3\xABl\r\n"));
    EXPECT_EQ(written(options(u';', CsvWriter::Quoting::WhenNeeded, CsvWriter::Encoding::Latin1), rows),
              QByteArray("Libell\xE9\r\nCr\xE9\xE9"
                         "e \xE0 No\xEBl\r\n"));
    EXPECT_THROW(written(options(u';', CsvWriter::Quoting::WhenNeeded, CsvWriter::Encoding::Latin1), {{"Prix en €"}}),
                 text::TextError);
    EXPECT_EQ(written(options(u';'), {{"Prix en €"}}), QByteArray("Prix en \xE2\x82\xAC\r\n"));
}

TEST(CsvWriter, ManyRowsAreWrittenWhole)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer, options(u';'));
    writer.writeHeader({"N"});
    for (int row = 0; row < 20000; ++row)
        writer.writeRow({QString::number(row)});
    writer.flush();
    // The header counts as a row: 1 + 20000.
    EXPECT_EQ(writer.rowsWritten(), 20001);
    const QList<QByteArray> lines = buffer.data().split('\n');
    ASSERT_EQ(lines.size(), 20002); // the last line end leaves an empty piece
    // Piece 0 is the header and piece 1 holds "0", so piece 20000 holds "19999". Splitting at LF
    // leaves the CR in place.
    EXPECT_EQ(lines.at(20000), QByteArray("19999\r"));
}

TEST(CsvWriter, EnclosedValuesKeepWhatTheyHoldAndWindows1252HasTheEuro)
{
    CsvWriter::Options enclosed = options(u'|', CsvWriter::Quoting::Enclosed, CsvWriter::Encoding::Windows1252);
    struct Case {
        QString enclose;
        QStringList values;
        QString expected;
    };
    // Enclosing wraps each value, empty ones included, and does not double a quote found inside.
    // The enclosing text may be longer than one character.
    const Case cases[] = {
        {"\"", {"a", "", "dit \"non\""}, "\"a\"|\"\"|\"dit \"non\"\"\r\n"},
        {"'", {"a|b", "c"}, "'a|b'|'c'\r\n"},
        {"##", {"x"}, "##x##\r\n"},
        {"", {"x", "y"}, "x|y\r\n"},
    };
    for (const Case& c : cases) {
        enclosed.enclose = c.enclose;
        EXPECT_EQ(CsvWriter::line(c.values, enclosed), c.expected);
    }
    // The separator text takes the place of the '|' given as separator character.
    enclosed.separatorText = QStringLiteral("<>");
    enclosed.enclose = QStringLiteral("\"");
    EXPECT_EQ(CsvWriter::line({"a", "b"}, enclosed), "\"a\"<>\"b\"\r\n");
    // The euro is byte 80 in Windows-1252, though Latin-1 has no place for it; the omega is in
    // neither.
    EXPECT_EQ(CsvWriter::encode(QStringLiteral("é€"), CsvWriter::Encoding::Windows1252), QByteArray("\xe9\x80"));
    EXPECT_THROW(CsvWriter::encode(QStringLiteral("Ω"), CsvWriter::Encoding::Windows1252), text::TextError);
}
