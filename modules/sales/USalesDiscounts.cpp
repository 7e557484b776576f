#include "modules/sales/USalesDiscounts.h"

#include "modules/sales/USalesRounding.h"

namespace sales {

TDiscountEntry DiscountPercentEntered(double percent, double net, double storedRowTotal, int decimals)
{
    TDiscountEntry entry;
    entry.percent = percent;
    entry.amount = SalesRound(percent * net / 100.0, decimals);
    entry.net = SalesRound(net - storedRowTotal, decimals);
    return entry;
}

TDiscountEntry DiscountAmountEntered(double amount, double net, double storedRowTotal, int decimals)
{
    TDiscountEntry entry;
    entry.amount = amount;
    // Nothing to take a share of: the percentage stays empty rather than
    // dividing by zero.
    if (net != 0)
        entry.percent = SalesRound(amount / net * 100.0, decimals);
    entry.net = SalesRound(net - storedRowTotal, decimals);
    return entry;
}

} // namespace sales
