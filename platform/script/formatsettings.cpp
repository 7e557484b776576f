/*
 * Keeps one process-wide set of conventions, copied in and out under a mutex, and a per-thread
 * pointer to the settings in force. While that pointer is null, the process-wide set applies.
 */
#include "platform/script/formatsettings.h"

#include <mutex>

namespace script {

namespace {
thread_local const FormatSettings* activeSettings = nullptr;

FormatSettings& processSettings()
{
    static FormatSettings settings;
    return settings;
}

std::mutex& processSettingsLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

FormatSettings FormatSettings::processDefaults()
{
    const std::lock_guard<std::mutex> guard(processSettingsLock());
    return processSettings();
}

void FormatSettings::setProcessDefaults(const FormatSettings& settings)
{
    const std::lock_guard<std::mutex> guard(processSettingsLock());
    processSettings() = settings;
}

const FormatSettings& FormatSettings::active()
{
    return activeSettings ? *activeSettings : processSettings();
}

// Only the pointer is kept, so the settings must outlive their time as active. The previous
// pointer is returned so that the caller can restore it.
const FormatSettings* FormatSettings::setActive(const FormatSettings* settings)
{
    const FormatSettings* previous = activeSettings;
    activeSettings = settings;
    return previous;
}

} // namespace script
