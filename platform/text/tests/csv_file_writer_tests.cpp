/*
 * Checks a CSV writer that picks its own encoding, by comparing the bytes it leaves on disk. Lines
 * go out in Windows-1252 until a value does not fit, and then the file as a whole becomes UTF-8
 * with a byte order mark. The caller decides which values are quoted, through the flag beside each
 * value.
 */
#include "platform/text/csv_file_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using text::CsvFileWriter;

QByteArray fileBytes(const QString& fileName)
{
    // Opened without the Text flag, so line ends reach the comparison untranslated. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST(CsvWriterTest, LineTextQuotesOnlyWhatIsMarkedAndDoublesItsQuotes)
{
    struct Case {
        QList<CsvFileWriter::Value> values;
        const char* expected;
    };
    // Two empty values still give their separator, while an empty list gives an empty line.
    const Case cases[] = {
        {{{"A", false}, {"B", false}}, "A;B"},
        {{{"1.5", false}, {"x;y", true}}, "1.5;\"x;y\""},
        {{{"say \"hi\"", true}}, "\"say \"\"hi\"\"\""},
        {{{"", false}, {"", false}}, ";"},
        {{}, ""},
    };
    for (const Case& item : cases)
        EXPECT_EQ(CsvFileWriter::lineText(item.values, u';').toStdString(), item.expected);
}

TEST(CsvWriterTest, WritesWindows1252WithCrLfWhileEveryValueFits)
{
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("a.csv"));
    {
        CsvFileWriter writer(fileName, u',');
        writer.writeLine({{QStringLiteral("caf\u00e9"), false}, {QStringLiteral("\u20ac"), false}});
        writer.writeLine({{QStringLiteral("2"), false}});
        writer.close();
        EXPECT_EQ(writer.encoding(), CsvFileWriter::Encoding::Windows1252);
    }
    EXPECT_EQ(fileBytes(fileName), QByteArray("caf\xe9,\x80\r\n2\r\n"));
}

TEST(CsvWriterTest, ACharacterOutsideWindows1252TurnsTheWholeFileIntoUtf8WithBom)
{
    QTemporaryDir folder;
    const QString fileName = QDir(folder.path()).filePath(QStringLiteral("b.csv"));
    {
        // The writer is not closed by hand here: leaving the block destroys it, and the file must
        // be complete by then.
        CsvFileWriter writer(fileName, u';');
        writer.writeLine({{QStringLiteral("caf\u00e9"), false}});
        // U+0142 and U+017A have no byte in Windows-1252. The line before them is already written
        // and must be converted too, or its é would stay a lone E9 byte.
        writer.writeLine({{QStringLiteral("\u0142\u00f3d\u017a"), true}});
        writer.writeLine({{QStringLiteral("\u00e9"), false}});
        EXPECT_EQ(writer.encoding(), CsvFileWriter::Encoding::Utf8);
    }
    const QByteArray expected =
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("caf\u00e9\r\n\"\u0142\u00f3d\u017a\"\r\n\u00e9\r\n").toUtf8();
    EXPECT_EQ(fileBytes(fileName), expected);
    EXPECT_FALSE(QFile::exists(fileName + QStringLiteral(".utf8")));
}

} // namespace
