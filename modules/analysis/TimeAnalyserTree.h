#pragma once
// The check trees of the time analyser (dossier items, programme items): the
// nodes in tree order, each with the item number it stands for, and the
// rules that check them, react to a click and store the checked items as the
// selection of their category. Widget-free, so that the window only mirrors
// these nodes in its tree and the rules stand on their own.

#include <QList>
#include <QString>

namespace analysis {

class TimeAnalyserTree {
public:
    // An item of REF_PLAN_TPS_SUIVI or REF_PLAN_TPS_PRG.
    struct Item {
        int number = 0;
        int master = 0;
        QString type; // "PRG" top level, "ACT" action, "TAC" task
        QString label;
    };
    // A node: its position is its index; the root is at 0 and stands for no item.
    struct Node {
        int item = 0;
        int level = 0; // 0 root, 1 top item, 2 action, 3 task
        QString label;
        bool checked = false;
    };

    // The root, then each top item ("PRG") with its actions ("ACT" whose
    // master it is) and their tasks ("TAC"), each group in the order of
    // items (the callers read them by label). With nothing stored every node
    // is checked, the root too; otherwise the nodes whose item is stored.
    static QList<Node> build(const QString& rootLabel, const QList<Item>& items, const QList<int>& stored);
    // After the user changed the node at position: an unchecked node that is
    // not the root unchecks the root; every node but the root checked checks it.
    static void clicked(QList<Node>& nodes, int position);
    // The items the category stores, in node order: nothing when the root is
    // checked (the whole tree, no restriction), else every checked node's.
    static QList<int> stored(const QList<Node>& nodes);
    // The image of a node by its level: 0, 2, 4, 6.
    static int image(int level) { return 2 * level; }
};

} // namespace analysis
