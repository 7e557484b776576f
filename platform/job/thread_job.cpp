/*
 * Calls perform() on a new thread at launch; run() hands the job itself to the work as its
 * Progress.
 */
#include "platform/job/thread_job.h"

#include <QThread>

namespace job {

ThreadJob::ThreadJob(Work work, QObject* parent) : Job(parent), m_work(std::move(work)) {}

ThreadJob::~ThreadJob()
{
    if (!m_thread)
        return;
    requestCancel();
    // The thread uses this and m_work, so it must end before they are destroyed.
    m_thread->wait();
}

void ThreadJob::launch()
{
    m_thread.reset(QThread::create([this] { perform(); }));
    m_thread->setObjectName(QStringLiteral("ThreadJob"));
    m_thread->start();
}

void ThreadJob::run()
{
    m_work(*this);
}

} // namespace job
