// Two processes on one demonstration database at once, both laid out as in an
// installation with the engine's configuration beside them: a stand-in for the
// running application, attached and watching the flag, and RUO_Maintenance
// switching it.

#include "tools/common/testing/tool_test_support.h"

#include "db/testing/embedded_test_database.h"
#include "platform/db/engine_root.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString copyInto(const QTemporaryDir& folder, const QString& program)
{
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    QFile::copy(program, copy);
    return copy;
}

// The programs find their engine's root beside themselves, as installed.
void startInstalled(QProcess& process, const QString& program, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("FIREBIRD"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
}

TEST(SharedDatabase, TheSwitchOfAnotherProcessReachesTheRunningWatch)
{
    QTemporaryDir installation;
    const QString maintenance = copyInto(installation, QStringLiteral(RUO_MAINTENANCE_PROGRAM));
    const QString probe = copyInto(installation, QStringLiteral(MAINTENANCE_WATCH_PROBE));
    db::EngineRoot::writeSharedRoot(installation.path());
    const QString database = testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
    writeServerIni(installation.filePath(QStringLiteral("Appli/System/Core/RUO_Server.ini")),
                   QStringLiteral("PathPerso"), database);

    QProcess application;
    startInstalled(application, probe, {database});
    ASSERT_TRUE(application.waitForReadyRead(60000));
    const QByteArray first = application.readLine().trimmed();
    ASSERT_EQ(first, QByteArray("attached")) << first.toStdString();

    QProcess maintenanceSwitch;
    startInstalled(maintenanceSwitch, maintenance, {QStringLiteral("ACTIF")});
    ASSERT_TRUE(maintenanceSwitch.waitForFinished(60000));
    EXPECT_EQ(maintenanceSwitch.exitCode(), 0) << maintenanceSwitch.readAll().toStdString();

    ASSERT_TRUE(application.waitForFinished(90000));
    EXPECT_EQ(application.exitCode(), 0) << application.readAll().toStdString();
}

} // namespace
