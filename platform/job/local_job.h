#pragma once
// A job whose work runs on the job's own thread, for work that must use that
// thread's objects (the main connection's datasets a report reads). start()
// runs it at the next turn of the event loop; exec() runs it at once, without
// an event loop, so that programs without an application object can run it.
// The thread is busy meanwhile: the work's progress reaches the windows
// directly, and a progress dialog keeps them painting.

#include "platform/job/job.h"

#include <functional>

namespace job {

class LocalJob : public Job {
    Q_OBJECT
public:
    using Work = std::function<void(Progress& progress)>;

    explicit LocalJob(Work work, QObject* parent = nullptr);

    bool exec() override;

protected:
    void launch() override;
    void run() override;

private:
    Work m_work;
    bool m_runAtOnce = false;
};

} // namespace job
