#pragma once
// Sorting of list rows by a clicked column (the database properties lists):
// date-times as date-times, numbers as numbers, other texts with the user's
// locale, letter case significant.

#include "admintool/common/locale_format.h"

#include <QLocale>
#include <QStringList>

namespace wyn {

class ListItemComparer {
public:
    // A row is its caption followed by its sub-items; -1, 0 or 1, and 0 when
    // either row is missing.
    static int CompareListItems(const QStringList* first, const QStringList* second, int column,
                                const LocaleFormat& format = LocaleFormat::system(),
                                const QLocale& locale = QLocale::system());
};

} // namespace wyn
