#pragma once
// What the tools' tests share: the loopback server of the test run, an
// installation folder with its Tamro_Install.ini, and running a tool's
// program to read its exit code.

#include <QString>
#include <QStringList>

#include <optional>

struct TestServer {
    QString address; // "127.0.0.1/3053"
    QString dataFolder; // where the server may create databases
    QString adminUser;
    QString adminPassword;

    // From the variables scripts/test.sh exports; nullopt when none runs.
    static std::optional<TestServer> fromEnvironment();
    // "address:folder/name", a database name the client library accepts.
    QString databaseName(const QString& fileName) const;
    QStringList adminParams() const;
};

// Writes Tamro_Install.ini into folder with the server's administrator and
// address; password overrides the administrator's password when given.
void writeInstallationFile(const QString& folder, const TestServer& server,
                           const std::optional<QString>& password = std::nullopt);

// Writes "[SERVER]" with one key into an ini file, creating its folders.
void writeServerIni(const QString& path, const QString& key, const QString& value);

struct ProgramResult {
    int exitCode = -1;
    QString output;
};
ProgramResult runProgram(const QString& program, const QStringList& arguments, int timeoutMilliseconds = 60000);

// A database file of the embedded engine, made with its statements.
void createLocalDatabase(const QString& path, const QStringList& statements);

// Macro-free helper: a fresh database on the server, dropped first if left over.
void createServerDatabase(const TestServer& server, const QString& databaseName, const QStringList& statements);
