/*
 * Shows the pages of a report, of a loaded file or of a preparation still running, and lets the
 * user browse, search, print, export and mail them. preparedReport() chooses the source, and the
 * other methods read the pages through it. setCurrentPage bounds the page number and hands the
 * view a raw pointer into the page vector, so a change that moves or replaces the pages must be
 * followed by a new pointer. updateActions then enables the toolbar actions to match. Several
 * dialog actions run inside runGuarded, which turns an exception into errorOccurred.
 */
#include "platform/report/preview_widget.h"

#include "platform/report/export_job.h"
#include "platform/report/mail_export_dialog.h"
#include "platform/report/page_setup_dialog.h"
#include "platform/report/preview_page_view.h"
#include "platform/report/report.h"
#include "platform/report/report_error.h"
#include "platform/report/report_export.h"
#include "platform/report/report_printer.h"
#include "platform/report/thread_prepare_job.h"
#include "platform/ui/job_progress_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

namespace {

// Ascending order is needed: zoomIn takes the first step above the zoom, zoomOut walks backwards
// to the first one below. Index 3 must stay 1.0, the choice preselected in buildToolBar.
const double zoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

QAction* toolAction(QToolBar* toolBar, const char* name, const QString& text, QStyle::StandardPixmap icon)
{
    QAction* action = toolBar->addAction(toolBar->style()->standardIcon(icon), text);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(text);
    return action;
}

} // namespace

// The outline is made before buildToolBar, which connects an action to it, and the page number and
// total exist before refreshPage writes to them. The child widgets belong to their Qt parents, so
// the destructor has nothing to delete.
PreviewWidget::PreviewWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbPreview"));
    layout->addWidget(m_toolBar);
    auto* splitter = new QSplitter(this);
    m_outline = new QListWidget(splitter);
    m_outline->setObjectName(QStringLiteral("lwOutline"));
    m_outline->setVisible(false);
    connect(m_outline, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setCurrentPage(item->data(Qt::UserRole).toInt()); });
    // A click and an activation may both come for one item; the second then finds the page
    // unchanged and emits no currentPageChanged.
    connect(m_outline, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { setCurrentPage(item->data(Qt::UserRole).toInt()); });
    m_scrollArea = new QScrollArea(splitter);
    m_scrollArea->setObjectName(QStringLiteral("saPages"));
    m_scrollArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scrollArea->setBackgroundRole(QPalette::Dark);
    // Made without a parent: setWidget hands it to the scroll area, which deletes it.
    m_pageView = new PreviewPageView;
    m_scrollArea->setWidget(m_pageView);
    // The view resizes itself to its page and zoom; a resizable area would stretch it to the
    // viewport instead.
    m_scrollArea->setWidgetResizable(false);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    buildStatusLine();
    layout->addWidget(m_statusLine);
    buildToolBar();
    refreshPage();
}

PreviewWidget::~PreviewWidget() = default;

