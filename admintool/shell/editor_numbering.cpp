/*
 * Chooses numbers for SQL editors from a running count held by the caller, asking a callback which
 * numbers are open.
 */
#include "admintool/shell/editor_numbering.h"

#include "admintool/common/message_table.h"

namespace wyn {

QString EditorNumbering::title(int number)
{
    QString text = lc("lc_SQLEditor");
    return text.replace(QStringLiteral("%d"), QString::number(number));
}

int EditorNumbering::numberForNewEditor(int& editorCount, const IsOpen& isOpen)
{
    int free = 0;
    // Counting down and overwriting leaves the lowest free number: with editorCount 4 and 2 and 3
    // free, free becomes 3, then 2.
    for (int number = editorCount; number >= 1; --number)
        if (!isOpen(number))
            free = number;
    if (free > 0)
        return free;
    return ++editorCount;
}

int EditorNumbering::highestOpen(int editorCount, const IsOpen& isOpen)
{
    for (int number = editorCount; number >= 1; --number)
        if (isOpen(number))
            return number;
    return 0;
}

int EditorNumbering::numberForShownEditor(int& editorCount, bool foundNone)
{
    if (foundNone)
        editorCount = 0;
    return ++editorCount;
}

} // namespace wyn
