#pragma once
// Bounds that keep a hostile or broken script from exhausting the host.

#include <QtGlobal>

namespace script::limits {

constexpr qint64 maximumStringLength = 16 * 1024 * 1024;
constexpr qint64 maximumArrayLength = 1024 * 1024;
constexpr qint64 maximumSetRange = 65536;
constexpr int maximumExpressionDepth = 400;
constexpr int maximumNesting = 200;

[[noreturn]] void raiseOutOfMemory();

} // namespace script::limits
