#pragma once
// A file of the grid (layout, cube, export) that cannot be written; the
// message is French and names the file.

#include <stdexcept>
#include <string>

namespace cube {

class FileWriteError : public std::runtime_error {
public:
    explicit FileWriteError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace cube
