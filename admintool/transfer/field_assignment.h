#pragma once
// Which file column fills which table column in a CSV import: target entry i
// takes source entry i. Built by name (ignoring letter case, "<empty>" where a
// target finds none, then the unused file columns) or in file order; the
// wizard's user reorders the sources afterwards.

#include <QList>
#include <QString>
#include <QStringList>

namespace wyn {

class FieldAssignment {
public:
    struct Source {
        QString caption;
        // Index among the file's columns; -1 for an "<empty>" entry.
        int fileColumn = -1;
        bool isReal() const { return fileColumn >= 0; }
    };

    static QList<Source> assign(const QStringList& targets, const QStringList& fileColumns, bool byName);
    // The file's column names: its first line's values, or Column0, Column1...
    static QStringList columnNames(const QStringList& firstLineValues, bool firstLineIsHeader);
};

} // namespace wyn
