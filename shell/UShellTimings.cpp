/*
 * Returns a start-up wait unchanged, or 0 when the environment switches waits off.
 */
#include "shell/UShellTimings.h"

#include <QString>
#include <QtGlobal>

int UShellTimings::delay(int milliseconds)
{
    return qEnvironmentVariable("TAMRO_STARTUP_WAITS") == QLatin1String("0") ? 0 : milliseconds;
}
