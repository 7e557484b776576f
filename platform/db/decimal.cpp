#include "platform/db/decimal.h"

#include "platform/db/database_error.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

// 10^18 is the largest power of ten a qint64 holds. With scales capped here, the largest product
// in unitsAtScale is about 9.2e18 * 1e18 = 9.2e36, inside the 1.7e38 of a signed 128-bit integer.
constexpr int maximumScale = 18;
using Wide = __int128;

Wide powerOfTen(int exponent)
{
    Wide value = 1;
    for (int i = 0; i < exponent; ++i)
        value *= 10;
    return value;
}

bool fitsInt64(Wide value)
{
    return value >= Wide(std::numeric_limits<qint64>::min()) && value <= Wide(std::numeric_limits<qint64>::max());
}

// Division rounding half away from zero: the rule used for every scale reduction.
Wide divideRounded(Wide value, Wide divisor)
{
    // The divisor must be positive. Division truncates toward zero, so -285 / 10 gives -28 with
    // remainder -5; twice 5 reaches 10 and the result becomes -29. The sign is taken from value
    // because the quotient may be 0, as in -7 / 10, which must give -1.
    Wide quotient = value / divisor;
    Wide remainder = value % divisor;
    if (remainder < 0)
        remainder = -remainder;
    if (remainder * 2 >= divisor)
        quotient += value < 0 ? -1 : 1;
    return quotient;
}

// So QVariant::toString() and toDouble() work on amounts held in a QVariant.
const bool convertersRegistered = [] {
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
    return true;
}();

// scale must not be below the decimal's own: powerOfTen returns 1 for a negative exponent, and the
// units would come back unscaled.
Wide unitsAtScale(const Decimal& decimal, int scale)
{
    return Wide(decimal.units()) * powerOfTen(scale - decimal.scale());
}

} // namespace

Decimal::Decimal(qint64 units, int scale) : m_units(units), m_scale(scale)
{
    if (scale < 0 || scale > maximumScale)
        throw DatabaseError(QStringLiteral("Échelle décimale invalide : %1").arg(scale));
}

Decimal Decimal::fromString(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    const QString trimmed = text.trimmed();
    int position = 0;
    bool negative = false;
    if (position < trimmed.size() && (trimmed[position] == u'-' || trimmed[position] == u'+')) {
        negative = trimmed[position] == u'-';
        ++position;
    }
    QString digits;
    int digitsBeforePoint = -1;
    for (; position < trimmed.size(); ++position) {
        const QChar character = trimmed[position];
        if (character.isDigit() && character.unicode() < 128)
            digits += character;
        else if ((character == u'.' || character == u',') && digitsBeforePoint < 0)
            digitsBeforePoint = int(digits.size());
        else if (character == u' ' || character == u'\u00a0' || character == u'\u202f')
            continue; // thousands separators of French formats
        else
            break;
    }
    if (digitsBeforePoint < 0)
        digitsBeforePoint = int(digits.size());
    // fromDouble needs this, since the 'g' format writes very large and very small values with an
    // exponent. It only moves the point: "1.5e3" has digits 15 with the point after 1, moved to 4,
    // and is padded below to 1500. The limit of 40 bounds that padding.
    if (position < trimmed.size() && (trimmed[position] == u'e' || trimmed[position] == u'E')) {
        bool exponentOk = false;
        const int exponent = trimmed.mid(position + 1).toInt(&exponentOk);
        if (!exponentOk || std::abs(exponent) > 40)
            return {};
        digitsBeforePoint += exponent;
        position = int(trimmed.size());
    }
    if (position != trimmed.size() || digits.isEmpty())
        return {};
    // The point lies before the first digit: "1.5e-3" puts it at -2, the digits become 0015 and
    // the result is 15 units at scale 4.
    if (digitsBeforePoint < 0) {
        digits.prepend(QString(-digitsBeforePoint, u'0'));
        digitsBeforePoint = 0;
    }
    if (digitsBeforePoint > digits.size())
        digits.append(QString(digitsBeforePoint - int(digits.size()), u'0'));

    int scale = int(digits.size()) - digitsBeforePoint;
    Wide units = 0;
    const int keptDigits = digitsBeforePoint + std::min(scale, maximumScale);
    for (int i = 0; i < keptDigits; ++i) {
        units = units * 10 + (digits[i].unicode() - u'0');
        // Stops long input before the 128-bit value can overflow. The exact 64-bit test waits for
        // the sign, because the minimum qint64 has no positive counterpart.
        if (units > Wide(std::numeric_limits<qint64>::max()) * 10)
            return {};
    }
    // The first dropped decimal decides the rounding. This works on the magnitude, before the
    // sign, so halves go away from zero here too.
    if (scale > maximumScale) {
        if (digits[keptDigits].unicode() >= u'5')
            units += 1;
        scale = maximumScale;
    }
    if (negative)
        units = -units;
    if (!fitsInt64(units))
        return {};
    if (ok)
        *ok = true;
    return Decimal(qint64(units), scale);
}

Decimal Decimal::fromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        throw DatabaseError(QStringLiteral("Valeur numérique invalide : %1").arg(value));
    // Fifteen significant digits is what a double holds reliably: 0.285 stays
    // 0.285 (and rounds to 0.29) instead of 0.28499999999999998.
    bool ok = false;
    const Decimal exact = fromString(QString::number(value, 'g', 15), &ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("Dépassement de capacité numérique : %1").arg(value));
    return exact.rescaled(scale);
}

Decimal Decimal::rescaled(int scale) const
{
    if (scale < 0 || scale > maximumScale)
        throw DatabaseError(QStringLiteral("Échelle décimale invalide : %1").arg(scale));
    // Raising the scale is exact but may overflow; lowering it may round: 1005 units at scale 3
    // become 101 at scale 2, so 1.005 gives 1.01.
    Wide units =
        scale >= m_scale ? unitsAtScale(*this, scale) : divideRounded(Wide(m_units), powerOfTen(m_scale - scale));
    if (!fitsInt64(units))
        throw DatabaseError(QStringLiteral("Dépassement de capacité numérique : %1").arg(toString()));
    return Decimal(qint64(units), scale);
}

QString Decimal::toString() const
{
    const bool negative = m_units < 0;
    // Through unsigned so the minimum value keeps its digits.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString digits = QString::number(magnitude);
    // Leaves at least one digit before the point: -5 units at scale 2 give 005, then 0.05, then
    // -0.05.
    if (digits.size() <= m_scale)
        digits.prepend(QString(m_scale + 1 - int(digits.size()), u'0'));
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale, u'.');
    if (negative)
        digits.prepend(u'-');
    return digits;
}

double Decimal::toDouble() const
{
    // Through text, so 0.1 gives the double nearest to 0.1, not 1 / 10.0 computed.
    return toString().toDouble();
}

int Decimal::compare(const Decimal& other) const
{
    // The larger scale loses no digits on either side: 1.5 and 1.50 both become 150 and compare
    // equal.
    const int scale = std::max(m_scale, other.m_scale);
    const Wide left = unitsAtScale(*this, scale);
    const Wide right = unitsAtScale(other, scale);
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace db
