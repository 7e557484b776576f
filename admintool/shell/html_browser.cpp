#include "admintool/shell/html_browser.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QTextDocument>

namespace wyn {

namespace {

// A document that loads nothing by itself: without it, an empty answer of the
// view would let the document read a local file or a data address on its own.
class TClosedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(QByteArray()); }
};

QString decodedHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

} // namespace

THtmlBrowser::THtmlBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setDocument(new TClosedDocument(this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant THtmlBrowser::loadResource(int, const QUrl&)
{
    return QVariant(QByteArray());
}

void THtmlBrowser::doSetSource(const QUrl&, QTextDocument::ResourceType) {}

void LoadBrowserFromStream(THtmlBrowser* browser, QIODevice* stream)
{
    browser->clear();
    if (!stream)
        return;
    if (!stream->isSequential())
        stream->seek(0);
    browser->setHtml(decodedHtml(stream->readAll()));
}

void LoadBrowserFromStrings(THtmlBrowser* browser, const QStringList& lines)
{
    browser->clear();
    browser->setHtml(lines.join(QLatin1Char('\n')));
}

void DisableBrowserContextMenu(THtmlBrowser* browser)
{
    // Prevent, not NoContextMenu: an ignored request would go on to the parent window's menu.
    browser->setContextMenuPolicy(Qt::PreventContextMenu);
}

void EnableBrowserContextMenu(THtmlBrowser* browser)
{
    browser->setContextMenuPolicy(Qt::DefaultContextMenu);
}

} // namespace wyn
