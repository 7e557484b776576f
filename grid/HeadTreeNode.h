#pragma once
// A node of the multi-level title tree. Column captions written with '|'
// between levels ("Adresse|Ville") become leaves under parents that carry the
// common leading parts, once over all neighbouring columns sharing them.
// Siblings form a ring through Next; the root owns every descendant.

#include <QString>
#include <QVector>
#include <functional>
#include <stdexcept>

class THeadTreeNode;

// Raised when a tree operation names a node outside the tree or a run that
// crosses levels ("Node not in Tree", "ATo not in level").
class EHeadTreeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class THeadTreeNode {
public:
    struct LeafSpec {
        QString caption;
        int width = 0;
        bool hasSortMarker = false;
    };
    // Text height of a caption wrapped in the given width.
    using MeasureText = std::function<int(const QString& text, int width)>;

    THeadTreeNode();
    THeadTreeNode(const QString& AText, int AHeight, int AWidth);
    ~THeadTreeNode();
    THeadTreeNode(const THeadTreeNode&) = delete;
    THeadTreeNode& operator=(const THeadTreeNode&) = delete;

    THeadTreeNode* Add(THeadTreeNode* AAfter, const QString& AText, int AHeight, int AWidth);
    THeadTreeNode* AddChild(THeadTreeNode* ANode, const QString& AText, int AHeight, int AWidth);
    bool Find(const THeadTreeNode* ANode) const;
    void Union(THeadTreeNode* AFrom, THeadTreeNode* ATo, const QString& AText, int AHeight);
    void FreeAllChild();
    void DoForAllNode(const std::function<void(THeadTreeNode*)>& proc);

    // Builds the tree under this (root) node, one leaf per column in order;
    // returns the leaves. Raises EHeadTreeError for captions the tree refuses.
    QVector<THeadTreeNode*> CreateFieldTree(const QVector<LeafSpec>& columns, int titleHeight);
    // Band heights under the node; returns the node's total height.
    static int SetChildTreeHeight(THeadTreeNode* node, const MeasureText& measure, int verticalMargin);

    THeadTreeNode* Host = nullptr;
    THeadTreeNode* Child = nullptr;
    THeadTreeNode* Next = this;
    QString Text;
    int Height = 0;
    int Width = 0;
    int WIndent = 0;
    bool Drawed = false;

    static constexpr int kSortMarkerIndent = 16;
    static constexpr int kParentHeight = 20;
};

// The non-empty pieces of a caption between '|' characters.
QStringList captionParts(const QString& caption);
