/*
 * Registers the ticked event names with the connected database and records what happens in a log
 * shown beside the name list. Start takes a snapshot of the ticked names, hands it to db::Events
 * together with the current connection and disables the list; alerts then arrive in eventAlert.
 * Stop, which disconnecting also calls, cancels the registration and enables the list again.
 * m_registered keeps the two in step, and log records go through add, which stamps them with the
 * time and database name. Window placement is separate: closeEvent saves it only if
 * restorePlacement has named a settings file.
 */
#include "admintool/maintenance/wnd_wyn_event_watch.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/platform_error_text.h"
#include "admintool/common/wyn_error.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/window_placement.h"
#include "admintool/transfer/event_log_view.h"
#include "platform/db/database_error.h"
#include "platform/db/events.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace wyn {

namespace {

EventLogColours watcherColours()
{
    EventLogColours colours;
    colours.background = QColor(18, 35, 35);
    colours.text = Qt::white;
    colours.time = Qt::yellow;
    colours.rule = QColor(192, 192, 192);
    colours.selectedMarks = Qt::white;
    colours.timeBackground = QColor(37, 73, 73);
    colours.selectedTimeBackground = QColor(0, 0, 128);
    return colours;
}

} // namespace

Twnd_wyn_EventWatch::Twnd_wyn_EventWatch(DatabaseSource database, QWidget* parent)
    : QWidget(parent),
      m_database(std::move(database))
{
    setObjectName(QStringLiteral("wnd_wyn_EventWatch"));
    setWindowTitle(QStringLiteral("Event Watcher"));
    setAttribute(Qt::WA_DeleteOnClose);
    FLog.LiveScroll = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new MdiHeaderBand(this);
    layout->addWidget(m_header);
    auto* toolbar = new QToolBar(QStringLiteral("Event Watcher Toolbar"), this);
    // Each row becomes one toolbar action, in this order. The hint serves as both caption and
    // tooltip, and the name becomes the object name.
    const struct {
        const char* name;
        const char* hint;
        void (Twnd_wyn_EventWatch::*command)();
    } commands[] = {{"acAddEvent", "Add event", &Twnd_wyn_EventWatch::AddEvent},
                    {"acRemoveEvent", "Remove event", &Twnd_wyn_EventWatch::RemoveEvent},
                    {"acStart", "Start", &Twnd_wyn_EventWatch::Start},
                    {"acStop", "Stop", &Twnd_wyn_EventWatch::Stop},
                    {"acClearLog", "Clear log", &Twnd_wyn_EventWatch::ClearLog}};
    for (const auto& command : commands) {
        QAction* action = toolbar->addAction(QString::fromLatin1(command.hint));
        action->setObjectName(QString::fromLatin1(command.name));
        action->setToolTip(QString::fromLatin1(command.hint));
        connect(action, &QAction::triggered, this, command.command);
    }
    layout->addWidget(toolbar);
    auto* splitter = new QSplitter(this);
    m_splitter = splitter;
    lvEvents = new QListWidget(splitter);
    lvEvents->setObjectName(QStringLiteral("lvEvents"));
    ELBox = new EventLogView(FLog, splitter);
    ELBox->setColours(watcherColours());
    splitter->addWidget(lvEvents);
    splitter->addWidget(ELBox);
    // Only the log has a stretch factor, so extra width goes to it and the name list keeps its
    // size.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({160, 480});
    layout->addWidget(splitter, 1);
    // Created without a database; Start supplies the connection of the moment, since it can change
    // during the window's life.
    m_events = new db::Events(nullptr, this);
    connect(m_events, &db::Events::eventAlert, this, &Twnd_wyn_EventWatch::eventAlert);
}

Twnd_wyn_EventWatch::~Twnd_wyn_EventWatch()
{
    // Cancelled while FLog still exists: m_events is a child object, deleted later by the QObject
    // base destructor, and an alert in between would reach a log that is gone.
    m_events->cancel();
}

namespace {

// Shared by restorePlacement and closeEvent; with two different keys a saved width would not be
// found again.
const QString kListWidthKey = QStringLiteral("ListWidth");

} // namespace

int Twnd_wyn_EventWatch::listWidth() const
{
    return m_splitter->sizes().value(0);
}

// The second pane gets the rest of the splitter, but at least 100: width 160 in a 640 wide
// splitter gives 160 and 480, and in one not yet laid out, say 0 wide, 160 and 100.
void Twnd_wyn_EventWatch::setListWidth(int width)
{
    const int total = std::max(m_splitter->width(), width + 100);
    m_splitter->setSizes({width, total - width});
}

void Twnd_wyn_EventWatch::restorePlacement(const QString& settingsFileName)
{
    // Kept even when nothing can be restored, so that the first close has a file to write to.
    m_settingsFileName = settingsFileName;
    // The enclosing parent window, if there is one, carries the position and size; closeEvent has
    // to pick the same widget.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    WindowPlacement placement(settingsFileName, objectName());
    if (placement.restore(frame, true))
        setListWidth(placement.extraInteger(kListWidthKey, listWidth()));
}

