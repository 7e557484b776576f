#pragma once
// The French captions the designer shows for its commands and docks. A
// command keeps its English name as its object name, which menus, scripts
// and saved layouts reach it by; only what the user reads is French.

#include <QString>

namespace report {

// The caption of the command or dock named name; the name itself for one the table does not hold.
QString designerCaption(const QString& name);

} // namespace report
