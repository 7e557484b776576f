/*
 * Builds the tree one row at a time through add(). The row's code is turned into a category and a
 * kind, the object is looked up in the whole tree, and missing nodes are made on the way down. A
 * category is made only when its first object arrives, so categories stand in order of first use
 * and none is empty.
 */
#include "admintool/table/dependency_tree.h"

#include "admintool/common/message_table.h"
#include "admintool/metadata/dependency_codes.h"

namespace wyn {

namespace {

constexpr int kCheckConstraintCode = 4;

} // namespace

// Each path writes kind, so the pointer must not be null. Code 4 is tested before the general
// table, whose answer for that code is therefore not used.
TDependencyTree::Category TDependencyTree::categoryOf(int code, TObjectType* kind)
{
    // The server files a CHECK constraint's dependencies under code 4: no view.
    if (code == kCheckConstraintCode) {
        *kind = otCheck;
        return Category::Checks;
    }
    if (const std::optional<TObjectType> known = DependencyCodes::kindOf(code)) {
        *kind = *known;
        return Category::Kind;
    }
    *kind = otDatabase;
    return Category::Other;
}

QString TDependencyTree::captionOf(Category category, TObjectType kind)
{
    switch (category) {
    case Category::Checks: return lc("lc_Checks");
    case Category::Other: return lc("lc_OtherObjects");
    case Category::Kind: break;
    }
    return GetObjectTypeCaption(kind);
}

// Finds the category or appends it. Kind and caption must both match, which keeps "Other objects"
// apart from a real category of the same kind. The reference points into m_categories and holds
// only until that list changes.
TDependencyNode& TDependencyTree::categoryNode(Category category, TObjectType kind)
{
    const QString caption = captionOf(category, kind);
    for (TDependencyNode& node : m_categories)
        if (node.kind == kind && node.name == caption)
            return node;
    TDependencyNode node;
    node.level = TDependencyNode::Level::Category;
    node.name = caption;
    node.kind = kind;
    m_categories << node;
    return m_categories.last();
}

// The opens flag is part of the match, so an object that opens a window is not merged with one of
// the same name and kind that does not. The pointer leads into the tree and is good only until its
// lists change.
TDependencyNode* TDependencyTree::findObject(TObjectType kind, const QString& name, bool opens)
{
    for (TDependencyNode& category : m_categories)
        for (TDependencyNode& object : category.children)
            if (object.kind == kind && object.opens == opens && object.name.compare(name, Qt::CaseInsensitive) == 0)
                return &object;
    return nullptr;
}

// The column name must match exactly, while the owner is compared without regard to case.
bool TDependencyTree::hasColumn(const TDependencyNode& node, const QString& column, const QString& owner)
{
    for (const TDependencyNode& child : node.children)
        if (child.level == TDependencyNode::Level::Column && child.name == column
            && child.owner.compare(owner, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Rows ORDERS/ID, ORDERS/TOTAL and orders/ID of one code give a single object node with two
// columns, and objectCount() rises by 1: the third row finds both its object and its column
// already there.
void TDependencyTree::add(const TDependencyRow& row)
{
    TObjectType kind = otDatabase;
    const Category category = categoryOf(row.code, &kind);
    const QString name = row.objectName.trimmed();
    const QString column = row.columnName.trimmed();
    const bool opens = category == Category::Kind;
    TDependencyNode* object = findObject(kind, name, opens);
    if (!object) {
        TDependencyNode made;
        made.level = TDependencyNode::Level::Object;
        made.name = name;
        made.kind = kind;
        made.opens = opens;
        TDependencyNode& group = categoryNode(category, kind);
        group.children << made;
        // The pointer is taken after the append, to the copy inside the tree; made itself is a
        // local that ends with this block.
        object = &group.children.last();
        ++m_objectCount;
    }
    // A row without a column has done its work once the object node exists.
    if (column.isEmpty() || hasColumn(*object, column, name))
        return;
    TDependencyNode columnNode;
    columnNode.level = TDependencyNode::Level::Column;
    columnNode.name = column;
    columnNode.kind = otField;
    columnNode.owner = name;
    object->children << columnNode;
}

} // namespace wyn
