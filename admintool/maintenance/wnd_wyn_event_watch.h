#pragma once
// "Event Watcher": registers the ticked database event names on the
// connected database and logs every alert with its count. Registration
// errors go into the log, never into a message box. The main window's
// Disconnect stops the watching (the window stays open).

#include "admintool/common/event_log.h"
#include "admintool/shell/child_window.h"

#include <QWidget>

#include <functional>

class QAction;
class QListWidget;

namespace db {
class Database;
class Events;
} // namespace db

namespace wyn {

class EventLogView;
class MdiHeaderBand;

class Twnd_wyn_EventWatch : public QWidget, public IChildControls, public IConnectionBound {
    Q_OBJECT
public:
    // The data module's attachment, null while not connected.
    using DatabaseSource = std::function<db::Database*()>;

    explicit Twnd_wyn_EventWatch(DatabaseSource database, QWidget* parent = nullptr);
    ~Twnd_wyn_EventWatch() override;

    void SetControls() override;
    Answer disconnecting() override;

    void AddEvent();
    void RemoveEvent();
    void Start();
    void Stop();
    void ClearLog();

    bool registered() const { return m_registered; }
    const TEventLog& log() const { return FLog; }
    QListWidget* eventList() const { return lvEvents; }
    // An event name, ticked, as "Add event" adds it.
    void addEventName(const QString& name);

private:
    void logError(const std::exception& error);
    void eventAlert(const QString& name, int count);
    QStringList tickedNames() const;
    void add(TEventLogType type, const QString& text, quint32 level);

    DatabaseSource m_database;
    TEventLog FLog;
    QListWidget* lvEvents = nullptr;
    EventLogView* ELBox = nullptr;
    MdiHeaderBand* m_header = nullptr;
    db::Events* m_events = nullptr;
    QStringList m_registeredNames;
    bool m_registered = false;
};

} // namespace wyn
