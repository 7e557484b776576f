/*
 * Builds and measures the tree behind multi-level titles. CreateFieldTree hangs one leaf per
 * column under the root, then repeatedly peels the leading caption part off neighbouring leaves
 * and lets Union put a shared parent above them. SetChildTreeHeight afterwards turns measured text
 * heights into band heights. All walks rely on each sibling ring being closed, and Host, Child and
 * Next have to be changed together.
 */
#include "grid/HeadTreeNode.h"

#include <QStringList>

namespace {
const char* const kNodeNotInTree = "Node not in Tree";
const char* const kToNotInLevel = "ATo not in level";

// Where the second part of a caption begins; -1 when it has only one part.
int secondPartStart(const QString& caption)
{
    int pos = 0;
    while (pos < caption.size() && caption[pos] == '|')
        ++pos;
    while (pos < caption.size() && caption[pos] != '|')
        ++pos;
    while (pos < caption.size() && caption[pos] == '|')
        ++pos;
    return pos < caption.size() ? pos : -1;
}

QString firstPart(const QString& caption)
{
    const QStringList parts = captionParts(caption);
    return parts.isEmpty() ? QString() : parts.first();
}
} // namespace

QStringList captionParts(const QString& caption)
{
    return caption.split('|', Qt::SkipEmptyParts);
}

THeadTreeNode::THeadTreeNode() = default;

THeadTreeNode::THeadTreeNode(const QString& AText, int AHeight, int AWidth)
    : Text(AText),
      Height(AHeight),
      Width(AWidth)
{}

// Only a node without a Host releases descendants here; FreeAllChild has already emptied a hosted
// node by the time it deletes it.
THeadTreeNode::~THeadTreeNode()
{
    if (!Host)
        FreeAllChild();
}

// Searches this node, its whole sibling ring and everything below them by pointer identity, so
// calling it on the root covers the full tree.
bool THeadTreeNode::Find(const THeadTreeNode* ANode) const
{
    const THeadTreeNode* node = this;
    do {
        if (node == ANode)
            return true;
        if (node->Child && node->Child->Find(ANode))
            return true;
        node = node->Next;
    } while (node != this);
    return false;
}

THeadTreeNode* THeadTreeNode::Add(THeadTreeNode* AAfter, const QString& AText, int AHeight, int AWidth)
{
    if (!AAfter || !Find(AAfter))
        throw EHeadTreeError(kNodeNotInTree);
    auto* node = new THeadTreeNode(AText, AHeight, AWidth);
    node->Host = AAfter->Host;
    // The new node takes over the successor before AAfter points to it, which keeps the ring
    // closed.
    node->Next = AAfter->Next;
    AAfter->Next = node;
    return node;
}

THeadTreeNode* THeadTreeNode::AddChild(THeadTreeNode* ANode, const QString& AText, int AHeight, int AWidth)
{
    if (!ANode || !Find(ANode))
        throw EHeadTreeError(kNodeNotInTree);
    auto* node = new THeadTreeNode(AText, AHeight, AWidth);
    node->Host = ANode;
    if (!ANode->Child) {
        // A fresh node's Next points to itself, so a first child is already a complete ring of
        // one.
        ANode->Child = node;
        return node;
    }
    THeadTreeNode* last = ANode->Child;
    while (last->Next != ANode->Child)
        last = last->Next;
    node->Next = ANode->Child;
    last->Next = node;
    return node;
}

// Puts a new parent in the place of the siblings from AFrom to ATo, which become its children.
// Both checks finish before any link changes, so a refused run leaves the tree as it was.
void THeadTreeNode::Union(THeadTreeNode* AFrom, THeadTreeNode* ATo, const QString& AText, int AHeight)
{
    if (!AFrom || !Find(AFrom))
        throw EHeadTreeError(kNodeNotInTree);
    bool toInRun = false;
    int runLength = 0;
    for (THeadTreeNode* node = AFrom;;) {
        ++runLength;
        if (node == ATo) {
            toInRun = true;
            break;
        }
        node = node->Next;
        if (node == AFrom)
            break;
    }
    if (!toInRun)
        throw EHeadTreeError(kToNotInLevel);

    THeadTreeNode* host = AFrom->Host;
    auto* parent = new THeadTreeNode(AText, AHeight, 0);
    parent->Host = host;
    THeadTreeNode* before = AFrom;
    while (before->Next != AFrom)
        before = before->Next;
    // When the run covers every sibling, no node remains outside to link to, so the parent forms a
    // ring by itself. Otherwise it is spliced between the node before AFrom and the one after ATo,
    // which must be read before ATo->Next is redirected below.
    const bool wholeRing = ATo->Next == AFrom;
    if (wholeRing) {
        parent->Next = parent;
    } else {
        parent->Next = ATo->Next;
        before->Next = parent;
    }
    parent->Child = AFrom;
    int widths = 0;
    THeadTreeNode* node = AFrom;
    for (int i = 0; i < runLength; ++i) {
        // If the run holds the host's first child, the host must now start at the parent.
        if (host && host->Child == node)
            host->Child = parent;
        THeadTreeNode* following = node->Next;
        node->Host = parent;
        // The parent's band is taken out of the height its children had.
        node->Height -= AHeight;
        // One unit is counted between neighbours: children 110 and 80 wide give 111 + 81 - 1 =
        // 191.
        widths += node->Width + 1;
        node = following;
    }
    ATo->Next = AFrom;
    parent->Width = widths - 1;
}

