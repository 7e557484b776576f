#include "tools/common/testing/tool_test_support.h"
#include "tools/galvo/UGalvo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A server root holding an executable bin/firebird, so "installed" does not
// depend on how this machine was set up.
QString makeServerRoot(const QTemporaryDir& folder)
{
    const QString root = folder.filePath(QStringLiteral("firebird"));
    QDir().mkpath(root + QStringLiteral("/bin"));
    QFile program(root + QStringLiteral("/bin/firebird"));
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    return root;
}

// The tests' engine may have a root of its own: put it back after a probe.
const QByteArray firebirdRootOfTheRun = qgetenv("FIREBIRD");
void restoreFirebirdRoot()
{
    if (firebirdRootOfTheRun.isEmpty())
        qunsetenv("FIREBIRD");
    else
        qputenv("FIREBIRD", firebirdRootOfTheRun);
}

TEST(Galvo, NoServerProgramMeansNotInstalledAndNoLogin)
{
    QTemporaryDir folder;
    // The address would hang or fail if a login were tried: the answer is 0 at once.
    const TGalvoProbe probe({folder.path(), QStringLiteral("/nonexistent/firebird")}, QStringLiteral("192.0.2.1"), {});
    EXPECT_FALSE(probe.IsServerInstalled());
    EXPECT_EQ(probe.Run(), 0);
    const TGalvoProbe noDefault({QString(), folder.filePath(QStringLiteral("missing"))}, QStringLiteral("192.0.2.1"),
                                {});
    EXPECT_EQ(noDefault.Run(), 0);
}

TEST(Galvo, LoginDecidesBetweenOneAndTwo)
{
    const auto server = TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no loopback server";
    QTemporaryDir folder;
    const TGalvoProbe::Location installed{makeServerRoot(folder), {}};

    EXPECT_EQ(TGalvoProbe(installed, server->address, server->adminParams()).Run(), 1);

    const QStringList wrongPassword{QStringLiteral("user_name=") + server->adminUser, QStringLiteral("password=wrong")};
    EXPECT_EQ(TGalvoProbe(installed, server->address, wrongPassword).Run(), 2);

    // A server that does not answer: a port nobody listens on.
    EXPECT_EQ(TGalvoProbe(installed, QStringLiteral("127.0.0.1/1"), server->adminParams()).Run(), 2);
}

TEST(Galvo, ProgramReportsThroughItsExitCode)
{
    const auto server = TestServer::fromEnvironment();
    if (!server)
        GTEST_SKIP() << "no loopback server";
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Galvo"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GALVO_PROGRAM), program));
    writeInstallationFile(folder.path(), *server);

    qputenv("FIREBIRD", makeServerRoot(folder).toLocal8Bit());
    EXPECT_EQ(runProgram(program, {}).exitCode, 1);
    // The file every user reads does not give the administrator's password: without his own file, refused.
    ASSERT_TRUE(QFile::remove(folder.filePath(QStringLiteral("Tamro_Admin.ini"))));
    EXPECT_EQ(runProgram(program, {}).exitCode, 2);
    writeInstallationFile(folder.path(), *server, QStringLiteral("wrong"));
    EXPECT_EQ(runProgram(program, {}).exitCode, 2);
    qputenv("FIREBIRD", folder.filePath(QStringLiteral("elsewhere")).toLocal8Bit());
    EXPECT_EQ(runProgram(program, {}).exitCode, 0);
    restoreFirebirdRoot();
}

// The program's own answers that need no server: not installed, and
// installed with nobody answering.
TEST(Galvo, ProgramWithoutServer)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("Galvo"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(GALVO_PROGRAM), program));
    writeInstallationFile(folder.path(),
                          {QStringLiteral("127.0.0.1/1"), QString(), QStringLiteral("SYSDBA"), QStringLiteral("x")});

    qputenv("FIREBIRD", folder.filePath(QStringLiteral("elsewhere")).toLocal8Bit());
    EXPECT_EQ(runProgram(program, {}).exitCode, 0);
    qputenv("FIREBIRD", makeServerRoot(folder).toLocal8Bit());
    EXPECT_EQ(runProgram(program, {}).exitCode, 2);
    restoreFirebirdRoot();
}

} // namespace
