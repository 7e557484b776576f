/*
 * Grows the tree one level at a time, in row order. m_leafOfRow carries the state: on entering a
 * level it holds each row's parent node, on leaving it the row's node there, so after the last
 * level it holds the leaves.
 */
#include "platform/cube/axis_tree.h"

#include "platform/cube/cube_data.h"
#include "platform/cube/key_dictionary.h"

#include <algorithm>

namespace cube {

AxisTree::AxisTree(const CubeData& data, const std::vector<int>& fields, const std::vector<int>& rows)
    : m_depth(int(fields.size()))
{
    m_nodes.emplace_back();
    if (m_depth == 0)
        return;
    m_leafOfRow.assign(rows.size(), 0);
    for (int level = 0; level < m_depth; ++level) {
        const int field = fields[size_t(level)];
        const quint64 members = quint64(data.memberCount(field));
        const int firstOfLevel = int(m_nodes.size());
        KeyDictionary nodesOfLevel;
        for (size_t position = 0; position < rows.size(); ++position) {
            const quint32 parent = m_leafOfRow[position];
            const quint32 code = quint32(data.code(field, rows[position]));
            // Needs codes below members, so that parent and code make a unique key: with 10
            // members, parent 2 and code 3 give 23. An id that lands on the next free index in
            // m_nodes is a new node.
            const quint32 id = nodesOfLevel.idOf(quint64(parent) * members + code);
            if (id + size_t(firstOfLevel) == m_nodes.size()) {
                Node node;
                node.code = int(code);
                node.parent = int(parent);
                node.level = level;
                m_nodes.push_back(node);
            }
            m_leafOfRow[position] = id + quint32(firstOfLevel);
        }
    }
    for (size_t index = 1; index < m_nodes.size(); ++index)
        m_nodes[size_t(m_nodes[index].parent)].children.push_back(int(index));
    for (Node& node : m_nodes) {
        std::sort(node.children.begin(), node.children.end(),
                  [this](int a, int b) { return m_nodes[size_t(a)].code < m_nodes[size_t(b)].code; });
    }
}

} // namespace cube
