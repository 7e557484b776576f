#pragma once
// What the trees of the table window hold per node: the values read from
// the catalogue, trimmed, before any of them is shown.

#include <QString>

namespace wyn {

struct TFieldNode {
    int position = 0;
    QString name;
    QString typeName;
    QString domain;
    QString subType;
    QString arrayBounds;
    QString charset;
    QString collation;
    QString description;
    QString computedSource;
    QString defaultSource;
    int length = 0;
    int scale = 0;
    bool inPrimaryKey = false;
    bool inForeignKey = false;
    bool inUnique = false;
    bool notNull = false;
};

struct TPrimaryKeyNode {
    QString name;
    QString columns;
};

struct TForeignKeyNode {
    QString name;
    QString column;
    QString referencedTable;
    QString referencedColumn;
    QString updateRule;
    QString deleteRule;
};

struct TCheckNode {
    QString name;
    QString source;
};

struct TUniqueNode {
    QString name;
    QString column;
};

struct TIndexNode {
    int number = 0;
    QString name;
    QString columns;
    QString foreignKey;
    bool unique = false;
    bool active = false;
    bool descending = false;
    bool primary = false;
    double selectivity = 0;
    QString description;
};

} // namespace wyn
