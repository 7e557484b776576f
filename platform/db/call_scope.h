#pragma once
// Marks a call to the server on a database's attachment for the call
// watchdog, from the call's start to its return. Costs a pointer test on an
// embedded attachment and two plain stores on a server one, so that it can
// wrap every fetch.

#include "platform/db/call_watch.h"
#include "platform/db/database.h"

namespace db {

class CallScope {
public:
    explicit CallScope(const Database* database) : m_watch(database ? database->callWatch() : nullptr)
    {
        if (m_watch)
            m_watch->begin();
    }
    ~CallScope()
    {
        if (m_watch)
            m_watch->end();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    CallWatch* m_watch;
};

} // namespace db
