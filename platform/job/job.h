#pragma once
// A piece of long work that windows can follow and stop (a backup, an export,
// a transfer, a report). start() hands the work to the place the kind of job
// runs it (a thread of its own, a database worker, the job's own thread);
// progress (done of total, and a text) and the end come back on the job's own
// thread through queued calls; a cancel request, from any thread, is seen by
// the work at its next step; finished() says once how the job ended, with the
// failure's message when it failed.

#include "platform/job/progress.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>

class QThread;

namespace job {

class Job : public QObject, public Progress {
    Q_OBJECT
public:
    enum class Status { Ready, Running, Succeeded, Cancelled, Failed };
    Q_ENUM(Status)

    ~Job() override;

    // Once, on the job's thread; returns at once, finished() comes later.
    void start();
    // Starts the job if it has not started and waits for its end; true when it succeeded.
    virtual bool exec();
    // Keeps the event loop running (user input excluded, so that nothing new
    // starts meanwhile) until the job has ended.
    void waitForFinished();

    // Safe from any thread; the work stops at its next step.
    void requestCancel();
    bool cancelRequested() const override { return m_cancelRequested.load(); }

    // As the job's thread last heard.
    Status status() const { return m_status; }
    bool isRunning() const { return m_status == Status::Running; }
    bool isFinished() const;
    bool succeeded() const { return m_status == Status::Succeeded; }
    // The failure's message (a DatabaseError's, a ReportError's...), empty unless failed.
    QString errorMessage() const { return m_errorMessage; }
    // What the work raised when it failed, or when it stopped on a cancel.
    std::exception_ptr error() const { return m_error; }
    // Raises that again, typed as it was thrown, for callers that wait for the job.
    void rethrowError() const;
    qint64 done() const { return m_done; }
    qint64 total() const { return m_total; }
    QString text() const { return m_text; }

    // Whether the work is running at this moment on the calling thread, below
    // the caller: waiting for such a job from here could never end.
    bool isPerformingHere() const;

    // Progress: for the work, from the thread it runs on.
    void setProgress(qint64 done, qint64 total) override;
    void setText(const QString& text) override;

signals:
    void started();
    void progressChanged(qint64 done, qint64 total);
    void textChanged(const QString& text);
    void cancelRequestReceived();
    // The one end of every job: Succeeded, Cancelled or Failed with its message.
    void finished(job::Job::Status status, const QString& errorMessage);

protected:
    explicit Job(QObject* parent = nullptr);

    // Hands the work to where this kind of job runs it; there, perform() runs it.
    virtual void launch() = 0;
    // The work. Work that stops on a cancel ends through checkCancelled();
    // any other exception makes a failed job.
    virtual void run() = 0;
    // Told of the first cancel request, on the thread that asked (to stop a
    // running statement or transfer at once).
    virtual void cancelling() {}

    // Runs run() on the calling thread and reports its end on the job's thread.
    void perform();
    // Ends a job whose work could not be handed over.
    void failWithoutRunning(const QString& message);
    bool onJobThread() const;

private:
    void finish(Status status, std::exception_ptr error, const QString& message);
    void postDelivery();
    void deliverProgress();

    Status m_status = Status::Ready;
    std::atomic_bool m_cancelRequested{false};
    std::atomic<QThread*> m_performingThread{nullptr};
    std::exception_ptr m_error;
    QString m_errorMessage;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_text;

    // What the work reported and the job's thread has not heard yet.
    mutable QMutex m_pendingMutex;
    qint64 m_pendingDone = 0;
    qint64 m_pendingTotal = 0;
    QString m_pendingText;
    bool m_pendingProgress = false;
    bool m_pendingTextChanged = false;
    bool m_deliveryPosted = false;
};

} // namespace job
