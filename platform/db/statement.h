#pragma once
// A prepared SQL statement on a Database and Transaction. Parameters are written
// as :NAME (mapped to positions; a name used twice fills every position) or ?.
// Text inside string literals, quoted identifiers and comments is left alone.
//
// Select: execute() opens the cursor, fetch() moves to the next row. Execute
// procedure and INSERT/UPDATE ... RETURNING: after execute() the outputs are the
// current row. Values follow the layer's QVariant contract (see row_layout.h).
//
// Binding: a value is converted to the parameter's SQL type. Strings are parsed
// for numbers, dates ("yyyy-MM-dd", "dd.MM.yyyy", "dd/MM/yyyy"), times and
// timestamps; a Decimal or double given to a NUMERIC/DECIMAL is rounded half away
// from zero to the column's scale; a value that cannot be converted raises
// DatabaseError before anything runs. Firebird 3 takes no longer text than the
// parameter it describes (a LIKE pattern gets the column's length): a longer
// one raises the string-truncation error (335544321), it is never cut; cast
// such a parameter in the SQL (like cast(:P as varchar(200))) to widen it.
// Parameters whose type the server cannot tell (":P is null") go as text.

#include "platform/db/affected_rows.h"
#include "platform/db/column_info.h"
#include "platform/db/database.h"
#include "platform/db/database_client.h"
#include "platform/db/row_layout.h"
#include "platform/db/statement_kind.h"
#include "platform/db/transaction.h"
#include "platform/db/transaction_client.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

class Statement : public DatabaseClient, public TransactionClient {
public:
    Statement(Database* database = nullptr, Transaction* transaction = nullptr);
    ~Statement() override;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void setDatabase(Database* database);
    void setTransaction(Transaction* transaction);
    Database* database() const { return m_database; }
    Transaction* transaction() const { return m_transaction; }

    // Prepares in the statement's transaction (started when needed; SET
    // TRANSACTION needs none and leaves an inactive one so).
    void prepare(const QString& sql);
    bool prepared() const;
    void unprepare();
    QString sql() const { return m_sql; }
    // The SQL as sent to the server (":NAME" replaced by "?").
    QString serverSql() const;

    StatementKind kind() const;
    QString plan() const;
    bool isSelect() const; // Select or SelectForUpdate

    // Parameters: index is the position of the '?' in the server SQL, from 0.
    int paramCount() const;
    const ColumnInfo& paramInfo(int index) const;
    QStringList paramNames() const; // distinct names, first-use order
    std::vector<int> paramPositions(const QString& name) const; // empty when unknown
    bool hasParam(const QString& name) const { return !paramPositions(name).empty(); }
    void setParam(int index, const QVariant& value);
    void setParam(const QString& name, const QVariant& value); // raises for an unknown name
    QVariant param(int index) const;
    void clearParams(); // all NULL

    // Runs the statement. A select opens its cursor (closing a previous one).
    // Typed transaction commands act on the statement's transaction: COMMIT
    // and ROLLBACK end it (RETAIN keeps it active), SET TRANSACTION starts it
    // (raises when it is already active).
    void execute();
    bool fetch(); // false at the end of the cursor
    // Fetches the next row of the cursor straight into buffer (rowBufferSize()
    // bytes), for a caller that keeps every row: the statement then has no
    // current row of its own. False at the end of the cursor.
    bool fetchInto(char* buffer);
    void close(); // closes the cursor, keeps the statement prepared
    bool isOpen() const; // a cursor is open
    bool hasRow() const; // a current row is available
    AffectedRows affectedRows() const;
    // Inserted + updated + deleted rows of the last execution.
    qint64 rowsAffected() const;

    int columnCount() const;
    const ColumnInfo& column(int index) const;
    int columnIndex(const QString& name) const; // alias or field name, without case; -1
    QVariant value(int index) const;
    QVariant value(const QString& name) const; // raises for an unknown column
    bool isNull(int index) const;

    // Fast access to the current row (valid until the next fetch/execute).
    const char* rowBuffer() const;
    unsigned rowBufferSize() const;
    const RowLayout& rowLayout() const;

    void databaseDisconnecting() override;
    void transactionEnding(bool committed) override;

private:
    struct Private;
    void requirePrepared() const;
    Transaction* inactiveTransaction() const;
    void buildInput();
    void fillInput(Transaction* transaction);
    void reprepareKeepingValues();
    void attachToTransaction();
    void detachFromTransaction();

    QPointer<Database> m_database;
    QPointer<Transaction> m_transaction;
    QString m_sql;
    std::unique_ptr<Private> d;
};

} // namespace db
