#pragma once
// Ends a call on a server attachment that the server leaves unanswered past
// its limit. A server process that is stopped (not killed) keeps its
// connections open, so a client would wait in its call until the server
// resumes, its window dead meanwhile. The watchdog's thread looks at every
// watched attachment a few times a second; a call that runs past the limit
// has its attachment aborted through the client library, and returns with
// the lost-connection error. The embedded engine runs in the process and
// cannot freeze apart from it: its attachments are not watched.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace db {

class CallWatch;

class CallWatchdog {
public:
    static CallWatchdog& instance();

    void watch(const std::shared_ptr<CallWatch>& watch);
    void unwatch(const std::shared_ptr<CallWatch>& watch);

    // Seconds a call on a new attachment may run (60 unless the installation
    // says otherwise); 0 for no limit.
    static int defaultLimitSeconds();
    static void setDefaultLimitSeconds(int seconds);

private:
    CallWatchdog() = default;
    void look();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::shared_ptr<CallWatch>> m_watches;
    bool m_threadStarted = false;
};

} // namespace db
