#pragma once
// The tool's one view of event-log lines: a list whose items TEventLog's
// AddToListBox adds, each drawn from its log record at 18 pixels a line
// (its time, a rule, the type's icon and the text indented by its level,
// level-0 actions in bold). Colours, geometry and icons are parameters, so the
// import wizard and the event watcher share it.

#include "admintool/common/event_log.h"
#include "admintool/transfer/event_log_colours.h"

#include <QIcon>
#include <QListWidget>

#include <functional>

namespace wyn {

class EventLogView : public QListWidget {
    Q_OBJECT
public:
    using IconProvider = std::function<QIcon(TEventLogType type)>;

    static constexpr int kEntryHeight = 18;
    // The time column holds a whole date and time ("27.12.2026 20:45:12",
    // "27 Dec 2026 20:45:12") in the time font.
    static constexpr int kRuleOffset = 150;
    static constexpr int kIconOffset = 155;
    static constexpr int kTextOffset = 160;
    static constexpr int kScrollWidth = 1000;

    EventLogView(const TEventLog& log, QWidget* parent = nullptr);

    const TEventLog& log() const { return m_log; }
    void setColours(const EventLogColours& colours);
    const EventLogColours& colours() const { return m_colours; }
    // The tool's event images unless set.
    void setIconProvider(IconProvider icons) { m_icons = std::move(icons); }
    QIcon iconOf(TEventLogType type) const { return m_icons ? m_icons(type) : QIcon(); }

private:
    const TEventLog& m_log;
    EventLogColours m_colours;
    IconProvider m_icons;
};

} // namespace wyn