void PreviewWidget::buildToolBar()
{
    QAction* printAction = toolAction(m_toolBar, "actPrint", QStringLiteral("Imprimer"), QStyle::SP_DialogApplyButton);
    connect(printAction, &QAction::triggered, this, &PreviewWidget::printWithDialog);
    connect(toolAction(m_toolBar, "actOpen", QStringLiteral("Ouvrir un état préparé"), QStyle::SP_DialogOpenButton),
            &QAction::triggered, this, &PreviewWidget::loadWithDialog);
    QAction* saveAction =
        toolAction(m_toolBar, "actSave", QStringLiteral("Enregistrer l'état préparé"), QStyle::SP_DialogSaveButton);
    connect(saveAction, &QAction::triggered, this, &PreviewWidget::saveWithDialog);
    QAction* exportAction = toolAction(m_toolBar, "actExport", QStringLiteral("Exporter"), QStyle::SP_DriveFDIcon);
    connect(exportAction, &QAction::triggered, this, &PreviewWidget::exportWithDialog);
    m_waitForPages = {printAction, saveAction, exportAction};
    m_mail = toolAction(m_toolBar, "actMail", QStringLiteral("Courrier électronique..."), QStyle::SP_CommandLink);
    connect(m_mail, &QAction::triggered, this, &PreviewWidget::mailWithDialog);
    m_pageSetup =
        toolAction(m_toolBar, "actPageSetup", QStringLiteral("Mise en page"), QStyle::SP_FileDialogDetailedView);
    connect(m_pageSetup, &QAction::triggered, this, &PreviewWidget::pageSetupWithDialog);
    QAction* outlineAction =
        toolAction(m_toolBar, "actOutline", QStringLiteral("Sommaire"), QStyle::SP_FileDialogListView);
    outlineAction->setCheckable(true);
    connect(outlineAction, &QAction::toggled, m_outline, &QWidget::setVisible);
    m_toolBar->addSeparator();
    connect(toolAction(m_toolBar, "actZoomOut", QStringLiteral("Zoom arrière"), QStyle::SP_ArrowDown),
            &QAction::triggered, this, &PreviewWidget::zoomOut);
    m_zoomChoice = new QComboBox(m_toolBar);
    m_zoomChoice->setObjectName(QStringLiteral("cbZoom"));
    for (double step : zoomSteps)
        m_zoomChoice->addItem(QStringLiteral("%1 %").arg(qRound(step * 100)), step);
    // 0 marks the choice worked out from the viewport's width; the real steps are above 0.
    m_zoomChoice->addItem(QStringLiteral("Largeur de page"), 0.0);
    m_zoomChoice->setCurrentIndex(3);
    m_toolBar->addWidget(m_zoomChoice);
    // activated comes from the user's choice alone, so a setCurrentIndex made by the code does not
    // set the zoom a second time.
    connect(m_zoomChoice, &QComboBox::activated, this, [this](int index) {
        const double step = m_zoomChoice->itemData(index).toDouble();
        step > 0 ? setZoom(step) : fitPageWidth();
    });
    connect(toolAction(m_toolBar, "actZoomIn", QStringLiteral("Zoom avant"), QStyle::SP_ArrowUp), &QAction::triggered,
            this, &PreviewWidget::zoomIn);
    m_toolBar->addSeparator();
    m_findText = new QLineEdit(m_toolBar);
    m_findText->setObjectName(QStringLiteral("edFind"));
    m_findText->setPlaceholderText(QStringLiteral("Rechercher"));
    m_findText->setMaximumWidth(160);
    m_toolBar->addWidget(m_findText);
    auto* find =
        toolAction(m_toolBar, "actFind", QStringLiteral("Rechercher le suivant"), QStyle::SP_FileDialogContentsView);
    connect(find, &QAction::triggered, this, [this] { findNext(m_findText->text()); });
    connect(m_findText, &QLineEdit::returnPressed, find, &QAction::trigger);
    m_toolBar->addSeparator();
    connect(toolAction(m_toolBar, "actFirst", QStringLiteral("Première page"), QStyle::SP_MediaSkipBackward),
            &QAction::triggered, this, [this] { setCurrentPage(1); });
    // On page 1 this asks for page 0, which setCurrentPage brings back to 1.
    connect(toolAction(m_toolBar, "actPrior", QStringLiteral("Page précédente"), QStyle::SP_MediaSeekBackward),
            &QAction::triggered, this, [this] { setCurrentPage(m_currentPage - 1); });
    m_pageNumber = new QSpinBox(m_toolBar);
    m_pageNumber->setObjectName(QStringLiteral("sePage"));
    m_toolBar->addWidget(m_pageNumber);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int page) { setCurrentPage(page); });
    m_pageTotal = new QLabel(m_toolBar);
    m_pageTotal->setObjectName(QStringLiteral("lbPageCount"));
    m_toolBar->addWidget(m_pageTotal);
    connect(toolAction(m_toolBar, "actNext", QStringLiteral("Page suivante"), QStyle::SP_MediaSeekForward),
            &QAction::triggered, this, [this] { setCurrentPage(m_currentPage + 1); });
    connect(toolAction(m_toolBar, "actLast", QStringLiteral("Dernière page"), QStyle::SP_MediaSkipForward),
            &QAction::triggered, this, [this] { setCurrentPage(pageCount()); });
}

// Drops the connections to the former report and the preview's own pages before showing the new
// one. The page number goes back to 0 so that setCurrentPage(1) counts as a change and emits
// currentPageChanged even when page 1 was shown before.
void PreviewWidget::setReport(Report* report)
{
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    m_ownPages.clear();
    m_currentPage = 0;
    if (report) {
        // The page view points into the report's pages: new pages or a
        // report that goes away must not leave it pointing at freed memory.
        connect(report, &Report::prepared, this, [this] {
            refreshOutline();
            setCurrentPage(qMax(1, m_currentPage));
            updateActions();
        });
        // When destroyed() is emitted the QPointer is already null, so pageCount() no longer asks
        // the report for its pages.
        connect(report, &QObject::destroyed, this, [this] {
            m_outline->clear();
            m_pageView->setPage(nullptr);
            m_currentPage = 0;
            refreshPage();
            updateActions();
        });
    }
    refreshOutline();
    setCurrentPage(1);
    updateActions();
}