void THeadTreeNode::FreeAllChild()
{
    if (!Child)
        return;
    THeadTreeNode* node = Child;
    do {
        // The successor is read first because the node is gone after delete.
        THeadTreeNode* following = node->Next;
        node->FreeAllChild();
        delete node;
        node = following;
    } while (node != Child);
    Child = nullptr;
}

// Visits descendants parent first and leaves out this node; proc must not delete the node it gets,
// since its children and Next are read afterwards.
void THeadTreeNode::DoForAllNode(const std::function<void(THeadTreeNode*)>& proc)
{
    if (!Child)
        return;
    THeadTreeNode* node = Child;
    do {
        proc(node);
        node->DoForAllNode(proc);
        node = node->Next;
    } while (node != Child);
}

QVector<THeadTreeNode*> THeadTreeNode::CreateFieldTree(const QVector<LeafSpec>& columns, int titleHeight)
{
    FreeAllChild();
    QVector<THeadTreeNode*> leaves;
    for (const LeafSpec& column : columns) {
        THeadTreeNode* leaf = AddChild(this, column.caption, titleHeight, column.width);
        leaf->WIndent = column.hasSortMarker ? kSortMarkerIndent : 0;
        leaves << leaf;
    }
    bool changed = true;
    // Every union shortens at least one caption and restarts from the first leaf, so deeper levels
    // are handled in turn until no leaf has a second part.
    while (changed) {
        changed = false;
        for (int i = 0; i < leaves.size() && !changed; ++i) {
            const int cut = secondPartStart(leaves[i]->Text);
            if (cut < 0)
                continue;
            const QString part = firstPart(leaves[i]->Text);
            int j = i;
            // "Adresse|Ville" and "Adresse|Code postal" have cut 8 and become "Ville" and "Code
            // postal" under one "Adresse". The comparison uses the saved part because the leaf's
            // own text is already cut.
            while (j + 1 < leaves.size() && firstPart(leaves[j + 1]->Text) == part) {
                leaves[j]->Text.remove(0, cut);
                ++j;
            }
            leaves[j]->Text.remove(0, cut);
            Union(leaves[i], leaves[j], part, kParentHeight);
            changed = true;
        }
    }
    return leaves;
}

// The first pass finds the tallest stack of bands, the second stretches every child to fill it.
// With texts of 14 and a margin of 4, a leaf beside a parent with one level below gives max(18, 18
// + 18) = 36: the leaf gets 36, the parent 36 - 18 = 18.
int THeadTreeNode::SetChildTreeHeight(THeadTreeNode* node, const MeasureText& measure, int verticalMargin)
{
    if (!node->Child)
        return 0;
    int tallest = 0;
    THeadTreeNode* child = node->Child;
    do {
        const int below = child->Child ? SetChildTreeHeight(child, measure, verticalMargin) : 0;
        const int textHeight = measure(child->Text, qMax(1, child->Width - child->WIndent - 4));
        // A caption measured as 0 adds neither text nor margin.
        tallest = qMax(tallest, textHeight > 0 ? below + textHeight + verticalMargin : below);
        child = child->Next;
    } while (child != node->Child);
    do {
        // For a child with children, Height holds the total of its subtree, left there by the
        // recursive call, so the subtraction leaves its own band.
        child->Height = child->Child ? tallest - child->Height : tallest;
        child = child->Next;
    } while (child != node->Child);
    node->Height = tallest;
    return tallest;
}
