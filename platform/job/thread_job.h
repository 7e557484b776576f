#pragma once
// A job whose work runs on a thread of its own: work that touches no object
// of the main thread (a file export from a copy of the pages, a transfer).
// The work is a function that owns, or copies, what it uses, since it may
// still run while the object that made the job goes away; destroying a
// running job asks it to cancel and waits for its thread.

#include "platform/job/job.h"

#include <functional>
#include <memory>

namespace job {

class ThreadJob : public Job {
    Q_OBJECT
public:
    using Work = std::function<void(Progress& progress)>;

    explicit ThreadJob(Work work, QObject* parent = nullptr);
    ~ThreadJob() override;

protected:
    void launch() override;
    void run() final;

private:
    Work m_work;
    std::unique_ptr<QThread> m_thread;
};

} // namespace job
