#pragma once
// What the call watchdog knows of one server attachment: whether a call is
// running on it and whether it is still the same call, the limit it may run
// for, and the attachment to abort. The thread that uses the attachment marks
// its calls (begin/end, plain stores: a database is used from one thread at a
// time); the watchdog's thread reads them.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace Firebird {
class IAttachment;
}

namespace db {

class CallWatch {
public:
    using Clock = std::chrono::steady_clock;

    CallWatch(Firebird::IAttachment* attachment, int limitSeconds);

    void begin()
    {
        m_sequence.store(m_sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        m_depth.store(m_depth.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    void end() { m_depth.store(m_depth.load(std::memory_order_relaxed) - 1, std::memory_order_release); }

    // Seconds a call may run; 0 for no limit.
    int limitSeconds() const { return m_limitSeconds.load(std::memory_order_relaxed); }
    void setLimitSeconds(int seconds) { m_limitSeconds.store(seconds < 0 ? 0 : seconds, std::memory_order_relaxed); }

    // The attachment goes away (detached or released): nothing left to abort.
    void forgetAttachment();
    // True once the watchdog has aborted the attachment.
    bool aborted() const { return m_aborted.load(std::memory_order_acquire); }

    // For the watchdog's thread: aborts the attachment when the same call has
    // run past the limit; true when it did.
    bool abortIfOverdue(Clock::time_point now);

private:
    std::atomic<std::uint64_t> m_sequence{0};
    std::atomic<int> m_depth{0};
    std::atomic<int> m_limitSeconds{0};
    std::atomic<bool> m_aborted{false};
    // Read by the watchdog's thread only.
    std::uint64_t m_seenSequence = 0;
    Clock::time_point m_seenSince;
    bool m_seenRunning = false;

    std::mutex m_attachmentMutex;
    Firebird::IAttachment* m_attachment;
};

} // namespace db
