// Reads and writes a generated letter of 10,000 paragraphs with mixed styles
// (about 2 MB of RTF) and prints the speed of each direction in MB/s.
// The reader should stay above 20 MB/s.

#include "bench/common/quick_mode.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

const int kParagraphs = bench::sized(10000, 100);
const int kRepetitions = bench::sized(5, 1);

void appendParagraph(QTextCursor& cursor, int index)
{
    QTextBlockFormat block;
    // The moduli of alignment and margin differ, so the combinations vary: paragraph 7 is centred,
    // 5 is indented, 35 is both.
    block.setAlignment(index % 7 == 0 ? Qt::AlignHCenter : Qt::AlignJustify);
    if (index % 5 == 0)
        block.setLeftMargin(20);
    // A new document already holds one empty block. The first paragraph takes it over; inserting
    // there too would leave a blank paragraph at the top.
    if (index == 0) {
        cursor.setBlockFormat(block);
    } else {
        cursor.insertBlock(block);
    }

    QTextCharFormat normal;
    normal.setFontFamilies({QStringLiteral("Arial")});
    normal.setFontPointSize(10);
    // The other formats are copies of normal, so its font and size must be set before this point.
    QTextCharFormat bold = normal;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = normal;
    italic.setFontItalic(true);
    QTextCharFormat coloured = normal;
    coloured.setForeground(QColor(index % 2 ? Qt::red : Qt::darkBlue));
    QTextCharFormat underlined = normal;
    underlined.setFontUnderline(true);
    underlined.setFontPointSize(12);

    cursor.insertText(QStringLiteral("Paragraphe %1 : ").arg(index), bold);
    // The accents, the degree sign and the euro sign lie outside ASCII, so the text is not limited
    // to characters that RTF can hold unescaped.
    cursor.insertText(QStringLiteral("Suite \u00E0 notre visite, voici le compte rendu "), normal);
    cursor.insertText(QStringLiteral("des analyses de sol"), italic);
    cursor.insertText(QStringLiteral(" pour la parcelle "), normal);
    cursor.insertText(QStringLiteral("n\u00B0 %1").arg(index * 3), coloured);
    cursor.insertText(QStringLiteral(", co\u00FBt %1 \u20AC ; ").arg(index % 400), normal);
    cursor.insertText(QStringLiteral("r\u00E9ponse attendue avant le 15 mars."), underlined);
}

// The caller owns the document; main puts it in a unique_ptr.
QTextDocument* makeLetter()
{
    auto* document = new QTextDocument;
    QTextCursor cursor(document);
    // Groups the insertions into one edit, so the document does not process its changes after each
    // of them.
    cursor.beginEditBlock();
    for (int index = 0; index < kParagraphs; ++index) {
        appendParagraph(cursor, index);
    }
    cursor.endEditBlock();
    return document;
}

// Best of several runs, in seconds; `prepare` runs untimed before each one.
double bestTime(
    const std::function<void()>& work, const std::function<void()>& prepare = [] {})
{
    // Larger than a real run could take, so the first run replaces it.
    double best = 1e9;
    for (int run = 0; run < kRepetitions; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. It must precede the application
    // object, which reads the variable.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);

    std::unique_ptr<QTextDocument> letter(makeLetter());
    // This untimed write gives the size on which both speeds are based.
    QByteArray rtf = richtext::RtfWriter::write(*letter);
    const double megabytes = rtf.size() / (1024.0 * 1024.0);

    const double writeSeconds = bestTime([&] { rtf = richtext::RtfWriter::write(*letter); });
    // Each read fills a new document, as opening a record does.
    std::unique_ptr<QTextDocument> read;
    // The pointer is null until the untimed second function creates a document. That function also
    // destroys the previous one, so neither cost enters the reading time.
    const double readSeconds =
        bestTime([&] { richtext::RtfReader::read(rtf, *read); }, [&] { read = std::make_unique<QTextDocument>(); });

    // Counts the blocks of the document last read, not those generated, so a loss in the round
    // trip would show.
    std::printf("letter: %d paragraphs, %.2f MB of RTF\n", read->blockCount(), megabytes);
    std::printf("read:  %.1f ms, %.1f MB/s (target above 20 MB/s)\n", readSeconds * 1000, megabytes / readSeconds);
    std::printf("write: %.1f ms, %.1f MB/s\n", writeSeconds * 1000, megabytes / writeSeconds);
    return 0;
}
