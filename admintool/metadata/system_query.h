#pragma once
// The one way the data module runs a catalogue statement: on the system
// statement and its transaction, started only when it is not active and
// committed only when this run started it, also when the statement fails.
// Names reach the statement as bound parameters, never as text.

#include "admintool/metadata/query_rows.h"

#include <QString>
#include <QVariantList>

namespace db {
class Statement;
class Transaction;
} // namespace db

namespace wyn {

class SystemQuery {
public:
    SystemQuery(db::Statement& statement, db::Transaction& transaction);

    // Every row of a select, read to its end; the statement is closed afterwards.
    QueryRows select(const QString& sql, const QVariantList& parameters = {});
    // A statement without rows (GRANT, REVOKE...).
    void execute(const QString& sql, const QVariantList& parameters = {});

    // sql with its first "%s" replaced by text (the description column or an identifier).
    static QString fill(const char* sql, const QString& text);

private:
    template <typename Work>
    void inTransaction(Work&& work);
    void prepare(const QString& sql, const QVariantList& parameters);

    db::Statement& m_statement;
    db::Transaction& m_transaction;
};

} // namespace wyn
