/*
 * Lays out a window for one database object, with a header band, a description band, tabbed pages
 * and a status bar, and provides the services its pages call back into. A subclass supplies
 * showStatus, which runs when the current page changes. ObjectName and ObjectType must be set
 * before readDescription, as it asks for the text by them. On closing, the placement of the
 * surrounding MDI frame is saved if a file was given.
 */
#include "admintool/table/object_window.h"

#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/shell/window_placement.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wyn {

// The widgets created without a parent get this window as parent from the layout, so Qt deletes
// them with it and the destructor has nothing to do.
TObjectWindow::TObjectWindow(Services services, const char* placementName, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_placementName(QString::fromLatin1(placementName)),
      m_header(new MdiHeaderBand(this)),
      m_description(new QLabel),
      m_pages(new QTabWidget),
      m_sb(new TStatusBarPro)
{
    setObjectName(m_placementName);
    m_description->setObjectName(QStringLiteral("pnlDescription"));
    m_description->setToolTip(QStringLiteral("Description"));
    m_description->setWordWrap(true);
    m_description->hide();
    m_pages->setObjectName(QStringLiteral("pc"));
    m_sb->setObjectName(QStringLiteral("sb"));
    // Four panels fix the valid indexes for statusText and setStatusText at 0 to 3.
    for (const int width : {200, 200, 200, 50})
        m_sb->Panels().Add()->setWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_description);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_sb);
    // QTabWidget also emits this when its first page is added, so showStatus can run while the
    // pages are still being built.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) { showStatus(page); });
}

TObjectWindow::~TObjectWindow() = default;

void TObjectWindow::SetControls()
{
    m_header->takeFromWindow();
}

// An index outside the panels gives an empty string.
QString TObjectWindow::statusText(int panel) const
{
    return panel >= 0 && panel < m_sb->Panels().Count() ? m_sb->Panels().Items(panel)->Text() : QString();
}

// Text for a panel that does not exist is dropped, so a page's status callback needs no range
// check of its own.
void TObjectWindow::setStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < m_sb->Panels().Count())
        m_sb->Panels().Items(panel)->setText(text);
}

void TObjectWindow::showCount(int count)
{
    setStatusText(0, formatMessage(lc("lc_Count"), count));
}

void TObjectWindow::readDescription()
{
    // With no description column there is nothing to ask for, so the query is skipped and the band
    // is hidden.
    const QString description =
        DescriptionColumn.isEmpty() ? QString() : m_services.dataModule->GetDescription(ObjectName, ObjectType);
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

// The callbacks capture this window, so whoever holds them must not call them after it is gone.
// The clipboard ones test for a replacement at each call and otherwise use the application's
// clipboard.
TTablePageServices TObjectWindow::pageServices()
{
    TTablePageServices pages;
    pages.dataModule = m_services.dataModule;
    pages.status = [this](int panel, const QString& text) { setStatusText(panel, text); };
    pages.showObjectProps = m_services.showObjectProps;
    pages.grantManager = m_services.grantManager;
    pages.clipboard = [this](const QString& text) {
        if (m_services.clipboard)
            m_services.clipboard(text);
        else
            QApplication::clipboard()->setText(text);
    };
    pages.clipboardPage = [this](const QString& html, const QString& text) {
        if (m_services.clipboardPage) {
            m_services.clipboardPage(html, text);
            return;
        }
        // The clipboard takes ownership of this object, so it is not deleted here. Carrying both
        // forms lets the receiving program choose HTML or plain text.
        auto* page = new QMimeData;
        page->setHtml(html);
        page->setText(text);
        QApplication::clipboard()->setMimeData(page);
    };
    return pages;
}

void TObjectWindow::closeEvent(QCloseEvent* event)
{
    // The frame, not this widget inside it, holds the position in the MDI area. A window shown
    // without such a frame saves nothing.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !m_services.placementFile.isEmpty()) {
        try {
            WindowPlacement(m_services.placementFile, m_placementName).save(frame);
        } catch (const WynError&) {
            // A placement that cannot be written costs only the next opening's place.
        }
    }
    QWidget::closeEvent(event);
}

} // namespace wyn
