#pragma once
// The one check of stored SQL that users or imported files wrote and that
// the application runs as it stands (an analysis axis, a mailing list's
// query): it runs only in a read-only transaction, only when the server
// describes it as one plain select, and never when it draws a sequence's
// value or sets a context variable (neither is undone with the transaction).
// A caller that reads members from the rows also asks for the column that
// names them.

#include <QString>
#include <QStringList>

#include <memory>

namespace db {
class Database;
class Query;
class Transaction;
} // namespace db

class TStoredSelect {
public:
    static QStringList readOnlyParams();
    // Whether sql is anything but a query (beginning with SELECT or WITH),
    // or calls GEN_ID, NEXT VALUE FOR or RDB$SET_CONTEXT outside its
    // literals and comments.
    static bool refusedBeforePreparing(const QString& sql);
    // Prepares sql in transaction (which should be read-only) and raises
    // db::DatabaseError with notASelectMessage, before anything runs, for any
    // other kind of statement; with requiredColumn, raises
    // missingColumnMessage when no column of the result has that name.
    static void check(db::Transaction& transaction, const QString& sql, const QString& notASelectMessage,
                      const QString& requiredColumn = {}, const QString& missingColumnMessage = {});

    // A mailing list's stored query, checked then opened with every row
    // fetched, in a read-only transaction of its own; the query holds its
    // rows while the object lives.
    explicit TStoredSelect(db::Database* database);
    ~TStoredSelect();
    void openMailingList(const QString& sql);
    db::Query* query() const { return m_query.get(); }

    static inline const QString MailingListNotASelect =
        QStringLiteral("La requête de la liste n'est pas une simple sélection : elle n'a pas été exécutée.");
    static inline const QString MailingListWithoutNumAdr =
        QStringLiteral("La requête de la liste ne donne pas de colonne NUM_ADR.");

private:
    std::unique_ptr<db::Transaction> m_transaction;
    std::unique_ptr<db::Query> m_query;
};
