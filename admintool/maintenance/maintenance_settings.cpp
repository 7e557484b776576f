/*
 * Holds the one settings object of the run and turns its boxes into option bits for a validation.
 */
#include "admintool/maintenance/maintenance_settings.h"

#include "platform/db/services.h"

namespace wyn {

MaintenanceSettings& MaintenanceSettings::current()
{
    static MaintenanceSettings settings;
    return settings;
}

int MaintenanceSettings::validationOptions() const
{
    // With only ignoreChecksum set, the result is ReadOnly, ValidateDatabase and IgnoreChecksums.
    int options = db::Services::ReadOnly | db::Services::ValidateDatabase;
    if (ignoreChecksum)
        options |= db::Services::IgnoreChecksums;
    if (validateFull)
        options |= db::Services::CheckRecordFragments;
    return options;
}

} // namespace wyn
