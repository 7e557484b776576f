#pragma once
// The report preview: prepared pages one at a time with zoom, page
// navigation, find, print, export and the save and load of prepared reports.
// The application hosts it in an MDI window; errors are reported through
// errorOccurred (this layer shows no message box).

#include "platform/report/mail_job.h"
#include "platform/report/page_settings.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"

#include <functional>

#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {

class PreviewPageView;
class ThreadPrepareJob;

class PreviewWidget : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWidget(QWidget* parent = nullptr);
    ~PreviewWidget() override;

    // Shows the report's prepared pages; its printed() is signalled after printing.
    void setReport(Report* report);
    Report* report() const { return m_report; }
    // Shows a copy of pages that belong to no report (a loaded prepared report).
    void setPreparedReport(const PreparedReport& pages);
    const PreparedReport& preparedReport() const;

    int pageCount() const { return preparedReport().pageCount(); }
    int currentPage() const { return m_currentPage; } // from 1; 0 when empty
    void setCurrentPage(int page);
    double zoom() const;
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitPageWidth();

    // Finds the next text holding what (without case) after the last found,
    // going to its page; false when there is none.
    bool findNext(const QString& what);

    void print(QPrinter& printer);
    // Raise ReportError; the actions catch it and emit errorOccurred. The
    // export runs as an ExportJob: the window paints meanwhile, and a failed
    // export leaves no partial file.
    void exportToFile(const QString& path);
    void saveToFile(const QString& path);
    void loadFromFile(const QString& path);

    // Page setup: prepares the report again with the settings on every page
    // of its template (the file is not changed). Only for the pages of one
    // template prepared here, not for loaded or accumulated pages.
    bool canSetUpPages() const;
    void applyPageSettings(const PageSettings& settings);

    // The mail server and sender the host knows; without it the e-mail
    // export is disabled.
    void setMailAccountProvider(std::function<MailAccount()> provider);
    // Exports the pages in the request's format and sends them; the job is
    // the preview's, already started. Its failure reaches errorOccurred.
    job::Job* sendByMail(const MailRequest& request);

    // Shows the pages of the report's preparation as they come, with its
    // progress and a cancel; printing and the exports wait for its end. A
    // cancelled preparation's pages stay, the status line saying so.
    void followPreparation(ThreadPrepareJob* preparation);
    bool preparing() const { return !m_preparation.isNull(); }
    // "Préparation interrompue" after a cancel, the progress meanwhile.
    QString statusText() const;
    static QString interruptedMessage() { return QStringLiteral("Préparation interrompue"); }

    QToolBar* toolBar() const { return m_toolBar; }
    // The list of the reports the pages hold, each opening at its first page.
    QListWidget* outline() const { return m_outline; }

signals:
    void currentPageChanged(int page);
    void errorOccurred(const QString& message);
    void printed();

private:
    void buildToolBar();
    void refreshPage();
    void refreshPageCount();
    void refreshOutline();
    void printWithDialog();
    void exportWithDialog();
    void saveWithDialog();
    void loadWithDialog();
    void pageSetupWithDialog();
    void mailWithDialog();
    void updateActions();
    void buildStatusLine();
    void takeArrivedPages();
    void preparationEnded(ThreadPrepareJob* preparation, int status, const QString& message);
    MailJob* makeMailJob(const MailRequest& request);
    void runGuarded(const std::function<void()>& action);

    QPointer<Report> m_report;
    PreparedReport m_ownPages;
    int m_currentPage = 0;
    int m_foundPage = 0;
    int m_foundItem = -1;
    QString m_lastSearch;

    QToolBar* m_toolBar = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    PreviewPageView* m_pageView = nullptr;
    QListWidget* m_outline = nullptr;
    QSpinBox* m_pageNumber = nullptr;
    QLabel* m_pageTotal = nullptr;
    QComboBox* m_zoomChoice = nullptr;
    QLineEdit* m_findText = nullptr;
    QAction* m_pageSetup = nullptr;
    QList<QAction*> m_waitForPages; // print, save, export: the complete pages only
    QPointer<ThreadPrepareJob> m_preparation;
    PreparedReport m_livePages; // while preparing: the report's pages, then those arrived
    int m_livePagesOfReport = 0;
    QWidget* m_statusLine = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_cancel = nullptr;
    QAction* m_mail = nullptr;
    std::function<MailAccount()> m_mailAccount;
};

} // namespace report
