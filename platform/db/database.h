#pragma once
// One attachment to a Firebird database. A plain file path opens it through the
// embedded engine; "host:path" or "host/port:path" goes to a server. The
// parameter lines ("user_name=", "sql_role_name=", "password=", "lc_ctype=", or
// any other DPB item by name such as "page_size=8192") are sent in the given order.
// Used from one thread at a time; cancelOperation() is the exception.
// A call on a server attachment that the server leaves unanswered past the
// call time limit is ended from this side (see call_watchdog.h).

#include "platform/db/database_client.h"
#include "platform/db/database_info.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace db {

class CallWatch;
class CharsetCodec;
class Transaction;

class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    void setDatabaseName(const QString& name);
    QString databaseName() const { return m_databaseName; }

    void setParams(const QStringList& params);
    QStringList params() const { return m_params; }
    // Value of a "name=value" line (name compared without case), empty when absent.
    QString param(const QString& name) const;

    // Raise DatabaseError with the server's reason; on failure stay disconnected.
    void connect();
    void create(); // creates the file (page_size=, set_db_charset= lines honoured) and stays attached
    void disconnect(); // tells clients, ends transactions with their default action, detaches
    void dropDatabase(); // drops the attached database
    bool connected() const { return m_attachment != nullptr; }

    // True when the server still answers on this attachment.
    bool testConnection();
    DatabaseInfo info();
    QString siteName() { return info().siteName; }

    // Asks the server to stop the attachment's running request (raises
    // isc_cancelled in the thread that runs it). Safe from any thread.
    void cancelOperation();
    // Closes the attachment from this side, as the watchdog does: the call
    // running on it returns with the lost-connection error, and every later
    // call fails at once. For a server that does not answer a cancel. Safe
    // from any thread; the attachment is released by disconnect().
    void abortAttachment();

    // Seconds a call on a server attachment may run before the attachment is
    // aborted (0: no limit); the watchdog's default until set.
    int callTimeLimit() const;
    void setCallTimeLimit(int seconds);
    // What the watchdog sees of the attachment; null for an embedded one.
    CallWatch* callWatch() const { return m_callWatch.get(); }

    // The character set text is converted with: the lc_ctype line, NONE when absent.
    QString characterSet() const;
    const CharsetCodec& codec() const { return *m_codec; }

    void addClient(DatabaseClient* client);
    void removeClient(DatabaseClient* client);

    // For the layer's own classes.
    Firebird::IAttachment* handle() const { return m_attachment; }
    void registerTransaction(Transaction* transaction);
    void unregisterTransaction(Transaction* transaction);

private:
    void attach(bool createFile);
    void notifyClients();
    void stopWatching();

    QString m_databaseName;
    QStringList m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    std::unique_ptr<CharsetCodec> m_codec;
    std::vector<DatabaseClient*> m_clients;
    std::vector<Transaction*> m_transactions;
    int m_callTimeLimit = -1; // -1: the watchdog's default
    std::shared_ptr<CallWatch> m_callWatch;
};

} // namespace db
