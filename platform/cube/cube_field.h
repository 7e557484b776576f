#pragma once
// One field of a cube: a source column, or a part of a date derived from one.

#include <QString>

namespace cube {

enum class ValueKind { Text, Integer, Float, Decimal, Date, Time, DateTime, Boolean };
enum class DatePart { None, Year, Quarter, Month, Day };
enum class DisplayFormat { Plain, Integer, Number, Currency, Boolean, Date, Time, DateTime, MonthName };

struct CubeField {
    QString key; // what layouts name: "NAME", or "NAME:year" for a date part
    QString name; // the source field
    QString caption;
    ValueKind kind = ValueKind::Text;
    DatePart part = DatePart::None;
    DisplayFormat format = DisplayFormat::Plain;
    int scale = 0; // decimal places of a Decimal field

    bool isNumeric() const
    {
        return kind == ValueKind::Integer || kind == ValueKind::Float || kind == ValueKind::Decimal;
    }
};

QString datePartKeySuffix(DatePart part);

} // namespace cube
