/*
 * Converts between a list of events and iCalendar text by way of libical's component tree.
 * toByteArray() builds a calendar component, hangs one child on it per event and prints the tree;
 * parse() reads text into a tree and walks its events. Starts and ends pass through as plain clock
 * fields, while the stamp alone is converted to UTC.
 */
#include "platform/text/icalendar_writer.h"

#include <libical/ical.h>

#include <memory>

namespace text {

const char* const ICalendarWriter::ProductId = "-//Tamro//Planning//FR";

namespace {

// Freeing a component also frees the children and properties attached to it, so owning the root is
// enough.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Copies the clock fields with no conversion: 14:00 is written as 14:00 whatever zone the value
// carries.
icaltimetype floating(const QDateTime& value)
{
    icaltimetype time = icaltime_null_time();
    const QDate date = value.date();
    const QTime clock = value.time();
    time.year = date.year();
    time.month = date.month();
    time.day = date.day();
    time.hour = clock.hour();
    time.minute = clock.minute();
    time.second = clock.second();
    time.is_date = 0;
    time.zone = nullptr; // floating: no TZID, no "Z"
    return time;
}

icaltimetype utc(const QDateTime& value)
{
    // The zone set below only labels the fields, so they must already be UTC: 14:00 at one hour
    // ahead of UTC becomes 13:00 with a "Z".
    icaltimetype time = floating(value.toUTC());
    time.zone = icaltimezone_get_utc_timezone();
    return time;
}

QDateTime fromIcal(const icaltimetype& time)
{
    // A null time becomes an invalid QDateTime.
    if (icaltime_is_null_time(time))
        return {};
    return QDateTime(QDate(time.year, time.month, time.day), QTime(time.hour, time.minute, time.second));
}

QString textOf(const char* value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

QByteArray ICalendarWriter::toByteArray(const QDateTime& stamp) const
{
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(ProductId));
    for (const CalendarEvent& event : m_events) {
        icalcomponent* vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        // libical copies the text it is given, so the temporary UTF-8 array may end with the
        // statement.
        icalcomponent_add_property(vevent, icalproperty_new_uid(event.uid.toUtf8().constData()));
        icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utc(stamp)));
        icalcomponent_add_property(vevent, icalproperty_new_dtstart(floating(event.start)));
        icalcomponent_add_property(vevent, icalproperty_new_dtend(floating(event.end)));
        icalcomponent_add_property(vevent, icalproperty_new_summary(event.summary.toUtf8().constData()));
        // An empty text value does not parse back: no description then.
        if (!event.description.isEmpty())
            icalcomponent_add_property(vevent, icalproperty_new_description(event.description.toUtf8().constData()));
        // From here on the calendar owns the event and frees it with itself.
        icalcomponent_add_component(calendar.get(), vevent);
    }
    // The "_r" call hands over a buffer that the caller must free, so the text is copied into the
    // result first.
    char* written = icalcomponent_as_ical_string_r(calendar.get());
    const QByteArray result(written ? written : "");
    icalmemory_free_buffer(written);
    return result;
}

std::vector<CalendarEvent> ICalendarWriter::parse(const QByteArray& data, bool* valid)
{
    std::vector<CalendarEvent> events;
    Component calendar(icalparser_parse_string(data.constData()));
    // The parser can return a component for faulty text and record the faults inside it, so a
    // non-null result is not enough and the errors are counted too.
    const bool isCalendar = calendar && icalcomponent_isa(calendar.get()) == ICAL_VCALENDAR_COMPONENT
        && icalcomponent_count_errors(calendar.get()) == 0;
    // Lets the caller tell a calendar without events from text that is no calendar, as both return
    // an empty list.
    if (valid)
        *valid = isCalendar;
    if (!isCalendar)
        return events;
    // The position of this walk is kept inside the calendar component, so the loop must not start
    // another walk over its children.
    for (icalcomponent* vevent = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); vevent;
         vevent = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        CalendarEvent event;
        event.start = fromIcal(icalcomponent_get_dtstart(vevent));
        event.end = fromIcal(icalcomponent_get_dtend(vevent));
        event.summary = textOf(icalcomponent_get_summary(vevent));
        event.description = textOf(icalcomponent_get_description(vevent));
        event.uid = textOf(icalcomponent_get_uid(vevent));
        events.push_back(event);
    }
    return events;
}

} // namespace text
