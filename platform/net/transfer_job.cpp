/*
 * Wraps a transfer function in a thread job: it is run with a copy of the options whose progress
 * handler feeds the job and answers for its cancel.
 */
#include "platform/net/transfer_job.h"

namespace net {

TransferJob::TransferJob(TransferOptions options, Transfer transfer, QObject* parent)
    : job::ThreadJob(
        [this, options = std::move(options), transfer = std::move(transfer)](job::Progress& progress) {
            TransferOptions reporting = options;
            reporting.onProgress = [this, &progress, handler = options.onProgress](qint64 done, qint64 total) {
                // Reported before the caller's handler runs, so the job knows the bytes even if
                // that handler waits or refuses.
                progress.setProgress(done, total);
                // A handler that refuses the transfer cancels the job with it.
                if (handler && !handler(done, total))
                    requestCancel();
                return !progress.cancelRequested();
            };
            transfer(reporting);
        },
        parent)
{}

} // namespace net
