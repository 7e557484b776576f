#pragma once
// The units the designer's rulers count in; the template itself is always
// in its own units (96 per inch).

#include <QString>

namespace report {

enum class DesignUnits { Centimetres, Millimetres, Inches };

// The names kept in the settings store.
inline QString unitsName(DesignUnits units)
{
    switch (units) {
    case DesignUnits::Millimetres: return QStringLiteral("mm");
    case DesignUnits::Inches: return QStringLiteral("in");
    case DesignUnits::Centimetres: break;
    }
    return QStringLiteral("cm");
}

inline DesignUnits unitsNamed(const QString& name)
{
    if (name == QLatin1String("mm"))
        return DesignUnits::Millimetres;
    if (name == QLatin1String("in"))
        return DesignUnits::Inches;
    return DesignUnits::Centimetres;
}

} // namespace report
