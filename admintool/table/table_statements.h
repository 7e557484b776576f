#pragma once
// The statements the Fields list of the table window writes for the user:
// the SELECT of its columns, a view over them and the INSERT of the
// required columns. Names are quoted; lines are joined with CR LF; the
// columns come in the order the caller gives (the tree's current order).

#include <QString>
#include <QStringList>

namespace wyn {

class TTableStatements {
public:
    static QString Select(const QStringList& fields, const QString& objectName);
    // "create view "VW_<name>" (" ... ") as", an empty line, then the SELECT.
    static QString ViewDefinition(const QStringList& fields, const QString& objectName);
    static QString InsertRequired(const QStringList& requiredFields, const QString& objectName);

private:
    static QStringList columnLines(const QStringList& fields);
};

} // namespace wyn
