#pragma once
// Test databases on the embedded engine, made from db/schema: the one database
// a test program shares, fresh copies for tests that need a clean state, and
// connections to them. The embedded engine accepts any user name without a
// password, so tests about refused logins belong on the server instead.

#include "db/testing/demo_data.h"

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace testdb {

class EmbeddedTestDatabase {
public:
    // The database shared by the tests of this program (copied once).
    static QString sharedPath(DemoData demo = DemoData::Without);
    // A new database of its own for one test.
    static QString freshCopy(DemoData demo = DemoData::Without);

    // Parameter lines of an attachment (ISO8859_1, and the role when given).
    static QStringList params(const QString& user = QStringLiteral("SYSDBA"), const QString& role = {});
    // An attached Database on path.
    static std::unique_ptr<db::Database> connect(const QString& path, const QString& user = QStringLiteral("SYSDBA"),
                                                 const QString& role = {});
};

} // namespace testdb
