#pragma once
// The members of an axis as a tree: one node per distinct combination of the
// axis fields' codes, from the first field down, met in the rows a slice
// includes. Built with one dictionary lookup per row and level, so that the
// aggregation never compares lists of codes.

#include <QtGlobal>

#include <vector>

namespace cube {

class CubeData;

class AxisTree {
public:
    struct Node {
        int code = -1; // the member at the node's level; -1 for the root
        int parent = -1;
        int level = -1; // 0 for the first field, -1 for the root
        std::vector<int> children; // in member order
    };

    // rows: the source rows included, in order.
    AxisTree(const CubeData& data, const std::vector<int>& fields, const std::vector<int>& rows);

    int depth() const { return m_depth; }
    int nodeCount() const { return int(m_nodes.size()); }
    const Node& node(int index) const { return m_nodes[size_t(index)]; }
    // The deepest node of the included row at the position; the root when the axis has no field.
    int leafOfRow(size_t position) const { return m_depth == 0 ? 0 : int(m_leafOfRow[position]); }

private:
    int m_depth = 0;
    std::vector<Node> m_nodes; // parents before their children
    std::vector<quint32> m_leafOfRow;
};

} // namespace cube
