/*
 * Measures the fixed columns and the sum of the references in a first pass, then sets the auto-fit
 * widths in a second.
 */
#include "grid/AutoFitWidths.h"

#include <cstdlib>

int TAutoFitWidths::mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    // Adding half the divisor rounds halves away from zero: 7 × 1 ÷ 2 gives (7 + 1) / 2 = 4, and
    // -7 gives -4.
    const long long half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QVector<int> TAutoFitWidths::share(const QVector<Column>& columns, int clientWidth, int indicatorWidth,
                                   int gridColumnCount, int lineWidth)
{
    QVector<int> widths;
    int referenceSum = 0;
    int fixedSum = 0;
    int lastAutoFit = -1;
    for (int i = 0; i < columns.size(); ++i) {
        widths << columns[i].width;
        if (columns[i].autoFit) {
            referenceSum += columns[i].referenceWidth;
            lastAutoFit = i;
        } else {
            fixedSum += columns[i].width;
        }
    }
    // Without a positive sum there is no proportion to share by, so the widths stay.
    if (referenceSum <= 0 || lastAutoFit < 0)
        return widths;
    const int freeWidth = qMax(0, qMax(0, clientWidth - fixedSum) - indicatorWidth - gridColumnCount * lineWidth);
    int given = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (!columns[i].autoFit)
            continue;
        widths[i] = mulDiv(columns[i].referenceWidth, freeWidth, referenceSum);
        given += widths[i];
    }
    // Two equal columns sharing 101 get 51 each, 102 in all, so the last is cut to 50.
    if (given != freeWidth)
        widths[lastAutoFit] = qMax(0, widths[lastAutoFit] + freeWidth - given);
    return widths;
}
