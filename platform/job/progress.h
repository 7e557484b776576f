#pragma once
// What long work sees of the job that runs it: where to say how far it has
// gone, and whether it was asked to stop. Safe from the thread the work runs
// on. Work run outside a job takes a null Progress and reports nothing.

#include "platform/job/cancelled.h"

#include <QString>
#include <QtGlobal>

namespace job {

class Progress {
public:
    // total is 0 while it is not known.
    virtual void setProgress(qint64 done, qint64 total) = 0;
    virtual void setText(const QString& text) = 0;
    virtual bool cancelRequested() const = 0;

    // The boundary between two steps: raises Cancelled when a cancel was asked.
    void checkCancelled() const
    {
        if (cancelRequested())
            throw Cancelled();
    }

protected:
    ~Progress() = default;
};

} // namespace job