// With m_report null, preparedReport() falls back to the copy in m_ownPages outside a preparation,
// and page setup is off because there is no template to prepare again.
void PreviewWidget::setPreparedReport(const PreparedReport& pages)
{
    m_report = nullptr;
    m_ownPages = pages;
    m_currentPage = 0;
    refreshOutline();
    setCurrentPage(1);
    updateActions();
}

// One entry in reportPageCounts means one preparation since the pages were last cleared; counts of
// {3, 2} are accumulated pages and refuse the setup. The template must have a page because
// pageSetupWithDialog reads the first one.
bool PreviewWidget::canSetUpPages() const
{
    return m_report && m_report->reportPageCounts().size() == 1 && !m_report->reportTemplate().pages.empty();
}

// Has to be called after a change of report, pages, mail account or preparation, since the actions
// do not follow that state by themselves. Mail also needs an account and at least one page; print,
// save and export depend on the preparation alone.
void PreviewWidget::updateActions()
{
    const bool complete = !preparing();
    m_pageSetup->setEnabled(complete && canSetUpPages());
    m_mail->setEnabled(complete && bool(m_mailAccount) && pageCount() > 0);
    for (QAction* action : std::as_const(m_waitForPages))
        action->setEnabled(complete);
}

void PreviewWidget::buildStatusLine()
{
    m_statusLine = new QWidget(this);
    m_statusLine->setObjectName(QStringLiteral("pnStatus"));
    auto* line = new QHBoxLayout(m_statusLine);
    line->setContentsMargins(4, 2, 4, 2);
    m_status = new QLabel(m_statusLine);
    m_status->setObjectName(QStringLiteral("lbStatus"));
    line->addWidget(m_status, 1);
    m_cancel = new QPushButton(QStringLiteral("Annuler"), m_statusLine);
    m_cancel->setObjectName(QStringLiteral("btCancelPreparation"));
    m_cancel->setVisible(false);
    line->addWidget(m_cancel);
    // The click is a request: the line and its button stay until the job's finished signal reaches
    // preparationEnded.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_preparation)
            m_preparation->requestCancel();
    });
    m_statusLine->setVisible(false);
}

// isVisibleTo tells whether the line would show along with the preview, so the text is given even
// while the preview itself is hidden.
QString PreviewWidget::statusText() const
{
    return m_statusLine->isVisibleTo(this) ? m_status->text() : QString();
}

// Switches preparedReport() to m_livePages until the job ends. When appending to a report of 3
// pages the copy starts with those 3 and m_livePagesOfReport is 3; otherwise it starts empty and
// the current page is 0 until a page arrives. A null or finished job is ignored, as no finished
// signal would come to end this state.
void PreviewWidget::followPreparation(ThreadPrepareJob* preparation)
{
    if (!preparation || preparation->isFinished())
        return;
    m_preparation = preparation;
    // Pages appended come after those the report holds; the others replace them.
    m_livePages = preparation->appends() && m_report ? m_report->preparedReport() : PreparedReport();
    m_livePagesOfReport = m_livePages.pageCount();
    m_status->setText(QStringLiteral("Préparation de l'état"));
    m_cancel->setVisible(true);
    m_cancel->setEnabled(true);
    m_statusLine->setVisible(true);
    connect(preparation, &ThreadPrepareJob::pagesArrived, this, &PreviewWidget::takeArrivedPages);
    connect(preparation, &job::Job::textChanged, m_status, &QLabel::setText);
    connect(preparation, &job::Job::finished, this,
            [this, preparation](job::Job::Status status, const QString& message) {
                preparationEnded(preparation, int(status), message);
            });
    setCurrentPage(qMax(1, m_currentPage));
    updateActions();
}

