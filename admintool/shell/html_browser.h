#pragma once
// The tool's HTML view (object sheets, BLOBs shown as a page): it shows the
// text it is given and nothing else. HTML read from a table or a BLOB is
// data, so the view follows no link and reads no image, style sheet or frame,
// neither from a file nor from the network.

#include <QStringList>
#include <QTextBrowser>

class QIODevice;

namespace wyn {

class THtmlBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlBrowser(QWidget* parent = nullptr);

    // Every resource the page names comes back empty.
    QVariant loadResource(int type, const QUrl& name) override;

protected:
    // Backward, forward, home and reload would load an address: the view stays on its text.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
};

// Shows the whole stream, read from its beginning; without a stream the page is blank.
void LoadBrowserFromStream(THtmlBrowser* browser, QIODevice* stream);
// Shows the lines, one per line.
void LoadBrowserFromStrings(THtmlBrowser* browser, const QStringList& lines);

// The browser's own right-click menu, off while a window wants it so; the
// right clicks of every other widget are left alone.
void DisableBrowserContextMenu(THtmlBrowser* browser);
void EnableBrowserContextMenu(THtmlBrowser* browser);

} // namespace wyn
