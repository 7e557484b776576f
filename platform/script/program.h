#pragma once
// A compiled script: the layout of its global slots, its routines and the
// main block, ready to run any number of times.

#include "platform/script/routine.h"
#include "platform/script/scriptclass.h"
#include "platform/script/statements.h"
#include "platform/script/unit.h"

#include <QHash>
#include <deque>
#include <memory>

namespace script {

struct Program {
    std::vector<const TypeInfo*> globalTypes;
    std::vector<Value> globalInitialValues; // Empty: the type's default
    std::vector<bool> globalHasInitialValue;
    QHash<QString, int> globalSlots; // upper-cased name -> slot (script variables)
    std::deque<Routine> routines;
    QHash<QString, Routine*> routineIndex; // upper-cased name
    std::deque<TypeInfo> types;
    std::deque<Signature> signatures; // of the procedural types
    std::deque<ScriptClass> classes; // declared by the script
    std::unique_ptr<Unit> classUnit; // their ClassInfo, under the engine's unit
    BlockStatement main;
    int externalCount = 0; // slots 0..externalCount-1: the engine's objects and variables
};

} // namespace script
