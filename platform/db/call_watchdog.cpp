#include "platform/db/call_watchdog.h"

#include "platform/db/call_watch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace db {

namespace {

// Often enough that a call is ended within a fraction of a second of its
// limit, rarely enough to cost nothing.
constexpr std::chrono::milliseconds kLookInterval{250};

std::atomic<int>& defaultLimit()
{
    static std::atomic<int> seconds{60};
    return seconds;
}

} // namespace

CallWatchdog& CallWatchdog::instance()
{
    // Never destroyed: attachments of static objects may still go away
    // after every static of this file, and the thread ends with the process.
    static CallWatchdog* watchdog = new CallWatchdog;
    return *watchdog;
}

int CallWatchdog::defaultLimitSeconds()
{
    return defaultLimit().load(std::memory_order_relaxed);
}

void CallWatchdog::setDefaultLimitSeconds(int seconds)
{
    defaultLimit().store(std::max(seconds, 0), std::memory_order_relaxed);
}

void CallWatchdog::watch(const std::shared_ptr<CallWatch>& watch)
{
    const std::lock_guard lock(m_mutex);
    m_watches.push_back(watch);
    // Started with the first server attachment: a program on the embedded
    // engine alone never has the thread.
    if (!m_threadStarted) {
        std::thread([this] { look(); }).detach();
        m_threadStarted = true;
    }
}

void CallWatchdog::unwatch(const std::shared_ptr<CallWatch>& watch)
{
    const std::lock_guard lock(m_mutex);
    m_watches.erase(std::remove(m_watches.begin(), m_watches.end(), watch), m_watches.end());
}

void CallWatchdog::look()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, kLookInterval);
        const auto now = CallWatch::Clock::now();
        for (const std::shared_ptr<CallWatch>& watch : m_watches)
            watch->abortIfOverdue(now);
    }
}

} // namespace db
