#pragma once
// Shows a job while it runs: its text, a progress bar (moving without end
// while the total is unknown) and "Annuler", which asks the job to cancel and
// is disabled once asked. The dialog closes itself when the job ends, and
// shows only once the job has run for the minimum duration, so that quick
// work shows nothing. For a job whose work runs on this thread, each progress
// lets the dialog paint and answer its button; the dialog is then
// application-modal, so that nothing else is clicked under the running work.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace job {
class Job;
}

namespace ui {

class JobProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit JobProgressDialog(job::Job* job, const QString& title = {}, QWidget* parent = nullptr);
    ~JobProgressDialog() override;

    // Milliseconds from the job's start before the dialog shows; 0 shows it at once.
    void setMinimumDuration(int milliseconds);
    int minimumDuration() const { return m_minimumDuration; }
    // A dialog that follows the job and deletes itself when the job ends.
    static JobProgressDialog* follow(job::Job* job, const QString& title, QWidget* parent);

    QLabel* lbText;
    QProgressBar* pbProgress;
    QPushButton* btAnnuler;

    static inline const QString DefaultTitle = QStringLiteral("Traitement en cours");
    static inline const QString CancelText = QStringLiteral("Annuler");

public slots:
    // Escape and the window's close button ask for the cancel too.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void requestCancel();
    void jobStarted();
    void showProgress(qint64 done, qint64 total);
    void showText(const QString& text);
    void showCancelRequested();
    void jobEnded();
    void showWhenDue();
    void letLocalWorkBreathe();

    QPointer<job::Job> m_job;
    QTimer* m_showTimer;
    QElapsedTimer m_sinceStart;
    int m_minimumDuration = 500;
    bool m_ended = false;
};

} // namespace ui
