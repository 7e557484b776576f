/*
 * Defines the shared strings, which are empty until something assigns them.
 */
#include "admintool/metadata/metadata_globals.h"

namespace wyn {

QString DescriptionColumn;
QString ServiceServerName;
QString ServerVersionText;

} // namespace wyn
