/*
 * Flattens programmes, actions and tasks into one list, parents before their children, with the
 * root at position 0 and depth kept as a level. An empty stored list stands for everything
 * checked, both when building and when reading back.
 */
#include "modules/analysis/TimeAnalyserTree.h"

namespace analysis {

namespace {

void addChildren(QList<TimeAnalyserTree::Node>& nodes, const QList<TimeAnalyserTree::Item>& items, int master,
                 const QString& type, int level, const QList<int>& stored)
{
    static const QString kTypes[] = {QStringLiteral("PRG"), QStringLiteral("ACT"), QStringLiteral("TAC")};
    for (const TimeAnalyserTree::Item& item : items) {
        // Level 1 ignores the master, so a "PRG" item is placed at the top whatever its parent
        // number.
        if (item.type != type || (level > 1 && item.master != master))
            continue;
        nodes.append({item.number, level, item.label, stored.isEmpty() || stored.contains(item.number)});
        // Levels count from 1 but kTypes from 0, so kTypes[level] is already the next type: level
        // 1 leads to "ACT".
        if (level < 3)
            addChildren(nodes, items, item.number, kTypes[level], level + 1, stored);
    }
}

} // namespace

QList<TimeAnalyserTree::Node> TimeAnalyserTree::build(const QString& rootLabel, const QList<Item>& items,
                                                      const QList<int>& stored)
{
    QList<Node> nodes;
    nodes.append({0, 0, rootLabel, stored.isEmpty()});
    addChildren(nodes, items, 0, QStringLiteral("PRG"), 1, stored);
    return nodes;
}

void TimeAnalyserTree::clicked(QList<Node>& nodes, int position)
{
    if (nodes.isEmpty())
        return;
    if (position > 0 && position < nodes.size() && !nodes.at(position).checked)
        nodes[0].checked = false;
    bool everyOther = true;
    for (int i = 1; i < nodes.size(); ++i)
        everyOther = everyOther && nodes.at(i).checked;
    // Without the size test, a lone root would count as complete and could not stay unchecked.
    if (everyOther && nodes.size() > 1)
        nodes[0].checked = true;
}

QList<int> TimeAnalyserTree::stored(const QList<Node>& nodes)
{
    QList<int> numbers;
    for (int i = 0; i < nodes.size(); ++i) {
        if (!nodes.at(i).checked)
            continue;
        if (i == 0)
            return {};
        numbers.append(nodes.at(i).item);
    }
    return numbers;
}

} // namespace analysis
