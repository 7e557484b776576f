#pragma once
// Values the connection sets for the whole tool: the description column that
// the catalogue queries add (",RDB$DESCRIPTION" or empty), the server name the
// service components use and the version text of the status bar.

#include <QString>

namespace wyn {

extern QString DescriptionColumn;
extern QString ServiceServerName;
extern QString ServerVersionText;

} // namespace wyn
