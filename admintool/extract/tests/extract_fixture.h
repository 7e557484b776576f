#pragma once
// A fresh embedded database in a temporary folder for the extraction tests,
// filled by a script through the platform's script runner.

#include "platform/db/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace wyn::test {

class ExtractFixtureDatabase {
public:
    explicit ExtractFixtureDatabase(const QString& fileName = QStringLiteral("fixture.fdb"));
    db::Database& database() { return *m_database; }
    QString path() const { return m_path; }
    // Runs a script (SET TERM and COMMIT understood), committing DDL as it goes.
    void runScript(const QString& script);
    static QString readTestFile(const QString& name);
    static void writeTestFile(const QString& name, const QString& text);

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<db::Database> m_database;
};

} // namespace wyn::test
