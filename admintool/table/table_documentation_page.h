#pragma once
// The " Documentation " page of the table window: the table's sheet as HTML
// source and as a rendered preview, and "Copy to Clipboard" of either.

#include "admintool/table/table_page_services.h"

#include <QStringList>
#include <QWidget>

class QPushButton;
class QTabWidget;

namespace ui {
class CodeEditor;
}

namespace wyn {

class THtmlBrowser;

class TTableDocumentationPage : public QWidget {
    Q_OBJECT
public:
    explicit TTableDocumentationPage(TTablePageServices services, QWidget* parent = nullptr);

    // Sets the Source text and shows the Preview sub-page.
    void fill(const QStringList& lines);
    void PreviewHTML();
    // On the Source sub-page the HTML text; on the Preview sub-page the rendered page.
    void copyToClipboard();

    QStringList lines() const { return m_lines; }
    QTabWidget* pages() const { return m_pages; }
    ui::CodeEditor* source() const { return m_source; }
    THtmlBrowser* preview() const { return m_preview; }
    QPushButton* copyButton() const { return m_copy; }

private:
    TTablePageServices m_services;
    QStringList m_lines;
    QTabWidget* m_pages;
    ui::CodeEditor* m_source;
    THtmlBrowser* m_preview;
    QPushButton* m_copy;
};

} // namespace wyn
