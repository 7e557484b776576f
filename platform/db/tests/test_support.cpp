/*
 * Creates databases for tests and tears them down again, either as an embedded file in a temporary
 * folder or on a server described by environment variables. Both constructors create the file,
 * detach, then attach again without the creation parameters, so a test gets an ordinary
 * attachment. Their execute methods share one helper that runs a list of SQL statements through a
 * single Transaction. The remaining helpers let queued Qt events run while a test waits, and build
 * names that do not collide.
 */
#include "platform/db/tests/test_support.h"

#include "platform/db/transaction.h"
#include "platform/db/statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <atomic>

namespace db::test {

namespace {

// An exception leaves the loop with the transaction still active, so its destructor rolls back.
// Whatever an earlier DDL step committed stays, including rows inserted before that DDL.
void runAll(Database& database, const QStringList& statements)
{
    Transaction transaction(&database);
    transaction.start();
    for (const QString& sql : statements) {
        Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        // DDL must be committed before a later statement can use it.
        if (statement.kind() == StatementKind::Ddl)
            transaction.commitRetaining();
    }
    transaction.commit();
}

} // namespace

TempDatabase::TempDatabase(const QString& charset)
{
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("test.fdb"));
    m_params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=") + charset};
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(m_path);
    // page_size and set_db_charset describe the new file, so they go to create only; m_params
    // keeps the attach parameters that openAnother reuses.
    m_database->setParams(m_params
                          + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=") + charset});
    m_database->create();
    m_database->disconnect();
    m_database->setParams(m_params);
    m_database->connect();
}

TempDatabase::~TempDatabase()
{
    // Detach before m_folder deletes the directory that holds the open file.
    m_database.reset();
}

std::unique_ptr<Database> TempDatabase::openAnother() const
{
    auto other = std::make_unique<Database>();
    other->setDatabaseName(m_path);
    other->setParams(m_params);
    other->connect();
    return other;
}

void TempDatabase::execute(const QStringList& statements)
{
    runAll(*m_database, statements);
}

std::optional<ServerSettings> ServerSettings::fromEnvironment()
{
    ServerSettings settings;
    settings.server = qEnvironmentVariable("TAMRO_FB_SERVER");
    settings.dataDir = qEnvironmentVariable("TAMRO_FB_DATA_DIR");
    settings.adminUser = qEnvironmentVariable("TAMRO_FB_ADMIN_USER");
    settings.adminPassword = qEnvironmentVariable("TAMRO_FB_ADMIN_PASSWORD");
    // The password may be empty; the other three values are required.
    if (settings.server.isEmpty() || settings.dataDir.isEmpty() || settings.adminUser.isEmpty())
        return std::nullopt;
    return settings;
}

QString ServerSettings::databasePath(const QString& fileName) const
{
    return QDir(dataDir).filePath(fileName);
}

QString ServerSettings::databaseName(const QString& fileName) const
{
    return server + QLatin1Char(':') + databasePath(fileName);
}

QStringList ServerSettings::adminParams(const QString& charset) const
{
    return {QStringLiteral("user_name=") + adminUser, QStringLiteral("password=") + adminPassword,
            QStringLiteral("lc_ctype=") + charset};
}

ServerDatabase::ServerDatabase(const ServerSettings& settings, const QString& fileName)
    : m_name(settings.databaseName(fileName)),
      m_path(settings.databasePath(fileName)),
      m_database(std::make_unique<Database>())
{
    // A file left by an earlier run would get in the way of create. The removal is local, so
    // dataDir must name the same folder on this machine as on the server.
    QFile::remove(m_path);
    m_database->setDatabaseName(m_name);
    m_database->setParams(settings.adminParams() + QStringList{QStringLiteral("set_db_charset=ISO8859_1")});
    m_database->create();
    m_database->disconnect();
    m_database->setParams(settings.adminParams());
    m_database->connect();
}

ServerDatabase::~ServerDatabase()
{
    try {
        // Dropping needs an attachment, and the test may have closed or lost its own.
        if (!m_database->connected())
            m_database->connect();
        m_database->dropDatabase();
    } catch (const std::exception&) {
        // Left for the server's data folder cleanup.
    }
}

void ServerDatabase::execute(const QStringList& statements)
{
    runAll(*m_database, statements);
}

void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    // QCoreApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "platform_db_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& condition, int boundMilliseconds)
{
    ensureCoreApplication();
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // bound of 0.
    while (!condition()) {
        if (timer.elapsed() > boundMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QString uniqueName(const QString& prefix)
{
    static std::atomic<int> counter{0};
    // The process id separates parallel runs and the counter separates calls: prefix T in process
    // 42 gives T_42_1, then T_42_2.
    return QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++counter);
}

} // namespace db::test
