#pragma once
// An outside database opened through an ODBC connection string (a data
// source name, an Access file through MDBTools, an SQLite file), read-only
// where the driver allows. Its table names come from its own catalogue and a
// table is read only under a name that catalogue holds, quoted for the
// source's dialect. The connection belongs to the thread that opened the
// source (a rule of Qt SQL): a job opens its own Source on its thread.

#include "platform/extdb/source_error.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QSqlQuery;

namespace extdb {

struct Column {
    QString name;
    QMetaType type; // as the driver reports it
    int sqlType = 0; // the ODBC type (SQL_BIT, SQL_TYPE_DATE...)
    bool isBoolean() const;
    bool isDate() const; // a date or a timestamp
};

class Reader;
namespace detail {
struct Connection;
}

class Source {
public:
    // Opens the connection and reads the catalogue; throws SourceError with
    // the driver's message (a refused connection, a file that is no database).
    explicit Source(const QString& connection);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    const QString& connectionString() const { return m_connection; }
    // Tables and views, system tables left out, in the catalogue's order.
    QStringList tables() const;
    bool hasTable(const QString& table) const;
    // The name quoted for the source, part by part ("CNASEA.O_INDIV" as a
    // schema and a table); throws SourceError for a name the catalogue lacks.
    QString quotedTableName(const QString& table) const;
    QList<Column> columns(const QString& table) const;
    QStringList columnNames(const QString& table) const;
    qint64 rowCount(const QString& table) const;
    // A forward-only reader over "select *" of the table. It keeps the
    // connection alive on its own, so it may outlive the Source (same thread).
    Reader read(const QString& table) const;

    // The identifier quote the driver reports (a blank when it has none).
    QChar identifierQuote() const { return m_quote; }

private:
    struct Entry {
        QString schema;
        QString name;
    };
    void readCatalogue();
    std::unique_ptr<QSqlQuery> run(const QString& sql) const;

    QString m_connection;
    std::shared_ptr<detail::Connection> m_handle;
    QList<Entry> m_catalogue;
    QChar m_quote;
};

class Reader {
public:
    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;
    ~Reader();

    const QList<Column>& columns() const { return m_columns; }
    QStringList columnNames() const;
    // The next row; false at the end; throws SourceError when the source
    // fails mid-way (a truncated file).
    bool next();
    // Nulls are invalid QVariants; booleans and dates smoothed (smoothValue).
    QVariant value(int column) const;
    QVariantList values() const;

private:
    friend class Source;
    Reader(std::shared_ptr<detail::Connection> connection, std::unique_ptr<QSqlQuery> query);

    std::shared_ptr<detail::Connection> m_connection; // outlives m_query
    std::unique_ptr<QSqlQuery> m_query;
    QList<Column> m_columns;
};

// One part of a name between the source's quotes, inner quotes doubled. With
// no quote character only plain names (letters, digits, "_") pass; others
// throw SourceError.
QString quoteIdentifierPart(const QString& part, QChar quote);

// The drivers' quirks in one place: a Boolean column gives a bool (Access
// gives -1 and 0, SQLite 1 and 0), a date column read as text (the Access
// driver) gives a QDate or QDateTime, an empty or null value gives an
// invalid QVariant.
QVariant smoothValue(const QVariant& value, const Column& column);

} // namespace extdb
