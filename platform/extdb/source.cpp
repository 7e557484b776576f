/*
 * Reads tables from an ODBC source through Qt's QODBC driver, and calls the ODBC API directly on
 * the same connection for the catalogue. Opening a Source connects and reads the quote character
 * and the list of tables and views; table names given later are looked up in that list before they
 * go into a select. A Reader then walks one table's rows forward and turns driver values into
 * booleans and dates. Source and Reader share the connection, which closes when the last of them
 * goes. Failures are thrown as SourceError.
 */
#include "platform/extdb/source.h"

#include "platform/extdb/connection_string.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

#include <atomic>

namespace extdb {

namespace detail {

// The Qt SQL connection under a name of its own, removed when the last
// holder (the source or a reader) lets it go.
struct Connection {
    QString name;
    // The inner block makes the local QSqlDatabase go before removeDatabase runs; Qt warns that
    // the connection is still in use if a copy or a query is left. Queries on this connection must
    // therefore be destroyed before its last holder.
    ~Connection()
    {
        {
            QSqlDatabase database = QSqlDatabase::database(name, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The false keeps Qt from opening the connection as a side effect of looking it up.
    QSqlDatabase database() const { return QSqlDatabase::database(name, false); }
};

} // namespace detail

namespace {

// Qt's connection names are shared by the whole process, so the counter is atomic and a number is
// not reused: "extdb-1", "extdb-2" and so on.
std::atomic<quint64> connectionNumber{0};

// The driver's own message is preferred, and Qt's general text serves when the driver gave none.
QString errorText(const QSqlError& error)
{
    const QString driver = error.databaseText().trimmed();
    return driver.isEmpty() ? error.text().trimmed() : driver;
}

// The length counts UTF-16 units, so callers holding a length in bytes must divide it first.
QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Joins up to nine diagnostic records. Call it before another ODBC call on the same handle, since
// that call clears them.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList messages;
    for (SQLSMALLINT record = 1; record < 10; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN result = SQLGetDiagRecW(handleType, handle, record, state, &native, text, 1024, &length);
        if (result != SQL_SUCCESS && result != SQL_SUCCESS_WITH_INFO)
            break;
        // The length is that of the whole message even when the buffer cut it, hence the cap at
        // 1023 units.
        messages << fromWide(text, qMin<qsizetype>(length, 1023));
    }
    return messages.join(QLatin1Char(' '));
}

// SQL_SUCCESS_WITH_INFO has to count as success, because SQLGetData answers so for each piece of a
// long text but the last.
bool succeeded(SQLRETURN result)
{
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

// The handle still belongs to Qt: callers may allocate statements on it but must not free or
// disconnect it.
SQLHANDLE connectionHandle(const QSqlDatabase& database)
{
    // The ODBC driver of Qt 6 hands its connection handle over as a void*.
    const QVariant handle = database.driver()->handle();
    SQLHANDLE connection = SQL_NULL_HDBC;
    if (handle.metaType() == QMetaType::fromType<void*>())
        connection = handle.value<void*>();
    else if (qstrcmp(handle.typeName(), "SQLHANDLE") == 0)
        connection = *static_cast<const SQLHANDLE*>(handle.constData());
    if (!connection)
        throw SourceError(QStringLiteral("Le pilote ODBC ne donne pas accès à sa connexion."));
    return connection;
}

// A statement handle of the catalogue's, freed on every path.
class CatalogueStatement {
public:
    // When the allocation fails there is no statement to ask, so the message comes from the
    // connection. The destructor does not run in that case.
    explicit CatalogueStatement(SQLHANDLE connection)
    {
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_handle)))
            throw SourceError(diagnostics(SQL_HANDLE_DBC, connection));
    }
    ~CatalogueStatement() { SQLFreeHandle(SQL_HANDLE_STMT, m_handle); }
    SQLHANDLE handle() const { return m_handle; }
    void check(SQLRETURN result) const
    {
        if (!succeeded(result))
            throw SourceError(diagnostics(SQL_HANDLE_STMT, m_handle));
    }
    // The column's text, read in pieces so that no length is assumed; a
    // null gives a null QString.
    QString text(SQLUSMALLINT column) const
    {
        QString value;
        bool isNull = true;
        SQLWCHAR buffer[512];
        // Repeated calls on one column go on where the last one stopped. With 1200 characters the
        // indicator first says 2400 bytes, more than the 511 characters that fit beside the
        // terminator, so 511 are taken; the next call takes 511 more and the third the last 178,
        // with SQL_SUCCESS ending the loop.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN result = SQLGetData(m_handle, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
            if (result == SQL_NO_DATA)
                break;
            check(result);
            if (indicator == SQL_NULL_DATA)
                return {};
            isNull = false;
            const qsizetype capacity = qsizetype(sizeof(buffer) / sizeof(SQLWCHAR)) - 1;
            const qsizetype got = (indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > capacity)
                ? capacity
                : indicator / qsizetype(sizeof(SQLWCHAR));
            value += fromWide(buffer, got);
            if (result == SQL_SUCCESS)
                break;
        }
        return isNull ? QString() : value;
    }

private:
    SQLHANDLE m_handle = SQL_NULL_HSTMT;
};

bool isSystemName(const QString& name)
{
    // Access keeps its own tables as MSys..., SQLite as sqlite_...; some
    // drivers report them as plain tables.
    return name.startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)
        || name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive);
}

