/*
 * Rounds amounts half to even in extended precision, builds their display pattern, and reads
 * whole-number parameters strictly, raising an error instead of falling back on a default.
 */
#include "modules/sales/USalesRounding.h"

#include "platform/db/database_error.h"

#include <cfenv>
#include <cmath>

namespace sales {

double SalesRound(double value, int decimals)
{
    if (decimals < 0 || decimals > 20)
        throw db::DatabaseError(
            QStringLiteral("Le nombre de décimales doit être compris entre 0 et 20 (%1).").arg(decimals));
    // 10^d is exact in a 64-bit mantissa up to d = 27, so the scaling loses
    // nothing the double had.
    long double scale = 1.0L;
    for (int i = 0; i < decimals; ++i)
        scale *= 10.0L;
    const int previousMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // nearbyintl follows the current rounding mode, hence the switch around it. At 2 decimals,
    // 0.125 becomes 12.5, then 12, giving 0.12, while 0.375 gives 0.38.
    const long double whole = nearbyintl(static_cast<long double>(value) * scale);
    std::fesetround(previousMode);
    return static_cast<double>(whole / scale);
}

QString AmountDisplayFormat(int decimals)
{
    QString format = QStringLiteral("# ### ##0.00");
    // Two places are always shown, even for 0 or 1; 4 appends "##".
    for (int i = 2; i < decimals; ++i)
        format += QLatin1Char('#');
    return format + QStringLiteral(" €");
}

int WholeNumberParam(const QString& name, const QString& value)
{
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok)
        throw db::DatabaseError(
            QStringLiteral("Le paramètre %1 doit contenir un nombre entier (valeur actuelle : « %2 »).")
                .arg(name, value));
    return number;
}

} // namespace sales
