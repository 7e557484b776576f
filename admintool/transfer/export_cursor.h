#pragma once
// The rows an export reads, one after the other: the result of the exported
// statement or the pivot table built from it. Column facts decide what the
// CSV file leaves out (BLOBs) and what it may trim and quote (character
// columns).

#include <QList>
#include <QString>
#include <QVariant>

namespace wyn {

struct ExportColumn {
    QString name;
    bool isBlob = false;
    bool isCharacter = false;
};

class ExportCursor {
public:
    virtual ~ExportCursor() = default;
    virtual QList<ExportColumn> columns() const = 0;
    // Moves to the next row; false after the last.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
};

} // namespace wyn
