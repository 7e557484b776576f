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
class QCloseEvent;
class QListWidget;
class QSplitter;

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

    // The window's placement and the name list's width, kept in the settings
    // file under the window's fixed name (maximised when none is stored).
    void restorePlacement(const QString& settingsFileName);
    bool placementRestored() const { return !m_settingsFileName.isEmpty(); }
    int listWidth() const;
    void setListWidth(int width);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void logError(const std::exception& error);
    void eventAlert(const QString& name, int count);
    QStringList tickedNames() const;
    void add(TEventLogType type, const QString& text, quint32 level);

    DatabaseSource m_database;
    TEventLog FLog;
    QListWidget* lvEvents = nullptr;
    QSplitter* m_splitter = nullptr;
    QString m_settingsFileName;
    EventLogView* ELBox = nullptr;
    MdiHeaderBand* m_header = nullptr;
    db::Events* m_events = nullptr;
    QStringList m_registeredNames;
    bool m_registered = false;
};

} // namespace wyn
