// RTF written by LibreOffice Writer (samples converted once from the HTML
// documents beside them with tests/data/make-libreoffice-samples.sh).

#include "document_signature.h"

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace richtext {
namespace {

// Shared ground for the sample tests: load() reads one file into the document and stores its
// signature, and expectLine() searches that signature. load() must therefore come first.
// GoogleTest builds a new fixture for each test, so nothing carries over from one to the next.
class LibreOfficeSample : public ::testing::Test {
protected:
    // A failed ASSERT here leaves only load(), not the test that called it. The signature then
    // stays empty and the expectLine() calls that follow fail as well.
    void load(const char* name)
    {
        const QByteArray rtf = testing::readTestFile(QStringLiteral("libreoffice/") + QLatin1String(name));
        ASSERT_FALSE(rtf.isEmpty()) << name;
        RtfReader::read(rtf, document);
        signature = testing::documentSignature(document);
    }
    // Looks for a piece of the signature, not a full line, so a test names only the properties it
    // cares about. On failure it prints the whole signature.
    void expectLine(const QString& fragment)
    {
        EXPECT_TRUE(signature.contains(fragment)) << "missing: " << fragment.toStdString() << "\nin:\n"
                                                  << signature.toStdString();
    }

    QTextDocument document;
    QString signature;
};

TEST_F(LibreOfficeSample, LetterKeepsTextAndStyles)
{
    load("letter.rtf");
    // Sizes are pixels with one decimal: a space of 140 twips, for example, is 140 / 15 = 9.33 and
    // shows as 9.3.
    expectLine(QStringLiteral(
        "P center li=0 fi=0 ri=0 sb=0 sa=9.3 line=115/1 | [Arial 14 bold] Objet : r\u00E9union de l'\u00E9levage"));
    expectLine(QStringLiteral("P justify"));
    expectLine(QStringLiteral("[DejaVu Serif 12 italic] compte rendu"));
    expectLine(QStringLiteral("[DejaVu Serif 12 underline1] 12 mars"));
    expectLine(QStringLiteral("[DejaVu Serif 12] . Le co\u00FBt s'\u00E9l\u00E8ve \u00E0 150 \u20AC."));
    expectLine(QStringLiteral("P right"));
    expectLine(QStringLiteral("fg#ff0000] Texte rouge"));
    expectLine(QStringLiteral("bg#ffff00] surlign\u00E9"));
    expectLine(QStringLiteral("Retrait \u00E0 gauche, \u03A9mega et \u65E5\u672C."));
}

TEST_F(LibreOfficeSample, LetterKeepsBulletsAndNumbers)
{
    load("letter.rtf");
    // "list=-1/1" is a disc at indent 1, whose item text is left empty in the signature. The
    // numbered items below have style -4 and show "1." and "2.", which proves that they belong to
    // one list.
    expectLine(QStringLiteral("line=115/1 list=-1/1 item= | [DejaVu Serif 12] Premier point"));
    expectLine(QStringLiteral("list=-1/1 item= | [DejaVu Serif 12] Deuxi\u00E8me point"));
    expectLine(QStringLiteral("list=-4/1 item=1. | [DejaVu Serif 12] Un"));
    expectLine(QStringLiteral("list=-4/1 item=2. | [DejaVu Serif 12] Deux"));
    // 2 cm of left margin
    QTextBlock indented = document.begin();
    while (indented.isValid() && !indented.text().startsWith(QStringLiteral("Retrait")))
        indented = indented.next();
    ASSERT_TRUE(indented.isValid());
    // 2 / 2.54 * 96 is 75.59 pixels. The half pixel of tolerance covers rounding to whole twips.
    EXPECT_NEAR(2 / 2.54 * 96, indented.blockFormat().leftMargin(), 0.5);
}

// A value cut anywhere (a truncated BLOB, a file copied halfway) gives the text
// read so far: never a crash, never text the whole letter does not hold.
TEST_F(LibreOfficeSample, LetterCutAnywhereGivesTheTextReadSoFar)
{
    const QByteArray rtf = testing::readTestFile(QStringLiteral("libreoffice/letter.rtf"));
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument whole;
    RtfReader::read(rtf, whole);
    const QString wholeText = whole.toPlainText().simplified();
    // Starts at the five bytes of "{\rtf", because a shorter piece would be read as plain text and
    // show its own braces and letters. The full length is left out, as it is what the others are
    // compared with.
    for (qsizetype cut = QByteArrayLiteral("{\\rtf").size(); cut < rtf.size(); ++cut) {
        QTextDocument part;
        RtfReader::read(rtf.left(cut), part);
        // simplified() trims the ends and reduces each run of white space to one space, so a
        // paragraph break at the cut does not spoil the prefix test. An empty result passes too,
        // as it does for cuts in the header.
        const QString partText = part.toPlainText().simplified();
        // ASSERT stops at the first bad cut instead of reporting each one after it.
        ASSERT_TRUE(wholeText.startsWith(partText)) << "cut at " << cut << ": " << partText.toStdString();
    }
}

TEST_F(LibreOfficeSample, LetterKeepsItsTable)
{
    load("letter.rtf");
    // Cell positions count from zero, so cell1,1 is the last one of this 2x2 table. The line with
    // "Fin." checks that text after the table is kept.
    expectLine(QStringLiteral("table 2x2"));
    expectLine(QStringLiteral("cell0,0 left li=0 fi=0 ri=0 sb=0 sa=0 | [DejaVu Serif 12] Parcelle"));
    expectLine(QStringLiteral("cell1,1 left li=0 fi=0 ri=0 sb=0 sa=0 | [DejaVu Serif 12] 12,5 ha"));
    expectLine(QStringLiteral("| [DejaVu Serif 12] Fin."));
}

TEST_F(LibreOfficeSample, PictureKeepsItsSize)
{
    load("picture.rtf");
    // U+FFFC is the character Qt keeps in the text where a picture stands. The picture is a
    // fragment of its own, with its size in the format.
    expectLine(QStringLiteral("[DejaVu Serif 12] Avant l'image  [DejaVu Serif 12 image 60x40] \uFFFC [DejaVu Serif 12] "
                              " apr\u00E8s l'image."));
}

TEST_F(LibreOfficeSample, WrittenAgainTheLetterReadsTheSame)
{
    // Compares the entire signature after a write and a second read, so whatever the first read
    // kept must survive the writer. Properties outside the signature are not compared.
    load("letter.rtf");
    const QByteArray written = RtfWriter::write(document);
    QTextDocument again;
    RtfReader::read(written, again);
    EXPECT_EQ(signature.toStdString(), testing::documentSignature(again).toStdString());
}

} // namespace
} // namespace richtext

