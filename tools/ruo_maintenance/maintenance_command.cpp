/*
 * Carries out one command word without a window. Run looks up the database name in the ini file
 * under the program folder, opens a TMaintenanceFlag on it and writes 1 or 0. Each step that fails
 * prints its reason and ends the run with 1, so a write is tried only on an open database.
 */
#include "tools/ruo_maintenance/maintenance_command.h"

#include "platform/db/database_error.h"
#include "tools/common/utility_settings.h"
#include "tools/ruo_maintenance/maintenance_flag.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {
void reportOnStandardError(const QString& text)
{
    QTextStream(stderr) << text << Qt::endl;
}
} // namespace

TMaintenanceCommand::TMaintenanceCommand(QString programFolder) : mProgramFolder(std::move(programFolder)) {}

QString TMaintenanceCommand::ServerIniPath() const
{
    return QDir(mProgramFolder).filePath(QStringLiteral("Appli/System/Core/RUO_Server.ini"));
}

QString TMaintenanceCommand::DatabaseName() const
{
    return UtilitySettings::ReadServerKey(ServerIniPath(), QStringLiteral("PathPerso"));
}

QStringList TMaintenanceCommand::ConnectionParams() const
{
    return UtilitySettings(QFileInfo(ServerIniPath()).absolutePath()).adminParams(true);
}

bool TMaintenanceCommand::IsCommand(const QString& word)
{
    const QString upper = word.toUpper();
    return upper == QStringLiteral("ACTIF") || upper == QStringLiteral("INACTIF");
}

int TMaintenanceCommand::Run(const QString& word) const
{
    const QString databaseName = DatabaseName();
    if (databaseName.isEmpty()) {
        reportOnStandardError(NoDatabase);
        return 1;
    }
    TMaintenanceFlag flag;
    try {
        // Open also reads the flag, so an error in that first read is reported as a connection
        // failure too.
        flag.Open(databaseName, ConnectionParams());
    } catch (const db::DatabaseError& error) {
        reportOnStandardError(ConnectionFailed + QLatin1Char(' ') + error.message());
        return 1;
    }
    try {
        // Anything but ACTIF writes 0, so the caller filters words with IsCommand first.
        flag.Write(word.toUpper() == QStringLiteral("ACTIF") ? 1 : 0);
    } catch (const db::DatabaseError& error) {
        reportOnStandardError(error.message());
        return 1;
    }
    return 0;
}
