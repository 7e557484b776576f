#pragma once
// Listens for POST_EVENT names on one Database. Deliveries arrive on a Firebird
// thread; they are handed to this object's thread (the Qt main thread for the
// application) through its event loop, reported by name with the number of
// posts since the last delivery, and the wait is queued again.

#include "platform/db/database.h"
#include "platform/db/database_client.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace db {

class Events : public QObject, public DatabaseClient {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& name, int count)>;

    explicit Events(Database* database = nullptr, QObject* parent = nullptr);
    ~Events() override;

    void setDatabase(Database* database);
    Database* database() const { return m_database; }

    void setNames(const QStringList& names); // at most 15 per queue; changing them re-registers
    QStringList names() const { return m_names; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    void registerEvents(); // raises DatabaseError when not connected
    void cancel(); // stops listening; nothing is delivered afterwards
    bool registered() const;

    void databaseDisconnecting() override;

signals:
    void eventAlert(const QString& name, int count);

private:
    struct Private;
    void queueWait();
    void deliver(const QByteArray& result, quint64 generation);

    QPointer<Database> m_database;
    QStringList m_names;
    Handler m_handler;
    std::unique_ptr<Private> d;
};

} // namespace db
