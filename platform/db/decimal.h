#pragma once
// An exact NUMERIC/DECIMAL value: integer units and a scale (number of decimal
// places, 0..18). 1234.50 is units 123450, scale 2. It travels in a QVariant so
// amounts never go through double on their way to and from the database.
// QVariant::toString() and toDouble() convert it.

#include <QMetaType>
#include <QString>

namespace db {

class Decimal {
public:
    Decimal() = default;
    Decimal(qint64 units, int scale);

    // Accepts "-12.30", "12,30" (either separator), "+5", ".5"; no exponent.
    // Returns a null Decimal and sets *ok=false on bad text or overflow.
    static Decimal fromString(const QString& text, bool* ok = nullptr);
    // Rounds half away from zero to the given scale.
    static Decimal fromDouble(double value, int scale);

    qint64 units() const { return m_units; }
    int scale() const { return m_scale; }

    // Same value at another scale; extra digits are rounded half away from zero.
    // Raises DatabaseError on overflow.
    Decimal rescaled(int scale) const;

    QString toString() const; // "-12.30": '.' separator, all scale digits kept
    double toDouble() const;

    int compare(const Decimal& other) const; // -1, 0, 1 on the values, whatever the scales
    bool operator==(const Decimal& other) const { return compare(other) == 0; }
    bool operator!=(const Decimal& other) const { return compare(other) != 0; }
    bool operator<(const Decimal& other) const { return compare(other) < 0; }

private:
    qint64 m_units = 0;
    int m_scale = 0;
};

} // namespace db

Q_DECLARE_METATYPE(db::Decimal)
