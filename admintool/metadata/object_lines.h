#pragma once
// The line shapes of the catalogue lists: "A", "A=", "A=descr",
// "third*first=second" (GetObjects and its Ex variant), one line per distinct
// name with its values as comma text, and the dependent field names of one
// object. Pure functions over rows already read.

#include "admintool/metadata/query_rows.h"

#include <QString>
#include <QStringList>

namespace wyn {

class ObjectLines {
public:
    static void GetObjects(const QueryRows& rows, QStringList& list, bool clearList, bool includeDesc);
    // The value is the last column; the prefix the first non-empty column from the third on.
    static void GetObjectsEx(const QueryRows& rows, QStringList& list, bool clearList, bool includeDesc);
    // Lines of the same name (ignoring case) become one, in order of first
    // appearance; values distinct, blanks made "_", joined as comma text.
    static QStringList distinctByName(const QStringList& lines);
    // Field names of the rows whose RELATION is exactly objectName.
    static QStringList dependInfo(const QueryRows& rows, const QString& objectName);

    // Splits "name=value" at the first "=".
    static QString nameOf(const QString& line);
    static QString valueOf(const QString& line);
};

} // namespace wyn
