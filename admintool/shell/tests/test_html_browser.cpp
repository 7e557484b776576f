// The HTML view: it shows the given text and nothing else, and its menu can be switched off alone.

#include "admintool/shell/html_browser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace wyn;

namespace {

// A window around the view that counts the right clicks reaching it.
class TMenuWindow : public QWidget {
public:
    TMenuWindow()
    {
        auto* layout = new QVBoxLayout(this);
        browser = new THtmlBrowser(this);
        layout->addWidget(browser);
        resize(300, 200);
    }
    // Qt hands a context menu event that a child ignores on to its parent, so the count rises when
    // the view lets a click through. Accepting it stops it here.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        ++menusAsked;
        event->accept();
    }
    THtmlBrowser* browser;
    int menusAsked = 0;
};

// Sends a context menu event straight to the target and tells whether a popup came up. The popup
// is closed again so that the next call starts without one. This needs a menu that opens without
// blocking: one run by exec would hold sendEvent until it was closed.
bool rightClick(QWidget* target)
{
    const QPoint inside(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
    QApplication::sendEvent(target, &event);
    QWidget* popup = QApplication::activePopupWidget();
    if (!popup)
        return false;
    popup->close();
    return true;
}

} // namespace

TEST(HtmlBrowser, AnEmptyStreamShowsABlankPage)
{
    THtmlBrowser browser;
    // Loaded first so that a blank view proves the empty stream cleared the page; the same is done
    // before the null stream.
    LoadBrowserFromStrings(&browser, {QStringLiteral("<p>earlier</p>")});
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    LoadBrowserFromStream(&browser, &empty);
    EXPECT_TRUE(browser.toPlainText().isEmpty());

    LoadBrowserFromStrings(&browser, {QStringLiteral("<p>earlier</p>")});
    LoadBrowserFromStream(&browser, nullptr);
    EXPECT_TRUE(browser.toPlainText().isEmpty());
}

TEST(HtmlBrowser, OfTwoPreviewsOnlyTheSecondShows)
{
    THtmlBrowser browser;
    LoadBrowserFromStrings(
        &browser, {QStringLiteral("<html><body>"), QStringLiteral("<p>first</p>"), QStringLiteral("</body></html>")});
    LoadBrowserFromStrings(
        &browser, {QStringLiteral("<html><body>"), QStringLiteral("<p>second</p>"), QStringLiteral("</body></html>")});
    EXPECT_EQ(browser.toPlainText(), QStringLiteral("second"));
}

TEST(HtmlBrowser, TheStreamIsReadFromItsBeginning)
{
    THtmlBrowser browser;
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // Writing leaves the buffer's position at its end, so the loader has to go back to the start
    // to find any text. The literal is split before the "e" because a hex escape takes in every
    // hex digit that follows it.
    stream.write("<html><head><meta charset=\"utf-8\"></head><body>Gr\xc3\xbc\xc3\x9f"
                 "e</body></html>");
    LoadBrowserFromStream(&browser, &stream);
    EXPECT_EQ(browser.toPlainText(),
              QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                "e"));
}

TEST(HtmlBrowser, ALocalImageAndStyleSheetAreNotRead)
{
    QTemporaryDir folder;
    const QString imagePath = folder.filePath(QStringLiteral("secret.png"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The picture must really exist, or a missing file would look the same as one that was not
    // read.
    ASSERT_TRUE(image.save(imagePath));
    const QUrl imageUrl = QUrl::fromLocalFile(imagePath);
    const QString cssPath = folder.filePath(QStringLiteral("style.css"));
    {
        // The block closes the file, and so flushes it, before the view could look for it.
        QFile css(cssPath);
        ASSERT_TRUE(css.open(QIODevice::WriteOnly));
        css.write("p { color: red }");
    }

    THtmlBrowser browser;
    // With this base address the relative names in the page point at the two real files.
    browser.document()->setBaseUrl(QUrl::fromLocalFile(folder.path() + QLatin1Char('/')));
    LoadBrowserFromStrings(&browser,
                           {QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"style.css\"></head>"),
                            QStringLiteral("<body><img src=\"%1\"><img src=\"secret.png\">").arg(imageUrl.toString()),
                            QStringLiteral("<p>text</p></body></html>")});
    browser.resize(300, 200);
    // Shown and laid out, because that is when a text document asks for its pictures.
    browser.show();
    QApplication::processEvents();

    for (const QUrl& url : {imageUrl, QUrl(QStringLiteral("secret.png")), QUrl(QStringLiteral("style.css"))}) {
        const QVariant resource = browser.document()->resource(QTextDocument::ImageResource, url);
        EXPECT_TRUE(resource.toByteArray().isEmpty()) << url.toString().toStdString();
        // A resource can arrive as bytes or as a decoded image, so both forms have to be empty.
        EXPECT_FALSE(resource.canConvert<QImage>() && !resource.value<QImage>().isNull());
    }
    // Resources are asked for by type as well as by address, so the style sheet is tried under its
    // own type too.
    EXPECT_TRUE(browser.document()
                    ->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("style.css")))
                    .toByteArray()
                    .isEmpty());
}

TEST(HtmlBrowser, ALinkToAServerLoadsNothing)
{
    THtmlBrowser browser;
    // The .invalid domain is reserved and never resolves, so the test does not depend on a
    // network.
    const QUrl address(QStringLiteral("http://example.invalid/page.html"));
    LoadBrowserFromStrings(&browser, {QStringLiteral("<a href=\"%1\">go</a>").arg(address.toString())});
    EXPECT_FALSE(browser.openLinks());
    EXPECT_FALSE(browser.openExternalLinks());
    // Goes to the address directly, without a click; the page already shown must stay.
    browser.setSource(address);
    EXPECT_EQ(browser.toPlainText(), QStringLiteral("go"));
    EXPECT_TRUE(browser.document()->resource(QTextDocument::HtmlResource, address).toByteArray().isEmpty());
}

TEST(HtmlBrowser, ARightClickOpensNoMenuWhileItIsDisabled)
{
    TMenuWindow window;
    window.show();
    DisableBrowserContextMenu(window.browser);
    // Mouse events in a scroll area arrive at its viewport, so that is where the click is sent.
    EXPECT_FALSE(rightClick(window.browser->viewport()));
    // The disabled view swallows the click; it is not passed on to the window's own menu.
    EXPECT_EQ(window.menusAsked, 0);

    EnableBrowserContextMenu(window.browser);
    EXPECT_TRUE(rightClick(window.browser->viewport()));
}

TEST(HtmlBrowser, OtherWidgetsKeepTheirMenus)
{
    TMenuWindow window;
    window.show();
    // Created after the window, so it is destroyed first and the window does not delete it as a
    // child.
    THtmlBrowser other(&window);
    DisableBrowserContextMenu(window.browser);
    EXPECT_TRUE(rightClick(other.viewport()));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1));
    QApplication::sendEvent(&window, &event);
    // Just the event sent to the window is counted: the other view answered its click with its own
    // menu.
    EXPECT_EQ(window.menusAsked, 1);
}
