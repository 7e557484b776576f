#pragma once
// The run-time library every script sees: string, number, date and message
// functions, the base classes, TStringList and the exception classes.

namespace script {

class Unit;

void registerBuiltins(Unit& unit);

} // namespace script
