/*
 * Builds a throwaway database file in a temporary folder and lets tests fill it by script. The
 * constructor creates the file and leaves it connected, so runScript can be called straight away
 * and more than once, each call in a transaction of its own. The static helpers read and write
 * files of the test data directory and need no database.
 */
#include "admintool/extract/tests/extract_fixture.h"

#include "platform/db/script_runner.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>

namespace wyn::test {

ExtractFixtureDatabase::ExtractFixtureDatabase(const QString& fileName)
{
    m_path = QDir(m_folder.path()).filePath(fileName);
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(m_path);
    const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
    m_database->setParams(params
                          + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
    m_database->create();
    m_database->disconnect();
    // page_size and set_db_charset go in for the creation alone; the connection the tests work on
    // is opened with just the user name and lc_ctype.
    m_database->setParams(params);
    m_database->connect();
}

void ExtractFixtureDatabase::runScript(const QString& script)
{
    db::Transaction transaction(m_database.get());
    db::ScriptRunner runner(m_database.get(), &transaction);
    runner.setCommitAfterDdl(true);
    runner.setCommitAtEnd(true);
    runner.run(script);
}

QString ExtractFixtureDatabase::readTestFile(const QString& name)
{
    QFile file(QStringLiteral(WYN_EXTRACT_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void ExtractFixtureDatabase::writeTestFile(const QString& name, const QString& text)
{
    QFile file(QStringLiteral(WYN_EXTRACT_TEST_DATA "/") + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text.toUtf8());
}

} // namespace wyn::test
