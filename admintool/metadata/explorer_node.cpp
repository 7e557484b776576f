/*
 * Keeps a tree in which a parent owns its children in a vector and also indexes them by text in a
 * hash of plain pointers. Each child stores its own row, so changes to the vector must keep three
 * things in step: vector, hash and rows. The hash key is a copy of Data.Text, so a child's text
 * must not change after it was added.
 */
#include "admintool/metadata/explorer_node.h"

#include <algorithm>

namespace wyn {

int ExplorerNode::level() const
{
    // Starting at -1 leaves the root, which has no parent, at -1; its children count one step and
    // get 0.
    int depth = -1;
    for (const ExplorerNode* node = m_parent; node; node = node->m_parent)
        ++depth;
    return depth;
}

ExplorerNode* ExplorerNode::child(int row) const
{
    return row >= 0 && row < childCount() ? m_children[size_t(row)].get() : nullptr;
}

ExplorerNode* ExplorerNode::addChild(const QString& text)
{
    auto node = std::make_unique<ExplorerNode>(this);
    node->Data.Text = text;
    // Taken before the push, when the count equals the index the new child will have.
    node->m_row = childCount();
    ExplorerNode* added = node.get();
    m_children.push_back(std::move(node));
    m_byText.insert(text, added);
    return added;
}

ExplorerNode* ExplorerNode::findChild(const QString& text, TObjectType kind) const
{
    ExplorerNode* first = nullptr;
    // The hash gives equal names in no useful order, so the lowest row is searched for among those
    // of the right kind.
    for (auto it = m_byText.constFind(text); it != m_byText.constEnd() && it.key() == text; ++it) {
        if (it.value()->Data.ObjectType == kind && (!first || it.value()->m_row < first->m_row))
            first = it.value();
    }
    return first;
}

void ExplorerNode::removeChildrenIf(const std::function<bool(const ExplorerNode&)>& condition)
{
    const auto end =
        std::remove_if(m_children.begin(), m_children.end(), [&](const std::unique_ptr<ExplorerNode>& node) {
            if (!condition(*node))
                return false;
            // Must happen while the node is alive: the erase below destroys it and would leave a
            // dangling pointer in the hash.
            m_byText.remove(node->Data.Text, node.get());
            return true;
        });
    m_children.erase(end, m_children.end());
    renumber();
}

void ExplorerNode::clearChildren()
{
    m_children.clear();
    m_byText.clear();
}

void ExplorerNode::adoptChildren(ExplorerNode& other)
{
    // Ownership moves, so node addresses stay valid; only parent, row and index entry change.
    // Other must be a different node.
    for (auto& node : other.m_children) {
        node->m_parent = this;
        node->m_row = childCount();
        m_byText.insert(node->Data.Text, node.get());
        m_children.push_back(std::move(node));
    }
    other.m_children.clear();
    other.m_byText.clear();
}

void ExplorerNode::sortChildren()
{
    const auto byText = [](const std::unique_ptr<ExplorerNode>& a, const std::unique_ptr<ExplorerNode>& b) {
        return a->Data.Text.compare(b->Data.Text, Qt::CaseInsensitive) < 0;
    };
    // The groups come from queries ordered by name: checking the order costs a
    // fraction of sorting tens of thousands of names again.
    if (std::is_sorted(m_children.begin(), m_children.end(), byText))
        return;
    std::stable_sort(m_children.begin(), m_children.end(), byText);
    // Sorting moves the owners but not the stored rows; the early return above needs no
    // renumbering because nothing moved.
    renumber();
}

void ExplorerNode::reserveChildren(int count)
{
    m_children.reserve(size_t(count));
    m_byText.reserve(count);
}

int ExplorerNode::descendantCount() const
{
    int count = 0;
    for (const auto& node : m_children)
        count += 1 + node->descendantCount();
    return count;
}

std::vector<int> ExplorerNode::path() const
{
    std::vector<int> rows;
    // Collected from the node upwards, then reversed: row 1 under the root's row 2 gives {2, 1},
    // and the root itself an empty path.
    for (const ExplorerNode* node = this; node->m_parent; node = node->m_parent)
        rows.push_back(node->m_row);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

void ExplorerNode::renumber()
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->m_row = int(i);
}

} // namespace wyn
