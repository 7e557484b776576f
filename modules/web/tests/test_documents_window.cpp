// The documents window on PDF files the test writes: its pages, its
// navigation, and a file the PDF library cannot read.

#include "WebTestFixture.h"

#include "core/framework/UFormFactory.h"
#include "modules/web/UAM015B.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using DocumentsWindowTest = webtest::WebFixture;

void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        painter.drawText(QPointF(200, 400), QStringLiteral("Page %1").arg(page));
    }
}

TEST_F(DocumentsWindowTest, OpensAPdfWithItsPagesAndGoesThroughThem)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Guide utilisateur.pdf"));
    writePdf(path, 3);

    auto* window = qobject_cast<TFAM015B*>(TFormFactory::instance().CreateUAM015B(path));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Guide utilisateur "));
    EXPECT_TRUE(window->PanBottom->isHidden());
    EXPECT_EQ(window->pageCount(), 3);
    EXPECT_EQ(window->Pages->currentWidget(), window->PdfView);
    EXPECT_EQ(window->lbPage->text(), QStringLiteral(" Page 1 / 3 "));
    window->btPageSuivante->click();
    window->btPageSuivante->click();
    window->btPageSuivante->click(); // there is no fourth page
    EXPECT_EQ(window->PdfView->pageNavigator()->currentPage(), 2);
    EXPECT_EQ(window->lbPage->text(), QStringLiteral(" Page 3 / 3 "));
    window->btPagePrecedente->click();
    EXPECT_EQ(window->lbPage->text(), QStringLiteral(" Page 2 / 3 "));

    window->btZoomPlus->click();
    EXPECT_EQ(window->PdfView->zoomMode(), QPdfView::ZoomMode::Custom);
    window->btLargeur->click();
    EXPECT_EQ(window->PdfView->zoomMode(), QPdfView::ZoomMode::FitToWidth);

    // Each document has a window of its own.
    EXPECT_NE(TFormFactory::instance().CreateUAM015B(path), window);
    window->btFermer->click();
}

TEST_F(DocumentsWindowTest, FileThatCannotBeReadShowsWhy)
{
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("Abime.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 not really a document");
    file.close();

    auto* window = qobject_cast<TFAM015B*>(TFormFactory::instance().CreateUAM015B(broken));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Pages->currentWidget(), window->lbErreur);
    EXPECT_TRUE(window->errorText().startsWith(QStringLiteral("Le fichier n'est pas un document PDF lisible.")))
        << window->errorText().toStdString();
    EXPECT_EQ(window->pageCount(), 0);

    window->OpenFile(folder.filePath(QStringLiteral("Absent.pdf")));
    EXPECT_TRUE(window->errorText().startsWith(QStringLiteral("Le fichier est introuvable.")))
        << window->errorText().toStdString();
}

} // namespace
