#pragma once
// Members are kept as plain numbers whatever their type, so that building a
// dictionary, sorting it and finding a member compare integers: a NUMERIC
// value as units of its scale, a boolean as 0 or 1, a date as its day
// number, a time as milliseconds of the day, a date-time as both together.

#include "platform/cube/cube_field.h"

#include <QVariant>

namespace cube {

// For every kind but Text and Float.
qint64 memberKey(const CubeField& field, const QVariant& value);
// wideIntegers: an Integer member given back as qlonglong rather than int.
QVariant memberValueOfKey(const CubeField& field, qint64 key, bool wideIntegers);
qint64 dateTimeKey(qint64 julianDay, qint64 millisecondOfDay);
// A date-time key as local time, or as the stored fields in UTC where the
// local clock skips that time.
QDateTime dateTimeOfKey(qint64 key);
QDate dateOfKey(const CubeField& field, qint64 key);

} // namespace cube
