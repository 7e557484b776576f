/*
 * Hands out database files copied from the prepared templates and opens connections to them. The
 * shared path is kept per demo choice for the whole program, so what one test commits there is
 * seen by the next, while a fresh copy is a new file at each call.
 */
#include "db/testing/embedded_test_database.h"

#include "db/testing/test_database_template.h"

#include <QDir>

namespace testdb {

QString EmbeddedTestDatabase::sharedPath(DemoData demo)
{
    static QString withoutDemo;
    static QString withDemo;
    QString& path = demo == DemoData::With ? withDemo : withoutDemo;
    // Filled only once copy() has returned: a copy that throws leaves the path empty, and the next
    // call tries again.
    if (path.isEmpty()) {
        const QString name = demo == DemoData::With ? QStringLiteral("shared-demo.fdb") : QStringLiteral("shared.fdb");
        path = TestDatabaseTemplate::copy(demo, QDir(TestDatabaseTemplate::folder()).filePath(name));
    }
    return path;
}

QString EmbeddedTestDatabase::freshCopy(DemoData demo)
{
    return TestDatabaseTemplate::copy(demo);
}

QStringList EmbeddedTestDatabase::params(const QString& user, const QString& role)
{
    QStringList lines{QStringLiteral("user_name=") + user};
    if (!role.isEmpty())
        lines << QStringLiteral("sql_role_name=") + role;
    lines << QStringLiteral("lc_ctype=ISO8859_1");
    return lines;
}

std::unique_ptr<db::Database> EmbeddedTestDatabase::connect(const QString& path, const QString& user,
                                                            const QString& role)
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(path);
    database->setParams(params(user, role));
    database->connect();
    return database;
}

} // namespace testdb
