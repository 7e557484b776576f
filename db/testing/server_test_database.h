#pragma once
// A database of its own on the loopback test server, made from db/schema (a
// copy of the prepared file put in the server's data folder), for tests with
// several attachments, server accounts, passwords, roles and services. Accounts
// made through createUser() are dropped, and the database with them, when the
// object goes. Construct it only after TAMRO_SKIP_WITHOUT_SERVER().

#include "db/testing/demo_data.h"
#include "db/testing/server_settings.h"

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testdb {

class ServerTestDatabase {
public:
    explicit ServerTestDatabase(DemoData demo = DemoData::Without);
    ~ServerTestDatabase();
    ServerTestDatabase(const ServerTestDatabase&) = delete;
    ServerTestDatabase& operator=(const ServerTestDatabase&) = delete;

    const ServerSettings& settings() const { return m_settings; }
    // "host/port:path", as a Database name.
    QString connectionString() const;
    QString filePath() const { return m_filePath; }

    // Attached as the server administrator (no role), ISO8859_1.
    std::unique_ptr<db::Database> connectAdmin() const;
    // Attached under an account; connect() raises DatabaseError when refused.
    std::unique_ptr<db::Database> connect(const QString& user, const QString& password,
                                          const QString& role = QStringLiteral("USERRUO")) const;

    // A server account (letters, digits, underscores), granted USERRUO when asked.
    void createUser(const QString& name, const QString& password, bool grantApplicationRole = true);
    // A name no other test program running at the same time uses: prefix + process id + counter.
    static QString uniqueName(const QString& prefix);

private:
    void runAsAdmin(const QStringList& statements) const;

    ServerSettings m_settings;
    QString m_filePath;
    QStringList m_users;
};

} // namespace testdb
