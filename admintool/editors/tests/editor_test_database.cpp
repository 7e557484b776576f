/*
 * Creates a database file in a temporary folder that goes away with the object, then lets a test
 * change it and look into it. The constructor detaches once the file exists; execute and scalar
 * each connect anew with the stored path and parameters, so scalar sees only what has been
 * committed.
 */
#include "admintool/editors/tests/editor_test_database.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>

namespace wyn::test {

EditorTestDatabase::EditorTestDatabase()
{
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("editors.fdb"));
    m_params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(m_params
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    database.disconnect();
}

void EditorTestDatabase::execute(const QStringList& statements)
{
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(m_params);
    database.connect();
    db::Transaction transaction(&database);
    transaction.start();
    for (const QString& sql : statements) {
        db::Statement statement(&database, &transaction);
        statement.prepare(sql);
        statement.execute();
        // A new table is usable by later statements once its creation is committed, so one list
        // can create T and then insert into T. The transaction stays open for the next statement.
        if (statement.kind() == db::StatementKind::Ddl)
            transaction.commitRetaining();
    }
    transaction.commit();
}

QVariant EditorTestDatabase::scalar(const QString& sql)
{
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(m_params);
    database.connect();
    db::Transaction transaction(&database);
    // Reads the latest committed row versions without waiting, even while another attachment holds
    // uncommitted changes.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    // No row gives an invalid QVariant.
    const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
    statement.close();
    transaction.commit();
    return value;
}

} // namespace wyn::test
