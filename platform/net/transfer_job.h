#pragma once
// A transfer as a job on a thread of its own: the bytes moved are its
// progress (done and total of the current direction, total 0 while unknown),
// and its cancel stops the transfer at libcurl's next progress call, which
// raises a NetError of kind Cancelled. The transfer makes its client from the
// options it is given, whose progress handler reports to the job and still
// calls the handler the options came with.

#include "platform/job/thread_job.h"
#include "platform/net/transfer_options.h"

#include <functional>

namespace net {

class TransferJob : public job::ThreadJob {
    Q_OBJECT
public:
    using Transfer = std::function<void(const TransferOptions& options)>;

    TransferJob(TransferOptions options, Transfer transfer, QObject* parent = nullptr);
};

} // namespace net
