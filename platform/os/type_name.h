#pragma once
// The name of a C++ type as its source spells it ("text::TextError"), for
// reports a person reads; the compiler's own type names are mangled
// ("N4text9TextErrorE").

#include <QString>

#include <typeinfo>

namespace os {

QString readableTypeName(const std::type_info& type);

} // namespace os
