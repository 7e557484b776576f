/*
 * Takes one piece of work from start() to finished(), whichever thread the work runs on. launch()
 * arranges for perform() to be called; perform() turns the outcome, exceptions included, into a
 * status and passes it to finish() on the job's thread. Progress waits in fields guarded by a
 * mutex until deliverProgress() publishes it. The cancel flag and the performing thread are
 * atomics, as other threads read or set them.
 */
#include "platform/job/job.h"

#include "platform/os/soft_assert.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

#include <stdexcept>
#include <utility>

namespace job {

Job::Job(QObject* parent) : QObject(parent) {}

Job::~Job() = default;

bool Job::onJobThread() const
{
    return QThread::currentThread() == thread();
}

bool Job::isFinished() const
{
    return m_status == Status::Succeeded || m_status == Status::Cancelled || m_status == Status::Failed;
}

bool Job::isPerformingHere() const
{
    return m_performingThread.load() == QThread::currentThread();
}

void Job::start()
{
    TAMRO_ASSERT(m_status == Status::Ready, return );
    TAMRO_ASSERT(onJobThread(), return );
    // Set before launch(), which may run the work at once on this thread: finish() accepts only a
    // running job.
    m_status = Status::Running;
    emit started();
    launch();
}

bool Job::exec()
{
    if (m_status == Status::Ready)
        start();
    waitForFinished();
    return succeeded();
}

void Job::waitForFinished()
{
    TAMRO_ASSERT(!isPerformingHere(), return );
    TAMRO_ASSERT(QCoreApplication::instance(), return );
    // On the job's thread the end of work done elsewhere arrives through the event loop, so it
    // cannot slip in between this test and the connect. A job that has already ended skips the
    // loop.
    while (isRunning()) {
        QEventLoop loop;
        connect(this, &Job::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

void Job::requestCancel()
{
    // The exchange lets only the first request through, so cancelling() is called once even when
    // several threads ask together.
    if (m_cancelRequested.exchange(true))
        return;
    cancelling();
    if (onJobThread())
        emit cancelRequestReceived();
    else
        QMetaObject::invokeMethod(
            this, [this] { emit cancelRequestReceived(); }, Qt::QueuedConnection);
}

void Job::rethrowError() const
{
    if (m_error)
        std::rethrow_exception(m_error);
}

void Job::setProgress(qint64 done, qint64 total)
{
    {
        QMutexLocker lock(&m_pendingMutex);
        m_pendingDone = done;
        m_pendingTotal = total;
        m_pendingProgress = true;
    }
    postDelivery();
}

void Job::setText(const QString& text)
{
    {
        QMutexLocker lock(&m_pendingMutex);
        m_pendingText = text;
        m_pendingTextChanged = true;
    }
    postDelivery();
}

// Work on another thread may report thousands of times a second: one queued
// delivery at a time carries the latest values, so the queue never floods.
void Job::postDelivery()
{
    if (onJobThread()) {
        deliverProgress();
        return;
    }
    {
        QMutexLocker lock(&m_pendingMutex);
        if (m_deliveryPosted)
            return;
        m_deliveryPosted = true;
    }
    QMetaObject::invokeMethod(
        this, [this] { deliverProgress(); }, Qt::QueuedConnection);
}

void Job::deliverProgress()
{
    qint64 done = 0;
    qint64 total = 0;
    QString text;
    bool progressArrived = false;
    bool textArrived = false;
    {
        QMutexLocker lock(&m_pendingMutex);
        // Cleared under the same lock that copies the values: a report made after this point posts
        // a new delivery, so the latest one is not lost.
        m_deliveryPosted = false;
        progressArrived = std::exchange(m_pendingProgress, false);
        textArrived = std::exchange(m_pendingTextChanged, false);
        done = m_pendingDone;
        total = m_pendingTotal;
        text = m_pendingText;
    }
    // Signals go out after the lock is released, since a slot may report progress itself and the
    // mutex is not recursive.
    if (textArrived && text != m_text) {
        m_text = text;
        emit textChanged(m_text);
    }
    // If 3 of 10 and then 4 of 10 are reported before a delivery, only progressChanged(4, 10) is
    // emitted.
    if (progressArrived && (done != m_done || total != m_total)) {
        m_done = done;
        m_total = total;
        emit progressChanged(m_done, m_total);
    }
}

void Job::perform()
{
    m_performingThread.store(QThread::currentThread());
    Status end = Status::Succeeded;
    std::exception_ptr error;
    QString message;
    try {
        // A job cancelled before its work began does none of it.
        checkCancelled();
        run();
    } catch (const Cancelled&) {
        end = Status::Cancelled;
        error = std::current_exception();
    } catch (const std::exception& failure) {
        // A failure that follows a cancel request is how the work stopped.
        end = cancelRequested() ? Status::Cancelled : Status::Failed;
        error = std::current_exception();
        message = QString::fromUtf8(failure.what());
    } catch (...) {
        end = cancelRequested() ? Status::Cancelled : Status::Failed;
        error = std::current_exception();
        message = QStringLiteral("Erreur inattendue");
    }
    m_performingThread.store(nullptr);
    if (end != Status::Failed)
        message.clear();
    if (onJobThread())
        finish(end, error, message);
    else
        QMetaObject::invokeMethod(
            this, [this, end, error, message] { finish(end, error, message); }, Qt::QueuedConnection);
}

void Job::failWithoutRunning(const QString& message)
{
    finish(Status::Failed, std::make_exception_ptr(std::runtime_error(message.toStdString())), message);
}

void Job::finish(Status status, std::exception_ptr error, const QString& message)
{
    // An end is accepted only while running, so a second one cannot replace the first or emit
    // finished() again.
    TAMRO_ASSERT(isRunning(), return );
    // The last progress reaches the windows before the end does.
    deliverProgress();
    m_error = error;
    m_errorMessage = message;
    m_status = status;
    emit finished(m_status, m_errorMessage);
}

} // namespace job
