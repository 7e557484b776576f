#pragma once
// A dataset on a SELECT statement. Its SQL is kept as lines that callers read
// and rewrite; parameters are set by name or by index (the distinct names in
// order of first use). With a master data source, parameters named like a field
// of the master take that field's value, and the query reopens when the master
// moves to a row with other values. Rows are fetched in blocks as the cursor
// moves (fetch on demand) or all at once, and each is kept as one byte copy of
// the server's row, decoded only when a field is read.
//
// Writes go through an UpdateSQL object (none = read only). The query closes
// when its transaction commits or rolls back hard and when its database
// disconnects; opening starts the transaction when needed.

#include "platform/db/database_client.h"
#include "platform/db/dataset.h"
#include "platform/db/row_layout.h"
#include "platform/db/row_store.h"
#include "platform/db/transaction_client.h"
#include "platform/db/update_sql.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

namespace db {

class Database;
class DataSource;
class Statement;
class Transaction;
class UpdateSQL;

enum class GeneratorMode { OnNewRecord, OnPost };

class Query : public DataSet, public TransactionClient, public DatabaseClient {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    Query(Database* database, Transaction* transaction, QObject* parent = nullptr);
    ~Query() override;

    void setDatabase(Database* database);
    Database* database() const { return m_database; }
    void setTransaction(Transaction* transaction);
    Transaction* transaction() const { return m_transaction; }

    // The statement lines. Changing them through setSql closes the query;
    // lines changed through sql() take effect at the next open.
    QStringList& sql() { return m_sql; }
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    void setSql(const QString& text) { setSql(QStringList{text}); }
    QString sqlText() const { return m_sql.join('\n'); }

    // Parameters (names without case); values are kept across SQL changes.
    QStringList paramNames() const;
    int paramCount() const { return int(paramNames().size()); }
    bool hasParam(const QString& name) const;
    void setParam(const QString& name, const QVariant& value);
    void setParam(int index, const QVariant& value);
    QVariant param(const QString& name) const;
    QVariant param(int index) const;
    QString paramName(int index) const;

    void setDataSource(DataSource* master);
    DataSource* dataSource() const;

    // On (the default): rows come in blocks as the cursor moves; off: all at open.
    void setFetchOnDemand(bool onDemand) { m_fetchOnDemand = onDemand; }
    bool fetchOnDemand() const { return m_fetchOnDemand; }

    void setUpdateObject(UpdateSQL* updateObject);
    UpdateSQL* updateObject() const { return m_updateObject; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }
    bool canModify() const override;

    // The key field filled from a generator ("INC_NUM_INDIV") on a new row or
    // when a row with no key is posted.
    void setGenerator(const QString& fieldName, const QString& generatorName,
                      GeneratorMode mode = GeneratorMode::OnPost, int increment = 1);
    QString generatorField() const { return m_generatorField; }
    QString generatorName() const { return m_generatorName; }
    qint64 nextGeneratorValue();

    void prepare();
    void unprepare();
    bool prepared() const;
    // Runs a statement that returns no rows (INSERT, UPDATE, DELETE, EXECUTE
    // PROCEDURE); returns the rows it changed.
    qint64 execSQL();
    QString plan();

    // Bytes held for the rows fetched so far (raw copies and row records).
    qint64 rowMemory() const;

    void transactionEnding(bool committed) override;
    void databaseDisconnecting() override;

protected:
    void openCursor() override;
    void closeCursor() override;
    int fetchRows(int count) override;
    void writeRow(WriteKind kind, RowImage& image) override;
    void completeRow(WriteKind kind, RowImage& image) override;
    void beginApplyUpdates() override;
    void endApplyUpdates(bool succeeded) override;
    QVariant rawValue(const char* raw, int column) const override;
    void initNewRow() override;

private:
    class MasterLink;
    friend class MasterLink;

    Database* effectiveDatabase() const;
    void requireConnection() const;
    void bindParams(Statement& statement, const RowImage* image);
    void applyMasterValues();
    void masterChanged();
    bool masterValuesDiffer() const;
    Statement& writeStatement(int slot, const QString& sql);
    void refreshRow(RowImage& image);
    QStringList changedFields(const RowImage& image) const;
    // BLOB fields, whose old value the server cannot compare.
    QStringList uncomparableFields() const;
    void runCommand(const QString& sql);
    void registerClients();
    void unregisterClients();

    QPointer<Database> m_database;
    QPointer<Transaction> m_transaction;
    QStringList m_sql;
    QString m_preparedSql;
    QHash<QString, QVariant> m_params; // by upper-case name
    std::unique_ptr<Statement> m_statement;
    std::unique_ptr<Statement> m_writeStatements[5];
    RowLayout m_layout;
    std::vector<bool> m_trimColumn;
    std::unique_ptr<MasterLink> m_masterLink;
    bool m_fetchOnDemand = true;
    bool m_readOnly = false;
    QPointer<UpdateSQL> m_updateObject;
    QString m_generatorField;
    QString m_generatorName;
    GeneratorMode m_generatorMode = GeneratorMode::OnPost;
    int m_generatorIncrement = 1;
    bool m_registered = false;
    bool m_cursorOpen = false;
    bool m_cachedApplyRunning = false;

    RowStore m_rowStore;
};

} // namespace db
