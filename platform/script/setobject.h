#pragma once
// A set value of a script ("set of" an enumeration, Char, Byte or a range):
// the ordinals it holds as bits. Sets never change once made, so variables
// may share one; Include, Exclude and the operators make new sets.

#include "platform/script/object.h"
#include "platform/script/operations.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace script {

class ArrayObject;
class Value;

class SetObject : public Object {
public:
    SetObject() = default;

    // The set a bracket list or a set value stands for; raises EInvalidCast for anything else.
    static std::shared_ptr<const SetObject> from(const Value& value);
    static Value make(std::shared_ptr<SetObject> set);
    // An element's ordinal: a character's code, an integer or enumeration value.
    static qint64 ordinalOf(const Value& element);

    bool contains(qint64 ordinal) const;
    std::shared_ptr<SetObject> with(qint64 ordinal, bool present) const;
    // Union (Add), difference (Subtract), intersection (Multiply).
    std::shared_ptr<SetObject> combined(BinaryOperator op, const SetObject& other) const;
    bool equals(const SetObject& other) const;
    bool isSubsetOf(const SetObject& other) const;
    qint64 count() const;

    static constexpr qint64 maximumOrdinal = 65535;

private:
    void insert(qint64 ordinal);
    void trim();

    std::vector<quint64> m_words;
};

} // namespace script
