#pragma once
// The two-page frame of the maintenance and server information wizards: a
// header with title and subtitle, the choice page the wizard fills, and the
// results page with a read-only text buffer, a status panel and "Save to
// file...". The service work runs as a job on a thread of its own with an
// attachment of its own; its lines reach the buffer as they come. "Cancel"
// during a run stops it at its next line, and the wizard never closes under
// a running job.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace job {
class Job;
class Progress;
} // namespace job

namespace wyn {

class ServiceWizard : public QDialog {
    Q_OBJECT
public:
    enum Page { ChoicePage, ResultPage };
    // The work of one run, off the window's thread: addLine reaches the
    // buffer on the window's thread, in order.
    using Work = std::function<void(job::Progress& progress, const std::function<void(const QString&)>& addLine)>;

    ~ServiceWizard() override;

    int currentPage() const;
    bool running() const;
    void waitForRun();
    QStringList bufferLines() const;
    QString statusText() const;
    // The buffer's lines, CR LF ended, Windows-1252.
    void saveBufferTo(const QString& fileName) const;

    void reject() override;

protected:
    ServiceWizard(const QString& caption, QWidget* parent);

    void setChoicePage(QWidget* page);
    void setNextEnabled(bool enabled);
    // What "&Next >" does on the choice page.
    virtual void nextClicked() = 0;

    void clearBuffer();
    void appendLine(const QString& line);
    void setStatus(const QString& text);
    void showPage(int page);
    // Runs work as a job; finished gets the failure's message (empty on success or cancel).
    void run(Work work, std::function<void(const QString& error)> finished);

private:
    void saveClicked();

    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPlainTextEdit* m_buffer = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_cancel = nullptr;
    QPointer<job::Job> m_job;
};

} // namespace wyn
