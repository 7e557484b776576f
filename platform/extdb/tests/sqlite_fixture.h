#pragma once
// SQLite files made by the tests through the sqlite3 library, so that the
// layer is read back through the ODBC driver exactly as a user's file would be.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <stdexcept>

namespace extdbtest {

class SqliteFile {
public:
    explicit SqliteFile(const QString& path) : m_path(path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &m_database) != SQLITE_OK)
            throw std::runtime_error("sqlite3_open");
    }
    ~SqliteFile() { sqlite3_close(m_database); }
    void exec(const QString& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(m_database, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "sqlite3_exec";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
    // Raw bytes stored as text, for wrongly encoded files.
    void insertRawText(const QString& sql, const QByteArray& bytes)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_database, sql.toUtf8().constData(), -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(statement);
        sqlite3_finalize(statement);
    }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    sqlite3* m_database = nullptr;
};

} // namespace extdbtest
