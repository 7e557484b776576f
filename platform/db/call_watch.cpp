#include "platform/db/call_watch.h"

#include "platform/db/fb_status.h"
#include "platform/db/trace.h"

#include <ibase.h>

#include <QString>

namespace db {

CallWatch::CallWatch(Firebird::IAttachment* attachment, int limitSeconds) : m_attachment(attachment)
{
    setLimitSeconds(limitSeconds);
}

void CallWatch::forgetAttachment()
{
    const std::lock_guard lock(m_attachmentMutex);
    m_attachment = nullptr;
}

bool CallWatch::abortIfOverdue(Clock::time_point now)
{
    const bool running = m_depth.load(std::memory_order_acquire) > 0;
    const std::uint64_t sequence = m_sequence.load(std::memory_order_relaxed);
    if (!running || !m_seenRunning || sequence != m_seenSequence) {
        // Another call (or none) since the last look: its time starts now.
        m_seenRunning = running;
        m_seenSequence = sequence;
        m_seenSince = now;
        return false;
    }
    const int limit = limitSeconds();
    if (limit <= 0 || now - m_seenSince < std::chrono::seconds(limit) || aborted())
        return false;
    const std::lock_guard lock(m_attachmentMutex);
    if (!m_attachment)
        return false;
    Trace::log(Trace::Error,
               QStringLiteral("no answer from the server for %1 s: the attachment is aborted").arg(limit));
    m_aborted.store(true, std::memory_order_release);
    // Closes the connection from this side: the blocked call returns with the
    // lost-connection error, and the server rolls back what was not committed.
    FbStatus status;
    m_attachment->cancelOperation(status.get(), fb_cancel_abort);
    return true;
}

} // namespace db
