#pragma once
// Firebird's DATE (days since 17 November 1858) and TIME (1/10000 s since
// midnight) to and from Qt. Timestamps are local times without a zone.

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db::fbtime {

// Julian day of 17 November 1858, day 0 of Firebird dates.
constexpr qint64 firebirdEpochJulianDay = 2400001;

inline QDate toDate(ISC_DATE date)
{
    return QDate::fromJulianDay(qint64(date) + firebirdEpochJulianDay);
}

inline QTime toTime(ISC_TIME time)
{
    return QTime::fromMSecsSinceStartOfDay(int(time / 10));
}

inline QDateTime toDateTime(ISC_DATE date, ISC_TIME time)
{
    const QDate day = toDate(date);
    const QTime clock = toTime(time);
    QDateTime local(day, clock);
    // A stored time inside a daylight-saving gap has no local time; keep the
    // stored fields (as UTC) rather than a shifted value that would be written back.
    if (!local.isValid() || local.date() != day || local.time() != clock)
        return QDateTime(day, clock, Qt::UTC);
    return local;
}

inline ISC_DATE fromDate(const QDate& date)
{
    return ISC_DATE(date.toJulianDay() - firebirdEpochJulianDay);
}

inline ISC_TIME fromTime(const QTime& time)
{
    return ISC_TIME(time.msecsSinceStartOfDay()) * 10;
}

} // namespace db::fbtime
