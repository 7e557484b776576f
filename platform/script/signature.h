#pragma once
// A routine's heading as the compiler resolved it: parameters with their
// modes, types and default values, and the result type of a function.

#include "platform/script/typeinfo.h"
#include "platform/script/value.h"

#include <vector>

namespace script {

enum class ParameterMode { Value, Const, Var };

struct Parameter {
    QString name;
    const TypeInfo* type = TypeInfo::variant();
    ParameterMode mode = ParameterMode::Value;
    bool hasDefault = false;
    Value defaultValue;
};

struct Signature {
    QString name;
    std::vector<Parameter> parameters;
    const TypeInfo* resultType = nullptr; // null for a procedure
    bool isConstructor = false;
    QString declaration; // the Pascal text, for the editor's tree

    bool isFunction() const { return resultType != nullptr; }
    int requiredCount() const
    {
        int count = 0;
        for (const Parameter& parameter : parameters)
            if (!parameter.hasDefault)
                ++count;
        return count;
    }
};

} // namespace script
