/*
 * Demangles a type name through the C++ ABI and falls back on the raw name when that fails.
 */
#include "platform/os/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace os {

QString readableTypeName(const std::type_info& type)
{
    int status = 0;
    // The ABI returns a malloc buffer, hence free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                          &std::free);
    if (status != 0 || !demangled)
        return QString::fromLatin1(type.name());
    return QString::fromLatin1(demangled.get());
}

} // namespace os
