#pragma once
// The printable sheet of a table on the Documentation page: its columns and
// indices as HTML, in the order the Fields and Indices trees show them.
// Every value is escaped, so a "<" or "&" in a name or a description stays
// text and a stored description cannot bring markup into the preview.

#include "admintool/table/table_nodes.h"

#include <QList>
#include <QStringList>

namespace wyn {

class TTableHtmlSheet {
public:
    static QStringList lines(const QString& objectName, const QString& description, const QList<TFieldNode>& fields,
                             const QList<TIndexNode>& indices);
    // The head of every sheet (lines 1 to 14).
    static QStringList head();
    // The line after the head: the object's name and " - " with its description, or "&nbsp;".
    static QString heading(const QString& objectName, const QString& description);
    // The opening line of each of the sheet's tables.
    static QString tableLine();
    // &, <, > and " escaped; line breaks of descriptions become breaks or blanks.
    static QString escaped(const QString& text);
    static QString escapedDescription(const QString& text);
};

} // namespace wyn
