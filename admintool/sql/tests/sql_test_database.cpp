/*
 * Creates a throwaway Firebird database file in a temporary folder and runs SQL on it over
 * short-lived attachments. Both execute and scalar connect, work in a transaction of their own and
 * commit before returning, so they see what other attachments have committed and nothing still
 * pending elsewhere. EditorCore instead keeps one connection open on the same path and parameters,
 * and its runner writes into the buffer it holds. Masking the times makes that buffer's text
 * comparable from run to run.
 */
#include "admintool/sql/tests/sql_test_database.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QRegularExpression>

namespace wyn::test {

SqlTestDatabase::SqlTestDatabase()
{
    m_path = QDir(m_folder.path()).filePath(QStringLiteral("sql.fdb"));
    m_params = {QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=ISO8859_1")};
    db::Database database;
    database.setDatabaseName(m_path);
    // Page size and database character set matter only while the file is made, so they stay out of
    // m_params, which later attachments reuse.
    database.setParams(m_params
                       + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=ISO8859_1")});
    database.create();
    database.disconnect();
}

SqlTestDatabase::~SqlTestDatabase() = default;

void SqlTestDatabase::execute(const QStringList& statements)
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
        // Firebird makes new metadata usable at commit. Without this, an insert listed after its
        // create table would fail to prepare. Retaining keeps the transaction open for the next
        // statement.
        if (statement.kind() == db::StatementKind::Ddl)
            transaction.commitRetaining();
    }
    transaction.commit();
}

QVariant SqlTestDatabase::scalar(const QString& sql)
{
    db::Database database;
    database.setDatabaseName(m_path);
    database.setParams(m_params);
    database.connect();
    db::Transaction transaction(&database);
    // Reads the latest committed version of a row without waiting on an editor transaction that
    // still holds a newer one.
    transaction.setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")});
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(sql);
    statement.execute();
    const QVariant value = statement.fetch() ? statement.value(0) : QVariant();
    statement.close();
    transaction.commit();
    return value;
}

bool SqlTestDatabase::tableExists(const QString& name)
{
    return scalar(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'").arg(name)).toInt()
        > 0;
}

EditorCore::EditorCore(SqlTestDatabase& database, TSettings settings) : runner(connection, buffer)
{
    connection.connect(database.path(), database.params());
    runner.setSettings(settings);
    runner.setLocale(LocaleFormat::invariant());
}

TSettings EditorCore::defaultSettings()
{
    TSettings settings;
    settings.ComplexParser = true;
    return settings;
}

QString EditorCore::maskedText() const
{
    return maskTimes(buffer.text());
}

QString maskTimes(QString text)
{
    // Two decimals are required: "12.34 s" becomes "0.00 s", while "0.0 s" stays as it is.
    static const QRegularExpression seconds(QStringLiteral("\\d+\\.\\d\\d s"));
    return text.replace(seconds, QStringLiteral("0.00 s"));
}

} // namespace wyn::test
