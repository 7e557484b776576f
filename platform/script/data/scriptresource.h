#pragma once
// A script object that holds database resources (a transaction, a statement).
// The run that created it ends them when it ends, whatever references the
// script kept: a later use raises the script error EInvalidOperation.

#include "platform/script/object.h"

#include <QString>

namespace script::data {

class ScriptResource : public Object {
public:
    using Object::Object;

    // Ends what the object holds for good (a transaction rolls back).
    virtual void release() noexcept = 0;
    bool released() const { return m_released; }

protected:
    void markReleased() { m_released = true; }
    // Raises when the run that created the object is over.
    void requireLive(const QString& member) const;

private:
    bool m_released = false;
};

} // namespace script::data
