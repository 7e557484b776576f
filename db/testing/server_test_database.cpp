/*
 * Copies a template file into the server's data folder and opens it through the server, as the
 * administrator or under a given account. The constructor fixes the settings and the path from
 * which the connection strings are built. createUser() remembers its accounts, and the destructor
 * drops them before the database, because dropping them needs a connection to that same database.
 */
#include "db/testing/server_test_database.h"

#include "db/testing/test_database_template.h"
#include "db/tool/schema_error.h"

#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <atomic>

namespace testdb {

namespace {

// Account names go into the SQL text unquoted, hence the pattern: a letter, then up to 30 letters,
// digits or underscores. "a_1" is accepted; "1a" and "a-b" raise SchemaError.
QString checkedAccountName(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,30}$"));
    if (!allowed.match(name).hasMatch())
        throw SchemaError(QStringLiteral("Nom de compte refusé : « %1 »").arg(name));
    return name;
}

} // namespace

ServerTestDatabase::ServerTestDatabase(DemoData demo)
{
    std::optional<ServerSettings> settings = ServerSettings::fromEnvironment();
    if (!settings)
        throw SchemaError(QStringLiteral("Aucun serveur de test configuré (TAMRO_FB_SERVER)"));
    m_settings = *settings;
    // In process 4321 the first name gives test_4321_1.fdb. This program copies to the path and
    // the server opens the same path, so both must see the folder under one name.
    m_filePath = QDir(m_settings.dataFolder).filePath(uniqueName(QStringLiteral("test")) + QStringLiteral(".fdb"));
    TestDatabaseTemplate::copy(demo, m_filePath);
}

// A destructor is noexcept by default, so a DatabaseError leaving it would end the program. Each
// account has its own try: one that can't be dropped doesn't keep the others or the database from
// being dropped.
ServerTestDatabase::~ServerTestDatabase()
{
    for (const QString& user : m_users) {
        try {
            runAsAdmin({QStringLiteral("DROP USER ") + user});
        } catch (const db::DatabaseError&) {
            // already gone
        }
    }
    try {
        std::unique_ptr<db::Database> database = connectAdmin();
        database->dropDatabase();
    } catch (const db::DatabaseError&) {
        // Without a working connection the file is removed directly.
        QFile::remove(m_filePath);
    }
}

QString ServerTestDatabase::connectionString() const
{
    return m_settings.server + QLatin1Char(':') + m_filePath;
}

std::unique_ptr<db::Database> ServerTestDatabase::connectAdmin() const
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(connectionString());
    database->setParams({QStringLiteral("user_name=") + m_settings.adminUser,
                         QStringLiteral("password=") + m_settings.adminPassword, QStringLiteral("lc_ctype=ISO8859_1")});
    database->connect();
    return database;
}

std::unique_ptr<db::Database> ServerTestDatabase::connect(const QString& user, const QString& password,
                                                          const QString& role) const
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(connectionString());
    QStringList params{QStringLiteral("user_name=") + user};
    if (!role.isEmpty())
        params << QStringLiteral("sql_role_name=") + role;
    params << QStringLiteral("password=") + password << QStringLiteral("lc_ctype=ISO8859_1");
    database->setParams(params);
    database->connect();
    return database;
}

void ServerTestDatabase::createUser(const QString& name, const QString& password, bool grantApplicationRole)
{
    const QString account = checkedAccountName(name);
    // Both values go into a single arg() call, so a "%1" inside the password is not replaced in
    // its turn.
    runAsAdmin({QStringLiteral("CREATE USER %1 PASSWORD %2").arg(account, db::quoteLiteral(password))});
    // Remembered before the grant: if GRANT throws, the destructor still drops the account.
    m_users << account;
    if (grantApplicationRole)
        runAsAdmin({QStringLiteral("GRANT USERRUO TO %1").arg(account)});
}

QString ServerTestDatabase::uniqueName(const QString& prefix)
{
    // Atomic, so two threads asking at once get different numbers; the first is 1.
    static std::atomic<int> counter{0};
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

// The statements share one transaction: if one throws, the commit is not reached for those before
// it either.
void ServerTestDatabase::runAsAdmin(const QStringList& statements) const
{
    std::unique_ptr<db::Database> database = connectAdmin();
    db::Transaction transaction(database.get());
    for (const QString& sql : statements) {
        db::Statement statement(database.get(), &transaction);
        statement.prepare(sql);
        statement.execute();
    }
    transaction.commit();
}

} // namespace testdb