void Twnd_wyn_EventWatch::closeEvent(QCloseEvent* event)
{
    if (!m_settingsFileName.isEmpty()) {
        QWidget* frame = parentWidget() ? parentWidget() : this;
        WindowPlacement placement(m_settingsFileName, objectName());
        placement.setExtra(kListWidthKey, listWidth());
        try {
            placement.save(frame);
        } catch (const WynError&) {
            // A placement that cannot be written costs only the window's position next time.
        }
    }
    QWidget::closeEvent(event);
}

void Twnd_wyn_EventWatch::SetControls()
{
    m_header->takeFromWindow();
}

IConnectionBound::Answer Twnd_wyn_EventWatch::disconnecting()
{
    // The re-queued wait stops before the attachment goes.
    Stop();
    return Stay;
}

void Twnd_wyn_EventWatch::add(TEventLogType type, const QString& text, quint32 level)
{
    // Asked anew for each record, because the connection may have gone; the record then carries an
    // empty database name.
    db::Database* database = m_database ? m_database() : nullptr;
    FLog.AddToListBox(ELBox, QDateTime::currentDateTime(), type, text, database ? database->databaseName() : QString(),
                      level);
}

void Twnd_wyn_EventWatch::addEventName(const QString& name)
{
    auto* item = new QListWidgetItem(name, lvEvents);
    // Editable in place, so a name can be corrected in the list; Start reads the text as it stands
    // then.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(Qt::Checked);
}

void Twnd_wyn_EventWatch::AddEvent()
{
    QString name;
    if (InputQueryDlg(lc("lc_AddEvent"), lc("lc_EventName"), name))
        addEventName(name);
}

void Twnd_wyn_EventWatch::RemoveEvent()
{
    // Deleting the item also takes it out of the list, and with no current item this deletes null,
    // which does nothing.
    delete lvEvents->currentItem();
}

QStringList Twnd_wyn_EventWatch::tickedNames() const
{
    QStringList names;
    for (int index = 0; index < lvEvents->count(); ++index) {
        if (lvEvents->item(index)->checkState() == Qt::Checked)
            names.append(lvEvents->item(index)->text());
    }
    return names;
}

void Twnd_wyn_EventWatch::Start()
{
    db::Database* database = m_database ? m_database() : nullptr;
    // A second Start while registered is ignored, as is one without a live connection; neither
    // leaves a log record.
    if (!database || !database->connected() || m_registered)
        return;
    const QStringList names = tickedNames();
    add(TEventLogType::eltAction, lc("lc_RegEvents"), 0);
    try {
        m_events->setDatabase(database);
        m_events->setNames(names);
        m_events->registerEvents();
    } catch (const std::exception& error) {
        logError(error);
        // m_registered is still false and the list still enabled, so the user can change the names
        // and start again.
        return;
    }
    m_registered = true;
    // Stop reports from this copy, because the toolbar can still add or remove names while the
    // list is disabled.
    m_registeredNames = names;
    add(TEventLogType::eltInfo, lc("lc_RegDone"), 0);
    for (const QString& name : names)
        add(TEventLogType::eltNone, name, 1);
    lvEvents->setEnabled(false);
}

void Twnd_wyn_EventWatch::Stop()
{
    if (!m_registered)
        return;
    add(TEventLogType::eltAction, lc("lc_UnregEvents"), 0);
    try {
        m_events->cancel();
    } catch (const std::exception& error) {
        logError(error);
    }
    // Reset even when the cancel failed, otherwise the list would stay disabled and Start would
    // refuse to run.
    m_registered = false;
    add(TEventLogType::eltInfo, lc("lc_UnregDone"), 0);
    for (const QString& name : m_registeredNames)
        add(TEventLogType::eltNone, name, 1);
    lvEvents->setEnabled(true);
}

void Twnd_wyn_EventWatch::ClearLog()
{
    if (!ConfirmDlg(lc("lc_ClearLog")))
        return;
    FLog.Clear();
    ELBox->clear();
}

void Twnd_wyn_EventWatch::logError(const std::exception& error)
{
    // The error takes the level of the last record, and its details go one deeper. After the level
    // 0 heading from Start, a two-line message gives its first line at level 0 and its second at
    // level 1, followed by any code lines at level 1.
    const quint32 level = FLog.RecordCount() > 0 ? FLog.GetEventLogRecord(FLog.RecordCount() - 1).Level : 0;
    // The database layer's own refusals in English, with no server codes:
    // an "Error Code 0" tells nothing.
    const QString message = PlatformErrorText::of(error);
    // Null when the error has no server codes, which leaves out both code lines below.
    const auto* database =
        PlatformErrorText::hasServerCodes(error) ? dynamic_cast<const db::DatabaseError*>(&error) : nullptr;
    const QStringList lines = message.split(u'\n');
    add(TEventLogType::eltError, lines.value(0), level);
    for (qsizetype index = 1; index < lines.size(); ++index)
        add(TEventLogType::eltNone, lines.at(index), level + 1);
    if (database) {
        add(TEventLogType::eltNone, formatMessage(QStringLiteral("Error Code %d"), qint64(database->firebirdCode())),
            level + 1);
        add(TEventLogType::eltNone, formatMessage(QStringLiteral("SQL Code %d"), database->sqlCode()), level + 1);
    }
}

void Twnd_wyn_EventWatch::eventAlert(const QString& name, int count)
{
    add(TEventLogType::eltCustom1, formatMessage(lc("lc_EventTrig"), name, count), 0);
}

} // namespace wyn