// The formats with a time are tried first, and a text holding a date only becomes midnight of that
// day. A text that fits no format gives an invalid QDateTime.
QDateTime parseDateText(const QString& text)
{
    static const char* const dateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss",
                                                  "yyyy-MM-ddTHH:mm:ss", "MM/dd/yyyy HH:mm:ss", "MM/dd/yy HH:mm:ss"};
    static const char* const dateFormats[] = {"yyyy-MM-dd", "MM/dd/yyyy", "MM/dd/yy"};
    const QString trimmed = text.trimmed();
    for (const char* format : dateTimeFormats) {
        QDateTime value = QDateTime::fromString(trimmed, QLatin1String(format));
        if (value.isValid()) {
            // Two-digit years (the Access driver's "%x") stay in the century
            // that a record of an advisory organisation can belong to.
            if (QLatin1String(format).contains(QLatin1String("/yy ")) && value.date().year() < 1930)
                value = value.addYears(100);
            return value;
        }
    }
    for (const char* format : dateFormats) {
        QDate value = QDate::fromString(trimmed, QLatin1String(format));
        if (value.isValid()) {
            // Qt reads two-digit years as 19xx, so the result falls between 1930 and 2029:
            // "03/04/24" is read as 1924 and moved to 2024, while "03/04/85" stays 1985.
            if (QLatin1String(format) == QLatin1String("MM/dd/yy") && value.year() < 1930)
                value = value.addYears(100);
            return QDateTime(value, QTime(0, 0));
        }
    }
    return {};
}

// Keeps the driver's SQL type code beside Qt's type, since isBoolean and isDate accept either as
// proof.
QList<Column> columnsOf(const QSqlRecord& record)
{
    QList<Column> columns;
    for (int index = 0; index < record.count(); ++index) {
        const QSqlField field = record.field(index);
        columns.append(Column{field.name(), field.metaType(), field.typeID()});
    }
    return columns;
}

} // namespace

bool Column::isBoolean() const
{
    return sqlType == SQL_BIT || type.id() == QMetaType::Bool;
}

// The ODBC 2 codes stand beside the ODBC 3 ones because drivers may report either.
bool Column::isDate() const
{
    return sqlType == SQL_TYPE_DATE || sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_DATE || sqlType == SQL_TIMESTAMP
        || type.id() == QMetaType::QDate || type.id() == QMetaType::QDateTime;
}

QString quoteIdentifierPart(const QString& part, QChar quote)
{
    if (part.isEmpty())
        throw SourceError(QStringLiteral("Nom vide dans la source de données."));
    // A blank means the driver has no quoting, so the name goes into the statement bare and must
    // be a plain identifier: "Orders_2" passes, "My table" is refused.
    if (quote.isSpace() || quote.isNull()) {
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plain.match(part).hasMatch())
            throw SourceError(QStringLiteral("La source de données n'accepte pas le nom « %1 ».").arg(part));
        return part;
    }
    // Access quotes between brackets: the closing one is doubled.
    const QChar closing = quote == QLatin1Char('[') ? QLatin1Char(']') : quote;
    // With a double quote, a"b becomes "a""b"; with a bracket, a]b becomes [a]]b].
    QString quoted = part;
    quoted.replace(closing, QString(2, closing));
    return quote + quoted + closing;
}

