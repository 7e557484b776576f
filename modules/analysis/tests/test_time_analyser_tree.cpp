// The time analyser's check trees: how they are built from the items and the
// stored selection, how a click moves the root, and what they store.

#include "modules/analysis/TimeAnalyserTree.h"

#include <gtest/gtest.h>

namespace {

using analysis::TimeAnalyserTree;
using Node = TimeAnalyserTree::Node;

// Two dossiers; the first with an action of two tasks, the second with one
// task-less action; items listed by label, as the window reads them.
const QList<TimeAnalyserTree::Item> kItems{
    {10, 0, QStringLiteral("PRG"), QStringLiteral("Bovins")},
    {20, 10, QStringLiteral("ACT"), QStringLiteral("Conseil")},
    {30, 0, QStringLiteral("PRG"), QStringLiteral("Céréales")},
    {40, 30, QStringLiteral("ACT"), QStringLiteral("Diagnostic")},
    {21, 20, QStringLiteral("TAC"), QStringLiteral("Visite")},
    {22, 20, QStringLiteral("TAC"), QStringLiteral("Bilan")},
};

// The root appears as 0, the number that top-level items have as their parent.
QList<int> items(const QList<Node>& nodes)
{
    QList<int> numbers;
    for (const Node& node : nodes)
        numbers << node.item;
    return numbers;
}

QList<bool> checks(const QList<Node>& nodes)
{
    QList<bool> states;
    for (const Node& node : nodes)
        states << node.checked;
    return states;
}

TEST(TimeAnalyserTree, NodesFollowTheItemsAndTheStoredSelectionChecksThem)
{
    const QList<Node> all = TimeAnalyserTree::build(QStringLiteral("Dossiers"), kItems, {});
    // Each item is followed by its own children before its next sibling. Item 40 is listed before
    // 21 in kItems, yet comes last because its parent 30 does.
    EXPECT_EQ(items(all), (QList<int>{0, 10, 20, 21, 22, 30, 40}));
    EXPECT_EQ(all.first().label, QStringLiteral("Dossiers"));
    QList<int> levels;
    // The image number rises by two for each step down: 0 for the root, 2 for a dossier, 4 for an
    // action, 6 for a task.
    for (const Node& node : all)
        levels << TimeAnalyserTree::image(node.level);
    EXPECT_EQ(levels, (QList<int>{0, 2, 4, 6, 6, 2, 4}));
    EXPECT_EQ(checks(all), QList<bool>(7, true));

    // Just the stored numbers are checked. Checking 22 does not check its parents 20 and 10, and
    // checking 30 does not check its child 40.
    const QList<Node> some = TimeAnalyserTree::build(QStringLiteral("Dossiers"), kItems, {22, 30});
    EXPECT_EQ(checks(some), (QList<bool>{false, false, false, false, true, true, false}));
}

TEST(TimeAnalyserTree, StoringFollowsTheRootAndNodeOrder)
{
    struct Case {
        const char* what;
        QList<bool> checked; // by position, the root first
        QList<int> stored;
    };
    // An empty result has two sources, a checked root and nothing checked. Both are read back by
    // build() as everything checked.
    const Case cases[] = {
        {"a checked root stores nothing whatever the others show", {true, false, true, false, false, true, false}, {}},
        {"every node checked", {true, true, true, true, true, true, true}, {}},
        {"the checked nodes in node order", {false, false, true, false, true, true, false}, {20, 22, 30}},
        {"nothing checked", {false, false, false, false, false, false, false}, {}},
    };
    for (const Case& c : cases) {
        QList<Node> nodes = TimeAnalyserTree::build(QStringLiteral("Dossiers"), kItems, {});
        // The states are set directly, without clicked(), so that combinations a click would
        // correct, such as a checked root over unchecked nodes, reach stored().
        for (int i = 0; i < nodes.size(); ++i)
            nodes[i].checked = c.checked.at(i);
        EXPECT_EQ(TimeAnalyserTree::stored(nodes), c.stored) << c.what;
    }
}

TEST(TimeAnalyserTree, UncheckingATaskUnchecksTheRootWhichComesBackWithTheLastNode)
{
    QList<Node> nodes = TimeAnalyserTree::build(QStringLiteral("Programmes"), kItems, {});
    // The caller changes the state first, then reports the position, not the item number: position
    // 3 is item 21. clicked() adjusts the root from the states it finds.
    nodes[3].checked = false;
    TimeAnalyserTree::clicked(nodes, 3);
    EXPECT_FALSE(nodes[0].checked);
    EXPECT_EQ(TimeAnalyserTree::stored(nodes), (QList<int>{10, 20, 22, 30, 40}));
    nodes[5].checked = false;
    TimeAnalyserTree::clicked(nodes, 5);
    // Item 21 is checked again while position 5, item 30, is still off, so the root must stay
    // unchecked.
    nodes[3].checked = true;
    TimeAnalyserTree::clicked(nodes, 3);
    EXPECT_FALSE(nodes[0].checked);
    nodes[5].checked = true;
    TimeAnalyserTree::clicked(nodes, 5);
    EXPECT_TRUE(nodes[0].checked);
    // With the root back, the stored list is empty rather than the six numbers.
    EXPECT_EQ(TimeAnalyserTree::stored(nodes), QList<int>{});
}

} // namespace
