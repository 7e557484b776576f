/*
 * Checks the pivot choice; the names are compared with case, so "A" and "a" count as different
 * fields.
 */
#include "admintool/transfer/export_options.h"

namespace wyn {

bool ExportOptions::pivotFieldsValid() const
{
    if (horizontalField.isEmpty() || verticalField.isEmpty() || valueField.isEmpty())
        return false;
    return horizontalField != verticalField && horizontalField != valueField && verticalField != valueField;
}

} // namespace wyn
