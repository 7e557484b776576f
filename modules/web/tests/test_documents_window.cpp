// The documents window on PDF files the test writes: its pages, its
// navigation, and a file the PDF library cannot read.

#include "WebTestFixture.h"

#include "core/framework/UFormFactory.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "core/framework/UReportRunner.h"
#include "modules/web/UAM015B.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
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

// Writes small PDF files into a temporary folder, opens them in the documents window and reads
// back the title, page label, zoom mode, button states and error text. The windows come from the
// form factory, by a direct call or through a report menu's entry, and the tests then press their
// buttons or call OpenFile on them. An opened file shows the PDF view with its page count; a
// failed one shows the error label with a count of zero. Clicks and reads follow one another
// without waiting, so the window must have loaded its file by the time the factory returns it.
void writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Declared after the writer, the painter is destroyed first, which ends the painting; the file
    // is complete when the function returns.
    QPainter painter(&writer);
    for (int page = 1; page <= pages; ++page) {
        // The writer starts with its first page in place, so three pages take two calls; a call
        // for page 1 too would leave a blank page in front.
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
    // From index 0 the clicks go to 1, then 2, and the last stays at 2; the navigator counts from
    // zero, so the label reads 3 for index 2.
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
    // The file exists and starts like a PDF, so the failure comes from reading its content and not
    // from a missing file.
    file.write("%PDF-1.4 not really a document");
    file.close();

    auto* window = qobject_cast<TFAM015B*>(TFormFactory::instance().CreateUAM015B(broken));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->Pages->currentWidget(), window->lbErreur);
    EXPECT_TRUE(window->errorText().startsWith(QStringLiteral("Le fichier n'est pas un document PDF lisible.")))
        << window->errorText().toStdString();
    EXPECT_EQ(window->pageCount(), 0);

    // The window already shows an error: a second failure must replace the text of the first.
    window->OpenFile(folder.filePath(QStringLiteral("Absent.pdf")));
    EXPECT_TRUE(window->errorText().startsWith(QStringLiteral("Le fichier est introuvable.")))
        << window->errorText().toStdString();
}

TEST_F(DocumentsWindowTest, ThePageAndZoomButtonsActOnlyWhereThereIsSomewhereToGo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Trois pages.pdf"));
    writePdf(path, 3);
    auto* window = qobject_cast<TFAM015B*>(TFormFactory::instance().CreateUAM015B(path));
    ASSERT_TRUE(window);
    // One digit a button, in the order previous, next, zoom out, zoom in, width; 01111 means that
    // only the previous button is off.
    const auto enabled = [window] {
        QString states;
        for (QToolButton* button : {window->btPagePrecedente, window->btPageSuivante, window->btZoomMoins,
                                    window->btZoomPlus, window->btLargeur})
            states += button->isEnabled() ? u'1' : u'0';
        return states.toStdString();
    };
    EXPECT_EQ(enabled(), "01111"); // the first page
    window->btPageSuivante->click();
    EXPECT_EQ(enabled(), "11111");
    window->btPageSuivante->click();
    EXPECT_EQ(enabled(), "10111"); // the last page
    window->OpenFile(folder.filePath(QStringLiteral("Absent.pdf")));
    EXPECT_EQ(enabled(), "00000"); // nothing shown
}

TEST_F(DocumentsWindowTest, HelpDocumentOfAReportMenuOpensInTheDocumentsWindow)
{
    QTemporaryDir folder;
    const QString res = folder.path() + u'/';
    ASSERT_TRUE(QDir().mkpath(res + QStringLiteral("Aide/Guides")));
    writePdf(res + QStringLiteral("Aide/Guides/-Manuel.pdf"), 2);
    TReportRunner runner;
    runner.setDatabase(functions->DBBrelac);
    TReportDispatch dispatch(runner);
    dispatch.setResourcesFolder(res);
    dispatch.setAccessCheck([](const QString&, int) { return true; });
    QMenu menu;
    dispatch.LoadTreeReport(&menu, res + QStringLiteral("Aide"), false, 0, 68);
    QAction* help = nullptr;
    // The search goes down into submenus, and the entry is known by the path in its hint; without
    // a match help stays null and the test stops before the trigger.
    for (QAction* entry : menu.findChildren<QAction*>())
        if (TReportMenu::hintOf(entry).endsWith(QStringLiteral("/-Manuel.pdf")))
            help = entry;
    ASSERT_NE(help, nullptr);
    help->trigger();

    const QList<TFMainMDI*> windows = TFormFactory::instance().MDIChildren();
    ASSERT_EQ(windows.size(), 1);
    auto* viewer = qobject_cast<TFAM015B*>(windows.first());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("-Manuel "));
    EXPECT_EQ(viewer->pageCount(), 2);
}

} // namespace
