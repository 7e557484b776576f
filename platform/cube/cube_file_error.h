#pragma once
// A cube file that cannot be read: another format or version, cut short, or
// with a value out of its bounds. Nothing of it was applied.

#include <stdexcept>
#include <string>

namespace cube {

class CubeFileError : public std::runtime_error {
public:
    explicit CubeFileError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace cube
