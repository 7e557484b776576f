#pragma once
// A layout text that cannot be applied: unknown, corrupt, another version, or
// naming a field the data lacks. The slice is left as it was.

#include <stdexcept>
#include <string>

namespace cube {

class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace cube
