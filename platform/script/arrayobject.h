#pragma once
// A script array (dynamic or static): shared by reference like the old
// platform's dynamic arrays; a static array keeps its declared low bound.

#include "platform/script/object.h"
#include "platform/script/value.h"

#include <vector>

namespace script {

class ArrayObject : public Object {
public:
    explicit ArrayObject(qint64 lowBound = 0) : lowBound_(lowBound) {}

    qint64 lowBound() const { return lowBound_; }
    qint64 length() const { return qint64(items_.size()); }
    std::vector<Value> &items() { return items_; }
    const std::vector<Value> &items() const { return items_; }

    // Raises ERangeError when the index is outside the bounds.
    Value &at(qint64 index);

private:
    qint64 lowBound_;
    std::vector<Value> items_;
};

} // namespace script
