#pragma once
// Told when a run of any engine starts and when it ends (however it ends), so
// that a library attached to the engine can end what a script left behind:
// open transactions, objects holding database resources.

namespace script {

class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStarting() = 0;
    // Must not throw: it runs while a failed run unwinds.
    virtual void runEnded() noexcept = 0;
};

} // namespace script
