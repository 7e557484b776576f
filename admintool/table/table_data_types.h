#pragma once
// What the data page's worker hands to the window: plain values only. A
// block is rows in the server's message form, one after another; the layout
// tells where each value sits (it reads no BLOB: BLOBs come as their ids).

#include "platform/db/row_layout.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

namespace wyn {

struct TDataBlock {
    QByteArray rows;
    int count = 0;
    // The cursor gave its last row.
    bool atEnd = true;
};

struct TDataOpening {
    db::RowLayout layout;
    // Each row's size in a block (the message size rounded up to 8).
    int rowSize = 0;
    TDataBlock first;
};

// One cached edit as the apply writes it: values by column name.
struct TRowChange {
    enum class Kind { Modify, Insert, Delete };
    Kind kind = Kind::Modify;
    QHash<QString, QVariant> values;
    QHash<QString, QVariant> oldValues;
};

// The page's editing statements (a view has none).
struct TEditStatements {
    QString modify;
    QString insert;
    QString remove;
    QString refresh;
    bool isEmpty() const { return modify.isEmpty() && insert.isEmpty() && remove.isEmpty(); }
};

} // namespace wyn