// Appends the pages that came since the last call. With 8 live pages of which 3 are the report's,
// 5 are already known, and pagesSoFar(5) is asked for the rest.
void PreviewWidget::takeArrivedPages()
{
    if (!m_preparation)
        return;
    const int known = m_livePages.pageCount() - m_livePagesOfReport;
    std::vector<PreparedPage> arrived = m_preparation->pagesSoFar(known);
    if (arrived.empty())
        return;
    auto& pages = m_livePages.pages();
    // insert may reallocate the vector, which would leave the view's pointer on freed memory.
    // Comparing the address before and after tells whether the pointer has to be renewed; if not,
    // the view keeps its page and its search outline.
    const PreparedPage* before = pages.data();
    pages.insert(pages.end(), std::make_move_iterator(arrived.begin()), std::make_move_iterator(arrived.end()));
    // Only when the pages moved (or the first came) is the page shown set again.
    if (pages.data() != before || m_currentPage == 0)
        setCurrentPage(qMax(1, m_currentPage));
    else
        refreshPageCount();
}

// Goes back from the live pages to the report's, or to m_ownPages without a report. A signal from
// a job that is no longer the one followed is ignored. m_livePages is emptied while the view still
// points into it, so setCurrentPage below has to run before the view paints again.
void PreviewWidget::preparationEnded(ThreadPrepareJob* preparation, int status, const QString& message)
{
    if (preparation != m_preparation)
        return;
    m_preparation = nullptr;
    m_livePages.clear();
    m_livePagesOfReport = 0;
    m_cancel->setVisible(false);
    const auto ending = job::Job::Status(status);
    // A cancelled job for which interrupted() is false ends like a successful one, with the status
    // line hidden.
    if (ending == job::Job::Status::Cancelled && preparation->interrupted()) {
        m_status->setText(interruptedMessage());
        m_statusLine->setVisible(true);
    } else if (ending == job::Job::Status::Failed) {
        // The failure itself reaches whoever started the job.
        m_status->setText(message);
        m_statusLine->setVisible(true);
    } else {
        m_status->clear();
        m_statusLine->setVisible(false);
    }
    refreshOutline();
    setCurrentPage(qMax(1, m_currentPage));
    updateActions();
}

// Changes the template held in memory, then prepares it anew without appending. prepare() emits
// prepared(), and the slot connected in setReport shows the new pages.
void PreviewWidget::applyPageSettings(const PageSettings& settings)
{
    if (!canSetUpPages())
        throw ReportError(QStringLiteral("La mise en page ne s'applique qu'à un état préparé ici d'un seul modèle"));
    for (ReportPage& page : m_report->reportTemplate().pages)
        settings.applyTo(page);
    m_report->prepare();
}

void PreviewWidget::pageSetupWithDialog()
{
    if (!canSetUpPages())
        return;
    // The dialog starts from the first page's settings; accepting it applies them to all pages of
    // the template.
    PageSetupDialog dialog(PageSettings::of(m_report->reportTemplate().pages.front()), this);
    if (dialog.exec() == QDialog::Accepted)
        runGuarded([this, &dialog] { applyPageSettings(dialog.settings()); });
}

void PreviewWidget::setMailAccountProvider(std::function<MailAccount()> provider)
{
    m_mailAccount = std::move(provider);
    updateActions();
}

// Builds the job without starting it, so that mailWithDialog can attach its progress dialog first.
// The preview is its parent, and the job is deleted after it finishes, so a caller must not keep
// the pointer beyond that. Raises ReportError when no account provider is set.
MailJob* PreviewWidget::makeMailJob(const MailRequest& request)
{
    if (!m_mailAccount)
        throw ReportError(QStringLiteral("Aucun serveur de messagerie n'est indiqué pour l'envoi des états"));
    auto* sending = new MailJob(preparedReport(), request, m_mailAccount(), windowTitle(), this);
    connect(sending, &job::Job::finished, this, [this, sending](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Failed)
            emit errorOccurred(message);
        // Deletion is deferred because the job is still emitting the signal that led here.
        sending->deleteLater();
    });
    return sending;
}

job::Job* PreviewWidget::sendByMail(const MailRequest& request)
{
    MailJob* sending = makeMailJob(request);
    sending->start();
    return sending;
}

