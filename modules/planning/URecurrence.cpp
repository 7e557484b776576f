/*
 * Works out the start times of a series' copies by walking through candidate days from the first
 * date until the end is reached. recurrenceCopies chooses the step from the rule's kind, while a
 * Walk keeps the count, tests the end and collects the copies. An exception drops the copies
 * collected so far, so the caller gets a full list or none.
 */
#include "modules/planning/URecurrence.h"

namespace planning {

QString missingDateText(int day, int month, int year)
{
    return QStringLiteral("La date du ") + QString::number(day) + u'/' + QString::number(month) + u'/'
        + QString::number(year) + QStringLiteral(" n'existe pas : aucune répétition n'a été créée.");
}

namespace {

// Counting and pasting are separate calls, because the head's own day can be an occurrence without
// giving a copy, and a weekly copy does not always complete an occurrence.
class Walk {
public:
    Walk(const QDate& headDay, const QTime& startTime, const RecurrenceEnd& end)
        : m_headDay(headDay),
          m_startTime(startTime),
          m_end(end)
    {}

    // Whether the walk goes on with a candidate on this day.
    bool goesOn(const QDate& day) const { return m_end.byDate ? day <= m_end.lastDate : m_count < m_end.occurrences; }
    void count() { ++m_count; }
    void paste(const QDate& day)
    {
        if (day != m_headDay)
            m_copies.append(QDateTime(day, m_startTime));
    }
    QList<QDateTime> copies() const { return m_copies; }

private:
    QDate m_headDay;
    QTime m_startTime;
    RecurrenceEnd m_end;
    int m_count = 0;
    QList<QDateTime> m_copies;
};

// The day is never moved to the month's end: 31 January plus one month asks for 31 February and
// throws.
QDate existingDate(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        throw RecurrenceError(missingDateText(day, month, year));
    return date;
}

} // namespace

QList<QDateTime> recurrenceCopies(const QDate& headDay, const QTime& startTime, const QDate& firstDate,
                                  const RecurrenceRule& rule, const RecurrenceEnd& end)
{
    Walk walk(headDay, startTime, end);
    // A step of 0 or less would keep the walk from moving forward, so it is raised to 1.
    const int every = qMax(1, rule.every);
    QDate day = firstDate;
    switch (rule.kind) {
    case RecurrenceKind::EveryNDays:
        // With every 2, 3 occurrences and both head and first date on 1 March, the walk visits 1,
        // 3 and 5 March and returns the 3rd and the 5th.
        while (walk.goesOn(day)) {
            walk.paste(day);
            walk.count();
            day = day.addDays(every);
        }
        break;
    case RecurrenceKind::WorkingDays:
        while (walk.goesOn(day)) {
            // The head's own day counts as an occurrence although it is not copied.
            if (day.dayOfWeek() <= 5) {
                walk.paste(day);
                walk.count();
            }
            day = day.addDays(1);
        }
        break;
    case RecurrenceKind::Weekly: {
        int last = 0;
        for (int number = 1; number <= 7; ++number)
            if (rule.days[number - 1])
                last = number;
        // Only the highest ticked day adds to the count, so without one a series counted in
        // occurrences would not stop; one ended by date simply has no copies.
        if (last == 0) {
            if (!end.byDate)
                throw RecurrenceError(NoWeekDayText);
            break;
        }
        // One occurrence is one week whose highest ticked day was reached;
        // the weeks of the interval start on Sunday.
        int week = 0;
        // Example: Monday and Thursday ticked, every 2, 2 occurrences, head and first date on
        // Monday 7 March 2011. The 10th is pasted and counted, the week of the 14th is skipped,
        // the 21st is pasted, the 24th is pasted and counted: three copies.
        while (walk.goesOn(day)) {
            const int number = day.dayOfWeek();
            if (day == headDay) {
                if (number == last)
                    walk.count();
            } else if (rule.days[number - 1] && week % every == 0) {
                walk.paste(day);
                if (number == last)
                    walk.count();
            }
            day = day.addDays(1);
            if (day.dayOfWeek() == 7)
                ++week;
        }
        break;
    }
    case RecurrenceKind::Monthly: {
        const int dayOfMonth = firstDate.day();
        int month = firstDate.month();
        int year = firstDate.year();
        while (walk.goesOn(day)) {
            walk.paste(day);
            month += every;
            // A step of more than a year passes December more than once.
            while (month > 12) {
                // November 2026 plus 14 months gives month 25, then 13 of 2027, then 1 of 2028.
                month -= 12;
                ++year;
            }
            day = existingDate(year, month, dayOfMonth);
            walk.count();
        }
        break;
    }
    case RecurrenceKind::Yearly: {
        // Day and month stay those of the first date, so a series from 29 February throws as soon
        // as its step lands on a year that is not a leap year.
        const int dayOfMonth = firstDate.day();
        const int month = firstDate.month();
        int year = firstDate.year();
        while (walk.goesOn(day)) {
            walk.paste(day);
            year += every;
            day = existingDate(year, month, dayOfMonth);
            walk.count();
        }
        break;
    }
    }
    return walk.copies();
}

} // namespace planning
