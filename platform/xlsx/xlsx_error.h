#pragma once
// A workbook that cannot be made or written: the file's folder is missing or
// read-only, the disk is full, or a cell lies outside a sheet.

#include <stdexcept>
#include <string>

namespace xlsx {

class XlsxError : public std::runtime_error {
public:
    explicit XlsxError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace xlsx
