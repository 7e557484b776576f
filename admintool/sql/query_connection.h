#pragma once
// The SQL editor's own attachment and its transaction transQuery (read
// committed, record version), started by the first statement that needs it
// and kept across runs until committed or rolled back. The editor's core
// never uses the data module's attachment, so it can run on a thread of its
// own. It holds an attachment of its own, or works on one it is given (a
// connection worker's, so that the editor's runs happen on that worker's
// thread with a single attachment).

#include "platform/db/database.h"
#include "platform/db/transaction.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace wyn {

class TQueryConnection : public QObject {
    Q_OBJECT
public:
    explicit TQueryConnection(QObject* parent = nullptr);
    // Works on database, which outlives it; disconnecting leaves it to its owner.
    explicit TQueryConnection(db::Database& database, QObject* parent = nullptr);
    ~TQueryConnection() override;

    static const QStringList& queryTransactionParams();

    // params: "user_name=", "password=", "lc_ctype=", "sql_role_name=" lines.
    void connect(const QString& databaseName, const QStringList& params);
    void disconnect();
    bool connected() const { return m_database->connected(); }

    db::Database& database() { return *m_database; }
    db::Transaction& transQuery() { return m_transQuery; }

    // The parts of the history header: "host" (empty for a local file) and the file.
    QString server() const;
    QString fileName() const;
    int sqlDialect() const { return 3; }

private:
    std::unique_ptr<db::Database> m_ownDatabase;
    db::Database* m_database;
    bool m_givenDatabase = false;
    db::Transaction m_transQuery;
};

} // namespace wyn
