/*
 * Translates between the server's numeric object types and the tool's kinds with two independent
 * switches.
 */
#include "admintool/metadata/dependency_codes.h"

namespace wyn {

std::optional<TObjectType> DependencyCodes::kindOf(int code)
{
    switch (code) {
    case 0: return otTable;
    case 1:
    case 4: return otView;
    case 2: return otTrigger;
    case 5: return otProcedure;
    case 7: return otException;
    case 9: return otDomain;
    case 14: return otGenerator;
    case 15: return otFunction;
    default: return std::nullopt;
    }
}

// Not a full inverse of kindOf: code 4 reads as a view, but a view is written back as 1.
std::optional<int> DependencyCodes::granteeCodeOf(TObjectType kind)
{
    switch (kind) {
    case otUser: return 8;
    case otRole: return 13;
    case otTable: return 0;
    case otView: return 1;
    case otTrigger: return 2;
    case otProcedure: return 5;
    case otFunction: return 15;
    default: return std::nullopt;
    }
}

} // namespace wyn