// Evens out the differences between drivers: nulls become an invalid QVariant, booleans and dates
// that arrive as text get their proper type, and other values pass unchanged.
QVariant smoothValue(const QVariant& value, const Column& column)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (column.isBoolean()) {
        if (value.metaType().id() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return {};
            if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0)
                return false;
            // Text that is neither word is read as a number: "-1" and "1" are true, "0" is false,
            // and so is text that is no number.
            return text.toLongLong() != 0;
        }
        return value.toLongLong() != 0;
    }
    if (column.isDate() && value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        // Date text that cannot be read is returned as it came, so a date column may still yield a
        // string and callers must check the type.
        const QDateTime parsed = parseDateText(text);
        if (!parsed.isValid())
            return value;
        // A pure date column gives a QDate, and a timestamp column keeps its time as a QDateTime.
        if (column.sqlType == SQL_TYPE_DATE || column.sqlType == SQL_DATE || column.type.id() == QMetaType::QDate)
            return parsed.date();
        return parsed;
    }
    return value;
}

Source::Source(const QString& connection) : m_connection(connection)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        throw SourceError(QStringLiteral("Le pilote ODBC de Qt (QODBC) n'est pas installé."));
    // The holder exists before the connection is added, so a throw further down still removes the
    // connection. The block below ends the local QSqlDatabase first, as the holder's destructor
    // needs.
    m_handle = std::make_shared<detail::Connection>();
    m_handle->name = QStringLiteral("extdb-%1").arg(++connectionNumber);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_handle->name);
        // The driver manager finds no data source named by SQLDriverConnect
        // through the wide functions Qt uses, while SQLConnect finds it: a
        // string that only names a data source, its user and password goes
        // the SQLConnect way (Qt takes a name without "=" so).
        QString dataSource;
        QString user;
        QString password;
        // Any other key clears this flag: "DSN=Stock;UID=ann" goes by name, while
        // "DSN=Stock;Database=x" is passed on whole. Parts without "=" do not count, as
        // connectionPairs leaves them out.
        bool onlyDataSource = true;
        for (const auto& [key, value] : connectionPairs(connection)) {
            if (key.compare(QStringLiteral("DSN"), Qt::CaseInsensitive) == 0)
                dataSource = value;
            else if (key.compare(QStringLiteral("UID"), Qt::CaseInsensitive) == 0)
                user = value;
            else if (key.compare(QStringLiteral("PWD"), Qt::CaseInsensitive) == 0)
                password = value;
            else
                onlyDataSource = false;
        }
        if (onlyDataSource && !dataSource.isEmpty() && !dataSource.contains(QLatin1Char('='))) {
            database.setDatabaseName(dataSource);
            database.setUserName(user);
            database.setPassword(password);
        } else {
            database.setDatabaseName(connection);
        }
        // Read-only where the driver honours it; the layer runs selects only anyway.
        database.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=15"));
        if (!database.open())
            throw SourceError(errorText(database.lastError()));
    }
    // Runs last because it needs the open connection, and the table lookups depend on the list it
    // fills.
    readCatalogue();
}

Source::~Source() = default;

