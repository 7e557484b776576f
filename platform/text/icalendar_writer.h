#pragma once
// An iCalendar file (RFC 5545) of events, written by libical: one VCALENDAR
// (VERSION 2.0 and our PRODID) holding one VEVENT per event, with its start
// and end as floating local times (the database holds times without a zone),
// its summary and description, a UID and a DTSTAMP. libical escapes commas,
// semicolons, backslashes and line breaks of the texts and folds long lines,
// so a description's real line breaks come back as line breaks.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace text {

struct CalendarEvent {
    QDateTime start;
    QDateTime end;
    QString summary;
    QString description;
    // Stable across exports of the same item, so that importing again
    // updates the event instead of adding a second one.
    QString uid;
};

class ICalendarWriter {
public:
    static const char* const ProductId;

    void clear() { m_events.clear(); }
    void addEvent(const CalendarEvent& event) { m_events.push_back(event); }
    const std::vector<CalendarEvent>& events() const { return m_events; }

    // The whole calendar as the file holds it (UTF-8, CRLF line ends).
    QByteArray toByteArray(const QDateTime& stamp = QDateTime::currentDateTimeUtc()) const;

    // Reads a calendar text back into its events (empty when it is not one);
    // the export's own check and the tests' reader.
    static std::vector<CalendarEvent> parse(const QByteArray& data, bool* valid = nullptr);

private:
    std::vector<CalendarEvent> m_events;
};

} // namespace text
