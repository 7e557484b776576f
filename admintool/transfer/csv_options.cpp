/*
 * Maps the chosen list entry to a separator; index 0 means a comma whatever its text.
 */
#include "admintool/transfer/csv_options.h"

namespace wyn {

QChar CsvOptions::separatorOfEntry(int entryIndex, const QString& entryText)
{
    if (entryIndex == 0)
        return u',';
    if (entryText == QStringLiteral("<TAB>"))
        return u'\t';
    return u';';
}

} // namespace wyn
