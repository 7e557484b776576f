#pragma once
// A fresh embedded database for the SQL core's tests, the editor's
// connection and runner on it, and a second attachment to look from.

#include "admintool/sql/query_connection.h"
#include "admintool/sql/query_runner.h"
#include "admintool/sql/result_buffer.h"
#include "admintool/sql/settings.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace wyn::test {

class SqlTestDatabase {
public:
    SqlTestDatabase();
    ~SqlTestDatabase();

    QString path() const { return m_path; }
    QStringList params() const { return m_params; }
    // Runs statements on an attachment of its own and commits.
    void execute(const QStringList& statements);
    // The first column of the first row, seen from a separate attachment.
    QVariant scalar(const QString& sql);
    bool tableExists(const QString& name);

private:
    QTemporaryDir m_folder;
    QString m_path;
    QStringList m_params;
};

// The editor's core over the test database, with settings for exact texts.
struct EditorCore {
    explicit EditorCore(SqlTestDatabase& database, TSettings settings = defaultSettings());
    static TSettings defaultSettings();
    // The buffer's text with times masked ("0.00 s" for every "<n>.<nn> s").
    QString maskedText() const;

    TQueryConnection connection;
    TResultBuffer buffer;
    TQueryRunner runner;
};

QString maskTimes(QString text);

} // namespace wyn::test
