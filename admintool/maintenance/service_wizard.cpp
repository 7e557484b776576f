/*
 * Builds a dialog of a choice page and a results page and runs a derived wizard's work on a job
 * while the window stays live. A click on Next goes to the derived nextClicked, which can hand its
 * work to run. The work's lines come back as queued calls on the window's thread, and the finished
 * callback follows them. m_job ties the parts together: run sets it, and the buttons, reject and
 * the destructor ask it whether a run is going on.
 */
#include "admintool/maintenance/service_wizard.h"

#include "admintool/common/wyn_error.h"
#include "platform/job/thread_job.h"
#include "platform/text/code_page.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace wyn {

ServiceWizard::ServiceWizard(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle = new QLabel(this);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    m_pages = new QStackedWidget(this);
    // Holds index 0, so that the results page added below gets the index of ResultPage;
    // setChoicePage swaps it out.
    m_pages->addWidget(new QWidget(this));
    auto* results = new QWidget(this);
    auto* resultLayout = new QVBoxLayout(results);
    m_buffer = new QPlainTextEdit(results);
    m_buffer->setObjectName(QStringLiteral("Memo"));
    m_buffer->setReadOnly(true);
    m_buffer->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_status = new QLabel(results);
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    m_status->setFrameShape(QFrame::StyledPanel);
    auto* save = new QPushButton(QStringLiteral("Save to file..."), results);
    save->setObjectName(QStringLiteral("btSave"));
    connect(save, &QPushButton::clicked, this, &ServiceWizard::saveClicked);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(save);
    resultLayout->addWidget(m_buffer, 1);
    resultLayout->addLayout(statusRow);
    m_pages->addWidget(results);
    layout->addWidget(m_pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_back = new QPushButton(QStringLiteral("< &Back"), this);
    m_back->setObjectName(QStringLiteral("btBack"));
    m_next = new QPushButton(QStringLiteral("&Next >"), this);
    m_next->setObjectName(QStringLiteral("btNext"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // The check keeps a second run from starting and overwriting m_job while the first still goes
    // on.
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (!running())
            nextClicked();
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!running())
            showPage(ChoicePage);
    });
    connect(m_cancel, &QPushButton::clicked, this, &ServiceWizard::reject);
    showPage(ChoicePage);
    resize(600, 480);
}

ServiceWizard::~ServiceWizard()
{
    // The destructor blocks until the job has ended, so no run goes on past it.
    if (running()) {
        m_job->requestCancel();
        m_job->waitForFinished();
    }
}

void ServiceWizard::setChoicePage(QWidget* page)
{
    QWidget* placeholder = m_pages->widget(ChoicePage);
    // Inserting before removing keeps the indexes right: the results page moves from 1 to 2 and
    // back to 1. removeWidget does not delete the placeholder, hence deleteLater, and the current
    // page has shifted by then, hence showPage.
    m_pages->insertWidget(ChoicePage, page);
    m_pages->removeWidget(placeholder);
    placeholder->deleteLater();
    showPage(ChoicePage);
}

void ServiceWizard::setNextEnabled(bool enabled)
{
    m_next->setEnabled(enabled);
}

int ServiceWizard::currentPage() const
{
    return m_pages->currentIndex();
}

bool ServiceWizard::running() const
{
    return m_job && m_job->isRunning();
}

void ServiceWizard::waitForRun()
{
    if (m_job)
        m_job->waitForFinished();
}

void ServiceWizard::showPage(int page)
{
    // Turning the page leaves the buffer alone, so results stay readable after Back until
    // something clears them.
    m_pages->setCurrentIndex(page);
    m_title->setText(page == ChoicePage ? QStringLiteral("What do you want to do?") : QStringLiteral("Action Results"));
    m_subtitle->setText(page == ChoicePage
                            ? QStringLiteral("Choose action to perform and enter needed values and options.")
                            : QStringLiteral("Here you can review action results and save them to clipboard or file."));
    m_next->setVisible(page == ChoicePage);
    m_back->setVisible(page == ResultPage);
}

void ServiceWizard::clearBuffer()
{
    m_buffer->clear();
}

void ServiceWizard::appendLine(const QString& line)
{
    m_buffer->appendPlainText(line);
    m_buffer->verticalScrollBar()->setValue(m_buffer->verticalScrollBar()->maximum());
}

void ServiceWizard::setStatus(const QString& text)
{
    m_status->setText(text);
}

QStringList ServiceWizard::bufferLines() const
{
    const QString text = m_buffer->toPlainText();
    // Splitting an empty text would give one empty line, so an empty buffer is answered with an
    // empty list.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

QString ServiceWizard::statusText() const
{
    return m_status->text();
}

void ServiceWizard::run(Work work, std::function<void(const QString& error)> finished)
{
    QPointer<ServiceWizard> window(this);
    auto addLine = [window](const QString& line) {
        // Called on the job's thread, so the window is not touched here: the call is queued to the
        // application object, and the window pointer is tested only when the line is delivered.
        QMetaObject::invokeMethod(
            qApp,
            [window, line] {
                if (window)
                    window->appendLine(line);
            },
            Qt::QueuedConnection);
    };
    // Override cursors stack up, so this one needs the single restore in the finished handler.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_job = new job::ThreadJob([work, addLine](job::Progress& progress) { work(progress, addLine); }, this);
    connect(m_job, &job::Job::finished, this, [this, finished](job::Job::Status status, const QString& error) {
        // The lines posted before the end come first.
        QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
        QApplication::restoreOverrideCursor();
        finished(status == job::Job::Status::Failed ? error : QString());
        // The job is still emitting its signal here and cannot be deleted on the spot.
        m_job->deleteLater();
    });
    m_job->start();
}

void ServiceWizard::saveBufferTo(const QString& fileName) const
{
    QFile file(fileName);
    // Opened without the text flag, so the CR LF pairs built below are written unchanged on each
    // platform.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WynError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    QString text;
    for (const QString& line : bufferLines())
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = text::CodePage::toWindows1252(text, text::CodePage::Unrepresentable::Replace);
    // The flush is where a full disk shows: a cut file must not pass for a saved one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw WynError(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
}

void ServiceWizard::saveClicked()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // With the default suffix, a typed "results" is saved as "results.txt"; a dismissed dialog
    // writes nothing.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveBufferTo(dialog.selectedFiles().first());
}

// Escape and the window's close box end up here as well as Cancel. The wait blocks the window's
// thread, so the dialog is closed with no job running.
void ServiceWizard::reject()
{
    if (running()) {
        m_job->requestCancel();
        waitForRun();
    }
    QDialog::reject();
}

} // namespace wyn
