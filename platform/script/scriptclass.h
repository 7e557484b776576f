#pragma once
// A class declared by a script: its fields (the inherited ones first), its
// methods with the virtual ones in a table that descendants override, and the
// ClassInfo through which "is", "as" and ClassName see it.

#include "platform/script/typeinfo.h"
#include "platform/script/signature.h"

#include <QString>
#include <deque>
#include <vector>

namespace script {

class ClassInfo;
struct Routine;

struct ScriptClass {
    struct Method {
        QString name;
        Signature declared; // as callers write it, without Self
        Routine* routine = nullptr; // Self is its first parameter
        int virtualSlot = -1; // index in the table of virtual methods, -1 for a static method
        bool isConstructor = false;
        bool isDestructor = false;
    };

    // "property Nom: string read FNom write SetNom": a field or a method each way.
    struct Property {
        QString name;
        const TypeInfo* type = nullptr;
        int readField = -1;
        const Method* reader = nullptr;
        int writeField = -1;
        const Method* writer = nullptr;
    };

    QString name;
    const ClassInfo* classInfo = nullptr;
    const ScriptClass* ancestor = nullptr; // null when the class descends from a host class
    // A host class with state of its own (TStringList) that the class descends
    // from: each object holds one, made by this constructor, for the host's members.
    const ClassInfo* hostClass = nullptr;
    const void* hostConstructor = nullptr; // MethodInfo
    std::vector<RecordField> fields;
    std::deque<Method> methods; // declared by this class (deque: properties point at them)
    std::deque<Property> properties;
    std::vector<const Routine*> virtualTable;

    int fieldIndex(const QString& fieldName) const;
    // This class's method of that name or the nearest ancestor's; null when none.
    const Method* findMethod(const QString& methodName) const;
    const Property* findProperty(const QString& propertyName) const;
};

} // namespace script
