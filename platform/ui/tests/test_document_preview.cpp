// The document preview: each type shown in place by what it is (PDF pages,
// pictures, plain text, HTML), any other type named by a line, and the
// blank state it returns to, letting go of the file it showed.

#include "platform/ui/document_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <memory>

namespace {

// Widgets need a QApplication before they are built. The arguments are static because QApplication
// keeps references to argc and argv for as long as it lives.
void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test goes on. The file is
// closed when it goes out of scope, which flushes the bytes before a preview reads them.
void writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class DocumentPreviewTest : public ::testing::Test {
protected:
    // The comma expression creates the application before the widget. A call in the constructor's
    // body would come too late, since members are built before it.
    DocumentPreviewTest() : holder((ensureApplication(), std::make_unique<ui::DocumentPreview>())) {}

    void SetUp() override
    {
        {
            // The inner block ends the painter and then the writer, so the PDF is complete on disk
            // before a test opens it.
            QPdfWriter writer(folder.filePath(QStringLiteral("Compte rendu.pdf")));
            QPainter painter(&writer);
            painter.drawText(100, 100, QStringLiteral("Compte rendu de visite"));
        }
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(folder.filePath(QStringLiteral("parcelle.png"))));
        writeText(folder.filePath(QStringLiteral("note.txt")), "Rappeler <b>lundi</b>");
        writeText(folder.filePath(QStringLiteral("page.html")), "<html><body><p>Bonjour <b>Anne</b></p></body></html>");
        writeText(folder.filePath(QStringLiteral("tableau.ods")), QByteArray("PK\x03\x04 not really", 16));
        writeText(folder.filePath(QStringLiteral("faux.pdf")), "not a pdf at all");
        preview.resize(400, 300);
        preview.show();
    }

    // Declared before the preview and so destroyed after it: the widget is gone by the time the
    // folder is removed.
    QTemporaryDir folder;
    std::unique_ptr<ui::DocumentPreview> holder;
    // Bound to what holder owns, so it must stay declared after holder: members are initialised in
    // declaration order.
    ui::DocumentPreview& preview = *holder;
};

// One preview goes through all the files in turn, so a page left over from the file before would
// be caught. The last case has a PDF name but no PDF content and must end as Other: the name alone
// does not decide.
TEST_F(DocumentPreviewTest, EachTypeIsShownInPlaceByWhatItIs)
{
    using Kind = ui::DocumentPreview::Kind;
    struct Case {
        const char* file;
        Kind kind;
        const char* page;
    } cases[] = {
        {"Compte rendu.pdf", Kind::Pdf, "pdfView"}, {"parcelle.png", Kind::Image, "imageArea"},
        {"note.txt", Kind::Text, "textView"},       {"page.html", Kind::Html, "textView"},
        {"tableau.ods", Kind::Other, "otherLine"},  {"faux.pdf", Kind::Other, "otherLine"},
    };
    for (const Case& c : cases) {
        const QString path = folder.filePath(QString::fromUtf8(c.file));
        preview.showFile(path);
        EXPECT_EQ(preview.kind(), c.kind) << c.file;
        EXPECT_EQ(preview.currentWidget()->objectName(), QLatin1String(c.page)) << c.file;
        EXPECT_EQ(preview.shownFile(), path);
        EXPECT_TRUE(preview.url().startsWith(QLatin1String("file://"))) << c.file;
    }
    preview.showFile(folder.filePath(QStringLiteral("note.txt")));
    // Text and HTML share one page, so its name cannot tell them apart. The tags must stay
    // readable in the text file and disappear from the HTML one.
    EXPECT_EQ(preview.findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("Rappeler <b>lundi</b>"));
    preview.showFile(folder.filePath(QStringLiteral("page.html")));
    EXPECT_EQ(preview.findChild<QTextBrowser*>()->toPlainText(), QStringLiteral("Bonjour Anne"));
    preview.showFile(folder.filePath(QStringLiteral("tableau.ods")));
    EXPECT_TRUE(
        preview.findChild<QLabel*>(QStringLiteral("otherLine"))->text().startsWith(QLatin1String("tableau.ods (")));
}

TEST_F(DocumentPreviewTest, ClearingGoesBackToBlankAndLetsTheFileGo)
{
    EXPECT_EQ(preview.url(), ui::DocumentPreview::BlankUrl);
    const QString pdf = folder.filePath(QStringLiteral("Compte rendu.pdf"));
    preview.showFile(pdf);
    preview.clear();
    EXPECT_EQ(preview.kind(), ui::DocumentPreview::Kind::Blank);
    EXPECT_EQ(preview.url(), ui::DocumentPreview::BlankUrl);
    EXPECT_TRUE(preview.shownFile().isEmpty());
    // Nothing holds the file any more: its folder can go.
    EXPECT_TRUE(QFile::remove(pdf));
}

} // namespace
