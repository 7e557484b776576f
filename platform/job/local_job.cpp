/*
 * Runs the work on the calling thread: launch() calls perform() directly when exec() has set the
 * flag, and otherwise posts it to the event loop.
 */
#include "platform/job/local_job.h"

#include <QMetaObject>

namespace job {

LocalJob::LocalJob(Work work, QObject* parent) : Job(parent), m_work(std::move(work)) {}

bool LocalJob::exec()
{
    if (status() != Status::Ready)
        return Job::exec();
    // Must come before start(), since launch() reads it.
    m_runAtOnce = true;
    start();
    return succeeded();
}

void LocalJob::launch()
{
    if (m_runAtOnce)
        perform();
    else
        QMetaObject::invokeMethod(
            this, [this] { perform(); }, Qt::QueuedConnection);
}

void LocalJob::run()
{
    m_work(*this);
}

} // namespace job
