/*
 * Converts member values to 64-bit keys and back, with the field's kind and scale deciding the
 * meaning of the number. memberKey and memberValueOfKey are inverses and must change together;
 * date-times go through dateTimeKey and dateTimeOfKey.
 */
#include "platform/cube/member_key.h"

#include "platform/db/decimal.h"

#include <QDateTime>

namespace cube {

namespace {

constexpr qint64 kMillisecondsPerDay = 86400000;

// C++ division rounds towards zero, which would put moments before day 0 on the wrong day. For -1
// the quotient is 0 and the remainder -1, so the result is day -1. The divisor must be positive.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor < 0) ? quotient - 1 : quotient;
}

} // namespace

qint64 dateTimeKey(qint64 julianDay, qint64 millisecondOfDay)
{
    return julianDay * kMillisecondsPerDay + millisecondOfDay;
}

QDateTime dateTimeOfKey(qint64 key)
{
    const qint64 day = floorDivide(key, kMillisecondsPerDay);
    const QDate date = QDate::fromJulianDay(day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(key - day * kMillisecondsPerDay));
    QDateTime local(date, time);
    // When the clocks jump from 02:00 to 03:00, a stored 02:30 has no local form: Qt gives an
    // invalid or shifted result, and UTC keeps the fields as stored.
    if (!local.isValid() || local.date() != date || local.time() != time)
        return QDateTime(date, time, Qt::UTC);
    return local;
}

QDate dateOfKey(const CubeField& field, qint64 key)
{
    if (field.kind == ValueKind::DateTime)
        return QDate::fromJulianDay(floorDivide(key, kMillisecondsPerDay));
    return QDate::fromJulianDay(key);
}

qint64 memberKey(const CubeField& field, const QVariant& value)
{
    switch (field.kind) {
    case ValueKind::Decimal:
        // Rescaling gives equal amounts one key: at scale 2, both 1.5 and 1.50 become 150.
        if (value.metaType() == QMetaType::fromType<db::Decimal>())
            return value.value<db::Decimal>().rescaled(field.scale).units();
        return db::Decimal::fromDouble(value.toDouble(), field.scale).units();
    case ValueKind::Boolean: return value.toBool() ? 1 : 0;
    case ValueKind::Date: return value.toDate().toJulianDay();
    case ValueKind::Time: return value.toTime().msecsSinceStartOfDay();
    case ValueKind::DateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTimeKey(dateTime.date().toJulianDay(), dateTime.time().msecsSinceStartOfDay());
    }
    default: return value.toLongLong();
    }
}

QVariant memberValueOfKey(const CubeField& field, qint64 key, bool wideIntegers)
{
    switch (field.kind) {
    case ValueKind::Decimal: return QVariant::fromValue(db::Decimal(key, field.scale));
    case ValueKind::Boolean: return key != 0;
    case ValueKind::Date: return QDate::fromJulianDay(key);
    case ValueKind::Time: return QTime::fromMSecsSinceStartOfDay(int(key));
    case ValueKind::DateTime: return dateTimeOfKey(key);
    // Without wideIntegers the key must fit an int, or the cast changes it.
    default: return wideIntegers ? QVariant(qlonglong(key)) : QVariant(int(key));
    }
}

} // namespace cube
