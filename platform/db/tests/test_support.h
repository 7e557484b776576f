#pragma once
// Helpers for the database layer's tests: a fresh embedded database in a
// temporary folder, the loopback server's settings from the environment (tests
// skip when it is absent), and a Qt event loop for queued deliveries.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

namespace db::test {

class TempDatabase {
public:
    explicit TempDatabase(const QString& charset = QStringLiteral("ISO8859_1"));
    ~TempDatabase();

    QString path() const { return m_path; }
    // Parameters that attach to this file (embedded: any user name, no password).
    QStringList params() const { return m_params; }
    Database& database() { return *m_database; }
    // Another attachment to the same file, already connected.
    std::unique_ptr<Database> openAnother() const;
    // Runs statements in one transaction and commits.
    void execute(const QStringList& statements);

private:
    QTemporaryDir m_folder;
    QString m_path;
    QStringList m_params;
    std::unique_ptr<Database> m_database;
};

struct ServerSettings {
    QString server; // "host/port"
    QString dataDir; // folder of database files on the server
    QString adminUser;
    QString adminPassword;

    static std::optional<ServerSettings> fromEnvironment();
    QString databaseName(const QString& fileName) const; // "host/port:dataDir/fileName"
    QString databasePath(const QString& fileName) const; // "dataDir/fileName"
    QStringList adminParams(const QString& charset = QStringLiteral("ISO8859_1")) const;
};

// A database on the server created for one test and dropped afterwards.
class ServerDatabase {
public:
    ServerDatabase(const ServerSettings& settings, const QString& fileName);
    ~ServerDatabase();
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    Database& database() { return *m_database; }
    void execute(const QStringList& statements);

private:
    QString m_name;
    QString m_path;
    std::unique_ptr<Database> m_database;
};

void ensureCoreApplication();
// Runs the event loop until the condition holds or the bound (ms) passes.
bool processEventsUntil(const std::function<bool()>& condition, int boundMilliseconds = 10000);
// A name unique within the run, for users and files.
QString uniqueName(const QString& prefix);

} // namespace db::test

#define TAMRO_REQUIRE_SERVER(settings)                                                                                 \
    const auto settings##Found = ::db::test::ServerSettings::fromEnvironment();                                        \
    if (!settings##Found)                                                                                              \
        GTEST_SKIP() << "no loopback Firebird server (TAMRO_FB_SERVER is not set)";                                    \
    const ::db::test::ServerSettings& settings = *settings##Found
