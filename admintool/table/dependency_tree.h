#pragma once
// The tree of what depends on an object, or what it depends on, built from
// the rows of a dependency query (object name, column name, the server's
// object-type code): a category per kind, an object node per object found
// anywhere in the tree by kind and name (ignoring case), a column node per
// column and owner. CHECK constraints (code 4) get a category of their own,
// and the codes without a kind share one "Other objects" category; neither
// opens a window.

#include "admintool/metadata/object_type.h"

#include <QList>
#include <QString>

namespace wyn {

struct TDependencyRow {
    QString objectName;
    QString columnName;
    int code = 0;
};

struct TDependencyNode {
    enum class Level { Category, Object, Column };
    Level level = Level::Category;
    QString name;
    TObjectType kind = otDatabase;
    // The object a column node belongs to.
    QString owner;
    // Whether the node's object opens in a window of its own.
    bool opens = false;
    QList<TDependencyNode> children;
};

class TDependencyTree {
public:
    enum class Category { Kind, Checks, Other };

    void add(const TDependencyRow& row);
    const QList<TDependencyNode>& categories() const { return m_categories; }
    // Object nodes (level 1 below the categories).
    int objectCount() const { return m_objectCount; }

    // The kind and the category a code files under.
    static Category categoryOf(int code, TObjectType* kind);
    static QString captionOf(Category category, TObjectType kind);

private:
    TDependencyNode& categoryNode(Category category, TObjectType kind);
    TDependencyNode* findObject(TObjectType kind, const QString& name, bool opens);
    static bool hasColumn(const TDependencyNode& node, const QString& column, const QString& owner);

    QList<TDependencyNode> m_categories;
    int m_objectCount = 0;
};

} // namespace wyn
