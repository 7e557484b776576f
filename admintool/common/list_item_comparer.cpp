/*
 * Orders two list rows by the texts of one column, trying the pair first as date-times, then as
 * numbers, and last as texts in the locale's collation.
 */
#include "admintool/common/list_item_comparer.h"

#include "admintool/common/string_helpers.h"

#include <QCollator>

namespace wyn {

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int ListItemComparer::CompareListItems(const QStringList* first, const QStringList* second, int column,
                                       const LocaleFormat& format, const QLocale& locale)
{
    if (!first || !second || column < 0)
        return 0;
    const QString firstText = first->value(column);
    // value() gives an empty text for a row too short to have the column.
    const QString secondText = second->value(column);
    QDateTime firstDate, secondDate;
    if (StringHelpers::TryParseDateTime(firstText, firstDate, format)
        && StringHelpers::TryParseDateTime(secondText, secondDate, format))
        return firstDate < secondDate ? -1 : (secondDate < firstDate ? 1 : 0);
    double firstNumber = 0, secondNumber = 0;
    // Both texts must be numbers, or the pair is compared as text. As numbers 9 comes before 10,
    // while the collator would put "10" first.
    if (StringHelpers::TryParseFloat(firstText, firstNumber, format)
        && StringHelpers::TryParseFloat(secondText, secondNumber, format))
        return firstNumber < secondNumber ? -1 : (firstNumber > secondNumber ? 1 : 0);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // The collator promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return sign(collator.compare(firstText, secondText));
}

} // namespace wyn
