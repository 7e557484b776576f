#pragma once
// A script array (dynamic or static): shared by reference like the old
// platform's dynamic arrays; a static array keeps its declared low bound.

#include "platform/script/object.h"
#include "platform/script/value.h"

#include <vector>

namespace script {

class ArrayObject : public Object {
public:
    explicit ArrayObject(qint64 lowBound = 0) : m_lowBound(lowBound) {}

    qint64 lowBound() const { return m_lowBound; }
    qint64 length() const { return qint64(m_items.size()); }
    std::vector<Value>& items() { return m_items; }
    const std::vector<Value>& items() const { return m_items; }

    // Raises ERangeError when the index is outside the bounds.
    Value& at(qint64 index);

private:
    qint64 m_lowBound;
    std::vector<Value> m_items;
};

} // namespace script
