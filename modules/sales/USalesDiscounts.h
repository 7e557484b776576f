#pragma once
// The provisional values the discounts grid shows while the user types: a
// percentage gives its amount, an amount its percentage, both of the net as
// it stands, and the net less the row as last stored. CalculTOTAL sets the
// final values.

#include <QVariant>

namespace sales {

struct TDiscountEntry {
    QVariant percent; // empty when it cannot be worked out
    QVariant amount;
    double net = 0; // the header's TOTAL_HT_NET afterwards
};

// storedRowTotal: the row's TOTAL_REM, its amount as last stored (0 for a new row).
TDiscountEntry DiscountPercentEntered(double percent, double net, double storedRowTotal, int decimals);
// With a net of 0 the percentage is left empty and the amount kept, no error.
TDiscountEntry DiscountAmountEntered(double amount, double net, double storedRowTotal, int decimals);

} // namespace sales
