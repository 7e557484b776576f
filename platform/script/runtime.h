#pragma once
// The state of one run: the frames of slots the resolved tree reads and
// writes, the step and depth counters that stop runaway scripts, and the
// statement being run (for error positions).

#include "platform/script/callcontext.h"
#include "platform/script/exceptionobject.h"
#include "platform/script/value.h"

#include <memory>
#include <vector>

namespace script {

struct Node;
struct Program;
struct Routine;

// The frames a nested routine reaches: its enclosing routine's frame, that
// routine's own enclosing frame, and so on (the static chain). Links live on
// the interpreter's stack for the length of a call.
struct StaticLink {
    const Routine* routine = nullptr;
    Value* frame = nullptr;
    const StaticLink* up = nullptr;
};

struct Runtime {
    Value* globals = nullptr;
    Value* locals = nullptr;
    const Program* program = nullptr; // the program running, whose routines @ may name
    const Routine* routine = nullptr; // whose frame locals is; null in the main block
    const StaticLink* link = nullptr; // the frames of the enclosing routines of routine
    qint64 steps = 0;
    qint64 stepLimit = 0;
    int depth = 0;
    int depthLimit = 0;
    const Node* current = nullptr;
    int gotoLabel = -1; // the label a goto is looking for while Flow::Goto unwinds
    const CallContext* context = nullptr;
    std::shared_ptr<ExceptionObject> handledException;
    // Argument lists of finished host calls, kept with their capacity so that
    // a call in a loop allocates none (a stack: calls nest inside arguments).
    std::vector<std::vector<Value>> spareArguments;
    Value temporary; // keeps a returned array alive while one of its elements is written   // for a bare "raise" in a
                     // handler
};

} // namespace script
