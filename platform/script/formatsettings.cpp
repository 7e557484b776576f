#include "platform/script/formatsettings.h"

namespace script {

namespace {
thread_local const FormatSettings* activeSettings = nullptr;
}

const FormatSettings& FormatSettings::active()
{
    static const FormatSettings french;
    return activeSettings ? *activeSettings : french;
}

const FormatSettings* FormatSettings::setActive(const FormatSettings* settings)
{
    const FormatSettings* previous = activeSettings;
    activeSettings = settings;
    return previous;
}

} // namespace script