void PreviewWidget::mailWithDialog()
{
    if (!m_mailAccount || pageCount() == 0)
        return;
    MailExportDialog dialog(windowTitle(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // runGuarded calls the lambda before it returns, so the reference to the local dialog stays
    // valid.
    runGuarded([this, &dialog] {
        MailJob* sending = makeMailJob(dialog.request());
        ui::JobProgressDialog::follow(sending, QStringLiteral("Envoi de l'état par courrier"), this);
        sending->start();
    });
}

// Live pages come first during a preparation, then the report's, then the preview's own. The
// reference names another object once the source changes, so it must not be kept across such a
// change.
const PreparedReport& PreviewWidget::preparedReport() const
{
    if (m_preparation)
        return m_livePages;
    return m_report ? m_report->preparedReport() : m_ownPages;
}

// First pages are running sums: counts of {3, 0, 2} give entries at pages 1 and 4. A report
// without pages gets no entry, yet the index still passes over it and so stays in step with
// reportNames.
void PreviewWidget::refreshOutline()
{
    m_outline->clear();
    if (!m_report)
        return;
    int firstPage = 1;
    const auto& counts = m_report->reportPageCounts();
    for (size_t index = 0; index < counts.size(); ++index) {
        if (counts[index] > 0) {
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 (page %2)").arg(m_report->reportNames().value(int(index))).arg(firstPage),
                m_outline);
            item->setData(Qt::UserRole, firstPage);
        }
        firstPage += counts[index];
    }
}

// With 5 pages, 0 becomes 1 and 9 becomes 5; without pages the number is 0. The view is refreshed
// even when the number stays the same, because the page may now lie at another address, while the
// signal is kept for a real change.
void PreviewWidget::setCurrentPage(int page)
{
    const int bounded = pageCount() == 0 ? 0 : qBound(1, page, pageCount());
    const bool changed = bounded != m_currentPage;
    m_currentPage = bounded;
    refreshPage();
    if (changed)
        emit currentPageChanged(m_currentPage);
}

// The pointer handed over stays valid until the page vector changes or is replaced; code that does
// so has to come back here, usually through setCurrentPage.
void PreviewWidget::refreshPage()
{
    const PreparedPage* page = m_currentPage > 0 ? &preparedReport().pages()[size_t(m_currentPage - 1)] : nullptr;
    m_pageView->setPage(page);
    refreshPageCount();
}

void PreviewWidget::refreshPageCount()
{
    // Unblocked, setRange and setValue would emit valueChanged and call setCurrentPage again in
    // the middle of the update.
    const QSignalBlocker blocker(m_pageNumber);
    m_pageNumber->setRange(pageCount() == 0 ? 0 : 1, pageCount());
    m_pageNumber->setValue(m_currentPage);
    m_pageTotal->setText(QStringLiteral(" / %1 ").arg(pageCount()));
}

double PreviewWidget::zoom() const
{
    return m_pageView->zoom();
}

void PreviewWidget::setZoom(double zoom)
{
    m_pageView->setZoom(zoom);
    const QSignalBlocker blocker(m_zoomChoice);
    // The zoom is read back from the view because the view limits it to 0.1 to 8.
    const int index = m_zoomChoice->findData(m_pageView->zoom());
    if (index >= 0)
        m_zoomChoice->setCurrentIndex(index);
    else
        m_zoomChoice->setEditText(QStringLiteral("%1 %").arg(qRound(m_pageView->zoom() * 100)));
}

// From 1.1 this goes to 1.25. The margin of 1e-6 keeps a zoom equal to a step from choosing that
// same step again; at 4.0 or more nothing changes.
void PreviewWidget::zoomIn()
{
    for (double step : zoomSteps)
        if (step > zoom() + 1e-6) {
            setZoom(step);
            return;
        }
}

// From 1.1 this goes to 1.0; at 0.25 or less nothing changes.
void PreviewWidget::zoomOut()
{
    for (auto it = std::rbegin(zoomSteps); it != std::rend(zoomSteps); ++it)
        if (*it < zoom() - 1e-6) {
            setZoom(*it);
            return;
        }
}

// Divides the free width by the page's width in pixels at zoom 1. A viewport of 830 pixels and a
// page of 800 units at 96 dpi give 800 / 800 = 1.0. The 30 pixels held back cover the desk's 12 on
// each side, with 6 to spare.
void PreviewWidget::fitPageWidth()
{
    if (m_currentPage == 0)
        return;
    const PreparedPage& page = preparedReport().pages()[size_t(m_currentPage - 1)];
    const double available = m_scrollArea->viewport()->width() - 30;
    setZoom(available / (page.widthUnits() * logicalDpiX() / 96.0));
}

// The search resumes from m_foundPage and m_foundItem: after a hit on page 3, item 4, the next
// call begins at item 5 of page 3, then goes on at item 0 of page 4. A new text begins at the
// current page. An empty text returns false and leaves the search position alone.
bool PreviewWidget::findNext(const QString& what)
{
    if (what.isEmpty())
        return false;
    if (what != m_lastSearch) {
        m_lastSearch = what;
        m_foundPage = qMax(1, m_currentPage);
        m_foundItem = -1;
    }
    const auto& pages = preparedReport().pages();
    for (int page = m_foundPage; page <= int(pages.size()); ++page) {
        const auto& items = pages[size_t(page - 1)].items;
        for (int item = page == m_foundPage ? m_foundItem + 1 : 0; item < int(items.size()); ++item) {
            if (items[size_t(item)].kind == PreparedItem::Kind::Text
                && items[size_t(item)].text.contains(what, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                setCurrentPage(page);
                // Has to follow setCurrentPage, since setting the view's page clears the outline.
                m_pageView->setHighlight(items[size_t(item)].rect);
                const QRectF shown(items[size_t(item)].rect.topLeft() * m_pageView->scale(), QSizeF(1, 1));
                m_scrollArea->ensureVisible(int(shown.x()), int(shown.y()) + 12, 50, 80);
                return true;
            }
        }
    }
    // Without a further hit the position goes back to the top, so asking for the same text again
    // starts from page 1.
    m_foundPage = 1;
    m_foundItem = -1;
    return false;
}

// The report and the listeners are told after the printing; if it throws, neither is reached.
// Loaded pages have no report to tell.
void PreviewWidget::print(QPrinter& printer)
{
    ReportPrinter::print(preparedReport(), printer);
    if (m_report)
        m_report->notifyPrinted();
    emit printed();
}

// The job lives on the stack, so it has to end within this call; rethrowError then passes its
// failure on to the caller as an exception.
void PreviewWidget::exportToFile(const QString& path)
{
    ExportJob job(preparedReport(), path, windowTitle());
    job.exec();
    job.rethrowError();
}

void PreviewWidget::saveToFile(const QString& path)
{
    preparedReport().saveFile(path);
}

// Reading into a local first means that a file that fails to load leaves the shown pages as they
// are.
void PreviewWidget::loadFromFile(const QString& path)
{
    PreparedReport loaded;
    loaded.loadFile(path);
    setPreparedReport(loaded);
}

// Calls the action at once, so lambdas may capture locals by reference. ReportError gives its text
// through message(), while what() of the other standard exceptions is read in the local 8-bit
// encoding.
void PreviewWidget::runGuarded(const std::function<void()>& action)
{
    // Nothing may leave a slot called by the event loop.
    try {
        action();
    } catch (const ReportError& error) {
        emit errorOccurred(error.message());
    } catch (const std::exception& error) {
        emit errorOccurred(QString::fromLocal8Bit(error.what()));
    }
}

void PreviewWidget::printWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    // The upper bound is at least 1, so the range stays valid when there are no pages.
    dialog.setMinMax(1, qMax(1, pageCount()));
    if (dialog.exec() == QDialog::Accepted)
        runGuarded([this, &printer] { print(printer); });
}

void PreviewWidget::exportWithDialog()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Exporter l'état"), QString(), ReportExport::fileFilter());
    if (path.isEmpty())
        return;
    // The preview stays usable while the pages are written; closing it stops the export.
    auto* exporting = new ExportJob(preparedReport(), path, windowTitle(), this);
    // The progress dialog and the finished handler are attached before start(), so that even an
    // early end reaches them.
    ui::JobProgressDialog::follow(exporting, QStringLiteral("Export de l'état"), this);
    connect(exporting, &job::Job::finished, this, [this, exporting](job::Job::Status status, const QString& message) {
        if (status == job::Job::Status::Failed)
            emit errorOccurred(message);
        exporting->deleteLater();
    });
    exporting->start();
}

void PreviewWidget::saveWithDialog()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer l'état préparé"), QString(),
                                                      QStringLiteral("Etat préparé (*.tpr)"));
    // An empty path means that the user cancelled the file dialog.
    if (!path.isEmpty())
        runGuarded([this, &path] { saveToFile(path); });
}

void PreviewWidget::loadWithDialog()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Ouvrir un état préparé"), QString(),
                                                      QStringLiteral("Etat préparé (*.tpr)"));
    if (!path.isEmpty())
        runGuarded([this, &path] { loadFromFile(path); });
}

} // namespace report