namespace richtext {
namespace {

// Only where LibreOffice is installed (it is not needed to build or test):
// LibreOffice reads back what the writer stores, bullets and numbers included.
TEST(LibreOfficeReading, ReadsWhatTheWriterStores)
{
    // Searches the PATH and returns an empty string when there is no such program.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    QTextDocument document;
    document.setHtml(
        QStringLiteral("<p align=center><b>Objet : r\u00E9union</b></p><ul><li>Premier</li><li>Second</li></ul>"
                       "<ol><li>Un</li><li>Deux</li></ol><p>\u20AC \u0153 \u03A9 \u65E5\u672C</p>"
                       "<table><tr><td>A1</td><td>B1</td></tr></table><p>Fin</p>"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile rtf(folder.filePath(QStringLiteral("written.rtf")));
    ASSERT_TRUE(rtf.open(QIODevice::WriteOnly));
    rtf.write(RtfWriter::write(document));
    // Closing flushes the data to disk before the other process opens the file.
    rtf.close();

    QProcess process;
    // The profile lives in the temporary folder, so the conversion neither uses nor changes the
    // user's own settings, and it is removed with the folder.
    process.start(soffice,
                  {QStringLiteral("-env:UserInstallation=file://") + folder.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), folder.path(),
                   rtf.fileName()});
    // The converter keeps the base name of its input and changes the extension, hence written.txt.
    QFile text(folder.filePath(QStringLiteral("written.txt")));
    // Waits up to two minutes. The text file is opened only after the process has finished, and a
    // missing file is what reveals a failed conversion, since the exit code is not looked at.
    if (!process.waitForFinished(120000) || !text.open(QIODevice::ReadOnly)) {
        process.kill();
        // A LibreOffice that cannot start here says nothing about the RTF.
        GTEST_SKIP() << "LibreOffice did not convert: " << process.readAllStandardError().toStdString();
    }
    QString converted = QString::fromUtf8(text.readAll());
    // A byte-order mark at the start would stick to the first line and make it differ from the
    // expected one.
    converted.remove(QChar(0xFEFF));
    const QStringList lines = converted.split(QLatin1Char('\n'));
    QStringList trimmed;
    // Trimming removes indentation and any CR left at the end of a line, so that only the text is
    // compared.
    for (const QString& line : lines)
        trimmed << line.trimmed();
    const QStringList expected = {QStringLiteral("Objet : r\u00E9union"),
                                  QStringLiteral("\u2022 Premier"),
                                  QStringLiteral("\u2022 Second"),
                                  QStringLiteral("1. Un"),
                                  QStringLiteral("2. Deux"),
                                  QStringLiteral("\u20AC \u0153 \u03A9 \u65E5\u672C"),
                                  QStringLiteral("A1"),
                                  QStringLiteral("B1"),
                                  QStringLiteral("Fin")};
    // Each expected line must match a converted line completely, wherever it stands in the output.
    // A bullet or number that was lost, or written twice, makes its line fail.
    for (const QString& line : expected) {
        EXPECT_TRUE(trimmed.contains(line)) << line.toStdString() << "\nin:\n" << converted.toStdString();
    }
}

} // namespace
} // namespace richtext
