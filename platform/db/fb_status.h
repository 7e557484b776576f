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
    bool failed() const;
    void clear() { m_wrapper.clearException(); }
    // Raises DatabaseError when the last call failed; context names the operation for the trace.
    void check(const char* context);
    [[noreturn]] void raise(const char* context);

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

} // namespace db
