#pragma once
// One node of the explorer tree: its data, its check control, its children,
// and an index of the children by name so that a refill finds existing
// objects without scanning.

#include "admintool/metadata/node_data.h"

#include <QMultiHash>

#include <functional>
#include <memory>
#include <vector>

namespace wyn {

class ExplorerNode {
public:
    explicit ExplorerNode(ExplorerNode* parent = nullptr) : m_parent(parent) {}

    TNodeData Data;
    TCheckType CheckType = TCheckType::None;
    bool Checked = false;
    bool Expanded = false;

    ExplorerNode* parent() const { return m_parent; }
    // 0 for the database node; the invisible root is -1.
    int level() const;
    int row() const { return m_row; }
    int childCount() const { return int(m_children.size()); }
    bool hasChildren() const { return !m_children.empty(); }
    ExplorerNode* child(int row) const;
    ExplorerNode* firstChild() const { return child(0); }

    ExplorerNode* addChild(const QString& text);
    // The first child of that name and kind, or nullptr.
    ExplorerNode* findChild(const QString& text, TObjectType kind) const;
    void removeChildrenIf(const std::function<bool(const ExplorerNode&)>& condition);
    void clearChildren();
    // Moves every child of other to the end of this node's children.
    void adoptChildren(ExplorerNode& other);
    // Children ordered by name without case (stable).
    void sortChildren();
    // Room for that many children, for a caller about to add them.
    void reserveChildren(int count);
    // Every node below this one, all levels.
    int descendantCount() const;
    // This node's rows from the root, for ordering nodes as the tree shows them.
    std::vector<int> path() const;

private:
    void renumber();

    ExplorerNode* m_parent;
    int m_row = 0;
    std::vector<std::unique_ptr<ExplorerNode>> m_children;
    QMultiHash<QString, ExplorerNode*> m_byText;
};

} // namespace wyn