void Source::readCatalogue()
{
    const SQLHANDLE connection = connectionHandle(m_handle->database());
    SQLWCHAR quote[8] = {};
    SQLSMALLINT quoteLength = 0;
    // A failed call is treated like a driver without quoting, which limits names to plain
    // identifiers.
    if (succeeded(SQLGetInfoW(connection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof(quote), &quoteLength))
        && quoteLength > 0)
        m_quote = QChar(char16_t(quote[0]));
    else
        m_quote = QLatin1Char(' ');

    // The SQLite driver opens any file and lists no table in one that is no
    // database: reading its schema tells.
    SQLWCHAR product[64] = {};
    SQLSMALLINT productLength = 0;
    // SQLGetInfoW counts in bytes, so the length is divided by the unit size and capped to the
    // buffer. The count itself is not used: run throws when the schema cannot be read.
    if (succeeded(SQLGetInfoW(connection, SQL_DBMS_NAME, product, sizeof(product), &productLength))
        && fromWide(product, qMin<qsizetype>(productLength / qsizetype(sizeof(SQLWCHAR)), 63))
               .contains(QStringLiteral("SQLite"), Qt::CaseInsensitive))
        run(QStringLiteral("select count(*) from sqlite_master"));

    // Every kind is asked for and the kinds kept here, since drivers differ
    // on how they read a list of kinds.
    CatalogueStatement statement(connection);
    statement.check(SQLTablesW(statement.handle(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
    for (;;) {
        const SQLRETURN result = SQLFetch(statement.handle());
        if (result == SQL_NO_DATA)
            break;
        statement.check(result);
        // Columns 2, 3 and 4 of the SQLTables result are schema, name and kind. They are read in
        // rising order because some drivers let SQLGetData go forward only.
        const QString schema = statement.text(2);
        const QString name = statement.text(3);
        const QString kind = statement.text(4).trimmed();
        if (name.isEmpty() || isSystemName(name))
            continue;
        if (kind.compare(QStringLiteral("TABLE"), Qt::CaseInsensitive) != 0
            && kind.compare(QStringLiteral("VIEW"), Qt::CaseInsensitive) != 0)
            continue;
        m_catalogue.append(Entry{schema, name});
    }
}

// A name found in several schemas is listed once, at its first place in the catalogue.
QStringList Source::tables() const
{
    QStringList names;
    for (const Entry& entry : m_catalogue)
        if (!names.contains(entry.name))
            names << entry.name;
    return names;
}

// Asks quotedTableName itself, so a true answer means the other methods can name the table. A
// listed table whose name cannot be quoted for this driver counts as absent.
bool Source::hasTable(const QString& table) const
{
    try {
        quotedTableName(table);
        return true;
    } catch (const SourceError&) {
        return false;
    }
}

// Only names found in the catalogue, compared with their case, get into a statement. "a.b" is
// looked up first as a table of that whole name, then as table "b" in schema "a", split at the
// first dot.
QString Source::quotedTableName(const QString& table) const
{
    for (const Entry& entry : m_catalogue)
        if (entry.name == table)
            return quoteIdentifierPart(table, m_quote);
    const qsizetype dot = table.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString schema = table.left(dot);
        const QString name = table.mid(dot + 1);
        for (const Entry& entry : m_catalogue)
            if (entry.name == name && entry.schema == schema)
                return quoteIdentifierPart(schema, m_quote) + QLatin1Char('.') + quoteIdentifierPart(name, m_quote);
    }
    throw SourceError(QStringLiteral("La table « %1 » n'existe pas dans la source de données.").arg(table));
}

std::unique_ptr<QSqlQuery> Source::run(const QString& sql) const
{
    auto query = std::make_unique<QSqlQuery>(m_handle->database());
    // Must be set before exec; it spares Qt from caching the rows already read, which matters for
    // large tables.
    query->setForwardOnly(true);
    if (!query->exec(sql))
        throw SourceError(errorText(query->lastError()));
    return query;
}

QList<Column> Source::columns(const QString& table) const
{
    // The false condition brings back no row, yet the result still describes its columns.
    const auto query = run(QStringLiteral("select * from ") + quotedTableName(table) + QStringLiteral(" where 1=0"));
    return columnsOf(query->record());
}

QStringList Source::columnNames(const QString& table) const
{
    QStringList names;
    for (const Column& column : columns(table))
        names << column.name;
    return names;
}

qint64 Source::rowCount(const QString& table) const
{
    const auto query = run(QStringLiteral("select count(*) from ") + quotedTableName(table));
    // No row without an error counts as zero; with an error it throws, so a failed count is not
    // taken for an empty table.
    if (!query->next()) {
        if (query->lastError().isValid())
            throw SourceError(errorText(query->lastError()));
        return 0;
    }
    return query->value(0).toLongLong();
}

Reader Source::read(const QString& table) const
{
    // The Reader takes a share of the connection, so it can go on reading after the Source is
    // gone.
    return Reader(m_handle, run(QStringLiteral("select * from ") + quotedTableName(table)));
}

// m_columns is filled from the member m_query, since the parameter has been moved from by then.
// Members are initialised in the order the class declares them, so m_query has to stay declared
// ahead of m_columns.
Reader::Reader(std::shared_ptr<detail::Connection> connection, std::unique_ptr<QSqlQuery> query)
    : m_connection(std::move(connection)),
      m_query(std::move(query)),
      m_columns(columnsOf(m_query->record()))
{}

// A moved-from Reader has given up its query, so next and value must not be called on it.
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;

Reader::~Reader()
{
    m_query.reset(); // before the connection it runs on
}

QStringList Reader::columnNames() const
{
    QStringList names;
    for (const Column& column : m_columns)
        names << column.name;
    return names;
}

// Must be called before the first row can be read. False means the rows ended normally, as a
// failure part-way throws instead.
bool Reader::next()
{
    if (m_query->next())
        return true;
    if (m_query->lastError().isValid())
        throw SourceError(errorText(m_query->lastError()));
    return false;
}

// A column out of range gives an invalid QVariant, the same answer as a null in the row.
QVariant Reader::value(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    return smoothValue(m_query->value(column), m_columns[column]);
}

// Columns are fetched from left to right, the order a forward-only ODBC result reads best, with
// one entry per column, nulls included, so positions match columnNames.
QVariantList Reader::values() const
{
    QVariantList row;
    for (int column = 0; column < m_columns.size(); ++column)
        row << value(column);
    return row;
}

} // namespace extdb
