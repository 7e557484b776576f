#pragma once
// The rounding every amount of the sales documents uses, the display pattern
// of amounts, and the whole-number invoicing parameters.

#include <QString>

namespace sales {

// value rounded to decimals places: value x 10^d taken to the nearest integer,
// exact halves to the even one, in extended precision, then x 10^-d. A value
// whose double lies just below a half (2.675) goes down. decimals must lie
// between 0 and 20; outside, a French error is raised.
double SalesRound(double value, int decimals);

// The display pattern of amounts with decimals places: "# ### ##0.00 €" for 2.
QString AmountDisplayFormat(int decimals);

// A whole-number invoicing parameter (FAC_DECIM_LIGNE, FAC_DECIM_TOTAL,
// FAC_DELAIS_REGL, FAC_DELAIS_RELANCE) read from its text; an empty or
// non-numeric value raises a French error naming the parameter.
int WholeNumberParam(const QString& name, const QString& value);

} // namespace sales
