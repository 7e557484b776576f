/*
 * Shows a list of HTML lines as source text and as a rendered page, and copies whichever of the
 * two is in front. fill stores the lines in m_lines, which feeds the source editor, the preview
 * and the text copy alike. The preview is rebuilt from them whenever its tab becomes current.
 * Copying goes through the callbacks in m_services, and an unset callback makes the button do
 * nothing.
 */
#include "admintool/table/table_documentation_page.h"

#include "admintool/shell/html_browser.h"
#include "platform/ui/code_editor.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wyn {

TTableDocumentationPage::TTableDocumentationPage(TTablePageServices services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_pages(new QTabWidget),
      m_source(new ui::CodeEditor),
      m_preview(new THtmlBrowser),
      m_copy(new QPushButton(QStringLiteral("Copy to Clipboard")))
{
    setObjectName(QStringLiteral("tsDocumentation"));
    m_pages->setObjectName(QStringLiteral("pcDocumentation"));
    m_source->setObjectName(QStringLiteral("edSource"));
    m_source->setLanguage(ui::CodeEditor::Language::Html);
    m_source->setLineNumbering(1);
    m_source->setReadOnly(true);
    m_preview->setObjectName(QStringLiteral("wbPreview"));
    DisableBrowserContextMenu(m_preview);
    m_pages->addTab(m_source, QStringLiteral(" Source "));
    m_pages->addTab(m_preview, QStringLiteral(" Preview "));
    // Page 1 is the preview by the order of the addTab calls above; fill and copyToClipboard count
    // on the same order.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            PreviewHTML();
    });
    m_copy->setObjectName(QStringLiteral("btnCopy"));
    m_copy->setToolTip(
        QStringLiteral("Copies HTML content into clipboard. \nIt can be pasted to e.g. Microsoft Word then."));
    connect(m_copy, &QPushButton::clicked, this, [this] { copyToClipboard(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

void TTableDocumentationPage::fill(const QStringList& lines)
{
    m_lines = lines;
    // The editor is writable just while its text is replaced. User edits would have no effect on
    // the preview or the copy, which both use m_lines.
    m_source->setReadOnly(false);
    m_source->setText(lines.join(QStringLiteral("\r\n")));
    m_source->setReadOnly(true);
    // setCurrentIndex emits currentChanged only on a real change. With the preview already in
    // front no signal would come, so it is refreshed directly; otherwise the switch does it.
    if (m_pages->currentIndex() == 1)
        PreviewHTML();
    else
        m_pages->setCurrentIndex(1);
}

void TTableDocumentationPage::PreviewHTML()
{
    // The view loads the text at once: there is no document to wait for.
    LoadBrowserFromStrings(m_preview, m_lines);
}

void TTableDocumentationPage::copyToClipboard()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so each set needs one restore; the guard covers the early return as
    // well as the normal end.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    if (m_pages->currentIndex() == 0) {
        if (m_services.clipboard)
            m_services.clipboard(m_lines.join(QStringLiteral("\r\n")));
        return;
    }
    // Passes the page both as HTML and as plain text, so a target that takes no markup still has
    // something to paste.
    if (m_services.clipboardPage)
        m_services.clipboardPage(m_preview->toHtml(), m_preview->toPlainText());
}

} // namespace wyn
