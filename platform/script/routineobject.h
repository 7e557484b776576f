#pragma once
// A procedural value: a routine of a script taken with "@", held by a
// procedural variable or an event property and called through it.

#include "platform/script/object.h"

namespace script {

struct Program;
struct Routine;

class RoutineObject : public Object {
public:
    RoutineObject(const Routine* routine, const Program* program) : m_routine(routine), m_program(program) {}

    const Routine* routine() const { return m_routine; }
    // The compiled program the routine belongs to: only its own run may call it.
    const Program* program() const { return m_program; }

private:
    const Routine* m_routine;
    const Program* m_program;
};

} // namespace script
