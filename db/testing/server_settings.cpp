/*
 * Reads four environment variables and gives the settings only when all are filled, so a caller
 * gets a complete set or nothing.
 */
#include "db/testing/server_settings.h"

#include <QProcessEnvironment>

namespace testdb {

std::optional<ServerSettings> ServerSettings::fromEnvironment()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    ServerSettings settings;
    settings.server = environment.value(QStringLiteral("TAMRO_FB_SERVER"));
    settings.dataFolder = environment.value(QStringLiteral("TAMRO_FB_DATA_DIR"));
    settings.adminUser = environment.value(QStringLiteral("TAMRO_FB_ADMIN_USER"));
    settings.adminPassword = environment.value(QStringLiteral("TAMRO_FB_ADMIN_PASSWORD"));
    // An unset variable reads as an empty string, so unset and empty count alike: an empty
    // password alone gives nullopt.
    if (settings.server.isEmpty() || settings.dataFolder.isEmpty() || settings.adminUser.isEmpty()
        || settings.adminPassword.isEmpty())
        return std::nullopt;
    return settings;
}

} // namespace testdb
