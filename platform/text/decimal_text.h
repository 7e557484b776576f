#pragma once
// Fixed-point text of a floating value the way the old platform produced it:
// first reduced to 15 significant digits, then rounded half away from zero to
// the wanted decimals (2.675 gives 2.68 to two decimals, as users expect from
// an amount, not 2.67 from its binary value).

#include <QString>

namespace text {

class DecimalText {
public:
    struct Parts {
        bool negative = false; // false when the rounded value is zero
        QString integerDigits; // at least one digit
        QString fractionDigits; // exactly the wanted decimals
    };

    static Parts fixedParts(double value, int decimals);
    // "-3.05": a point as decimal separator, no thousands separator.
    static QString fixed(double value, int decimals);
};

} // namespace text
