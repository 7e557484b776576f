#pragma once
// An fbclient status object that a call fills and check() turns into a
// DatabaseError (logged under the Error trace category).

#include <firebird/Interface.h>

#include <QString>

namespace db {

class FbStatus {
public:
    FbStatus();
    ~FbStatus();
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;

    Firebird::CheckStatusWrapper* get() { return &m_wrapper; }
    // Inline, as check(): both follow every fetch of a row.
    bool failed() const
    {
        return (const_cast<Firebird::CheckStatusWrapper&>(m_wrapper).getState() & Firebird::IStatus::STATE_ERRORS) != 0;
    }
    void clear() { m_wrapper.clearException(); }
    // Raises DatabaseError when the last call failed; context names the operation for the trace.
    void check(const char* context)
    {
        if (failed())
            raise(context);
    }
    [[noreturn]] void raise(const char* context);

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

} // namespace db
