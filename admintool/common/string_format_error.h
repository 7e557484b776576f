#pragma once
// Failure of a text format conversion (unknown format id, invalid input).

#include "admintool/common/wyn_error.h"

namespace wyn {

class StringFormatError : public WynError {
public:
    using WynError::WynError;
};

} // namespace wyn
