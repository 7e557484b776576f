#pragma once
// The rules of the data page that need no window: whether a filter is in
// force after the user's step, the statement a filter, a sort or a count
// turns the page's statement into, and the sort entries its ORDER BY names.

#include <QString>
#include <QStringList>

namespace wyn {

class TDataPageRules {
public:
    // The real cause of a failed opening that the connection's character set
    // made (a text it cannot carry), with the character set to choose;
    // empty for any other failure.
    static QString characterSetCause(const QString& message, const QString& connectionCharset);

    // The filter's state after the user's step: an empty text turns it off,
    // the Filter action toggles it, a new text turns it on, the same text keeps it.
    static bool nextFiltered(const QString& trimmedText, bool byFilterAction, const QString& filterInForce,
                             bool filtered);
    // The statement with its WHERE replaced by filter (removed when empty).
    static QString filteredStatement(const QString& statement, const QString& filter);
    // The statement's ORDER BY entries, "NAME" or "NAME=DESC".
    static QStringList sortFieldsOf(const QString& statement);
    // The direction a sort entry gives a column: 0 none, 1 ascending, -1 descending.
    static int sortMarkerOf(const QStringList& sortFields, const QString& fieldName);
    // A title click: the statement sorted by the field, descending when it
    // was already first in ascending order, else ascending.
    static QString sortedStatement(const QString& statement, const QString& fieldName, bool* descending = nullptr);
    // The row count of the statement's rows: no ORDER BY, "count(*)" selected.
    static QString countStatement(const QString& statement);
    // The page's plain statement, "select * from <quoted name>".
    static QString plainStatement(const QString& objectName);
    static bool startsWithPlainStatement(const QString& statement, const QString& objectName);
    // A typed text cut to the column's size in characters (0: no limit).
    static QString cutToSize(const QString& text, int size);
};

} // namespace wyn
