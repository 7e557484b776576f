#pragma once
// The server's object-type codes of RDB$DEPENDENCIES and RDB$USER_PRIVILEGES
// (RDB$DEPENDENT_TYPE, RDB$DEPENDED_ON_TYPE, RDB$USER_TYPE) as the tool's kinds.

#include "admintool/metadata/object_type.h"

#include <optional>

namespace wyn {

class DependencyCodes {
public:
    // 0 table, 1 and 4 view, 2 trigger, 5 procedure, 7 exception, 9 domain,
    // 14 generator, 15 function; nothing for any other code.
    static std::optional<TObjectType> kindOf(int code);
    // The RDB$USER_TYPE of a grantee of that kind: 8 user, 13 role, 0 table,
    // 1 view, 2 trigger, 5 procedure, 15 function; nothing for other kinds.
    static std::optional<int> granteeCodeOf(TObjectType kind);
};

} // namespace wyn
