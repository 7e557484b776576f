#pragma once
// A procedure or function of the script: its heading and its frame layout
// (slot 0 the result, then the parameters, then the local variables).

#include "platform/script/node.h"
#include "platform/script/signature.h"

namespace script {

struct Routine {
    Signature signature;
    std::vector<const TypeInfo*> slotTypes; // one per frame slot
    StatementPointer body;
    const Routine* parent = nullptr; // the routine it is declared in, for a nested routine
    bool isDefined = false;
    int line = 0;
    int column = 0;

    int frameSize() const { return int(slotTypes.size()); }
    static constexpr int resultSlot = 0;
    static int parameterSlot(int index) { return index + 1; }
};

} // namespace script
