#pragma once
// A stored connection that cannot be used on this system.

#include "admintool/common/wyn_error.h"

namespace wyn {

class ConnectionError : public WynError {
public:
    using WynError::WynError;
};

} // namespace wyn
