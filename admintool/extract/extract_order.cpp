/*
 * Turns name pairs into a list of indices in which each object comes after the ones it uses, or
 * before them for drops, except within a cycle. graphOf maps the pairs to edges, componentsOf
 * groups objects that depend on one another in a cycle, and orderOf takes the groups one by one as
 * their waits reach zero. Grouping first is what lets the last step finish, since the graph
 * between groups has no cycles. Only readDependencies touches the database; the ordering works on
 * whatever pairs it is given.
 */
#include "admintool/extract/extract_order.h"

#include "admintool/extract/catalogue_rows.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace wyn {

namespace {

// Foreign keys: the referencing table depends on the referenced one.
constexpr char kForeignKeys[] = "select fk.RDB$RELATION_NAME as DEPENDENT, pk.RDB$RELATION_NAME as DEPENDED_ON "
                                "from RDB$RELATION_CONSTRAINTS fk "
                                "join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = fk.RDB$CONSTRAINT_NAME "
                                "join RDB$RELATION_CONSTRAINTS pk on pk.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
                                "where fk.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'";
// Object types are not selected, so graphOf matches these pairs by name alone.
constexpr char kRecordedDependencies[] = "select RDB$DEPENDENT_NAME as DEPENDENT, RDB$DEPENDED_ON_NAME as DEPENDED_ON "
                                         "from RDB$DEPENDENCIES";
// A column declared without a named domain has a generated source starting with RDB$, which is not
// an object a user would choose.
constexpr char kColumnDomains[] = "select RDB$RELATION_NAME as DEPENDENT, RDB$FIELD_SOURCE as DEPENDED_ON "
                                  "from RDB$RELATION_FIELDS where RDB$FIELD_SOURCE not starting with 'RDB$'";

// The objects as a graph of indices: edges[i] holds what object i depends on.
std::vector<std::vector<int>> graphOf(const QStringList& names,
                                      const std::vector<ExtractOrder::Dependency>& dependencies)
{
    // Objects of different kinds can share a name, so a name leads to a list of indices, and a
    // dependency is drawn between all pairs of the two lists.
    QHash<QString, std::vector<int>> indicesByName;
    for (int i = 0; i < names.size(); ++i)
        indicesByName[names[i]].push_back(i);
    std::vector<std::vector<int>> edges(size_t(names.size()));
    for (const ExtractOrder::Dependency& dependency : dependencies) {
        // A table whose foreign key refers to itself gives such a pair; it says nothing about
        // order.
        if (dependency.first == dependency.second)
            continue;
        const auto dependent = indicesByName.constFind(dependency.first);
        const auto dependedOn = indicesByName.constFind(dependency.second);
        if (dependent == indicesByName.cend() || dependedOn == indicesByName.cend())
            continue;
        for (int from : *dependent)
            for (int to : *dependedOn)
                edges[size_t(from)].push_back(to);
    }
    return edges;
}

// Strongly connected components (Tarjan): component[i] for each object.
std::vector<int> componentsOf(const std::vector<std::vector<int>>& edges, int& componentCount)
{
    const int count = int(edges.size());
    // An index of -1 marks a node not visited yet.
    std::vector<int> index(size_t(count), -1), lowLink(size_t(count), 0), component(size_t(count), -1);
    std::vector<int> stack;
    std::vector<bool> onStack(size_t(count), false);
    int nextIndex = 0;
    componentCount = 0;
    // Numbers nodes in the order they are reached and follows edges depth first. It calls itself,
    // hence the std::function, and the recursion can go as deep as the longest chain of
    // dependencies.
    std::function<void(int)> visit = [&](int node) {
        index[size_t(node)] = lowLink[size_t(node)] = nextIndex++;
        stack.push_back(node);
        onStack[size_t(node)] = true;
        for (int next : edges[size_t(node)]) {
            if (index[size_t(next)] < 0) {
                visit(next);
                lowLink[size_t(node)] = std::min(lowLink[size_t(node)], lowLink[size_t(next)]);
            } else if (onStack[size_t(next)]) {
                // Only a node still on the stack can share a component with this one. Following an
                // edge into a finished component would lower the link and stop this node from
                // closing its own.
                lowLink[size_t(node)] = std::min(lowLink[size_t(node)], index[size_t(next)]);
            }
        }
        // Equality means no earlier node on the stack can be reached, so this node and all those
        // above it on the stack form one component.
        if (lowLink[size_t(node)] != index[size_t(node)])
            return;
        int member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack[size_t(member)] = false;
            component[size_t(member)] = componentCount;
        } while (member != node);
        ++componentCount;
    };
    // Starting from each unvisited node covers unconnected parts too. With edges 0 to 1, 1 to 0
    // and 2 to 0, objects 0 and 1 get component 0 and object 2 gets component 1.
    for (int node = 0; node < count; ++node)
        if (index[size_t(node)] < 0)
            visit(node);
    return component;
}

// Components are taken when nothing they wait for is left, the earliest
// chosen first; inside one, objects keep their order.
std::vector<int> orderOf(const QStringList& names, const std::vector<ExtractOrder::Dependency>& dependencies,
                         bool dependentsFirst)
{
    const std::vector<std::vector<int>> edges = graphOf(names, dependencies);
    int componentCount = 0;
    const std::vector<int> component = componentsOf(edges, componentCount);
    std::vector<std::vector<int>> members(static_cast<size_t>(componentCount));
    // Nodes are added in ascending order, so front() is the earliest chosen object of a component,
    // which the selection below relies on.
    for (int node = 0; node < int(edges.size()); ++node)
        members[size_t(component[size_t(node)])].push_back(node);
    // waitedBy[c]: the components that come only after c; waiting[c]: how many c still waits for.
    std::vector<std::vector<int>> waitedBy(static_cast<size_t>(componentCount));
    std::vector<int> waiting(size_t(componentCount), 0);
    for (int node = 0; node < int(edges.size()); ++node) {
        for (int next : edges[size_t(node)]) {
            const int from = component[size_t(node)], to = component[size_t(next)];
            if (from == to)
                continue;
            const int before = dependentsFirst ? from : to;
            const int after = dependentsFirst ? to : from;
            // Repeated edges, such as two foreign keys between the same tables, add an entry and a
            // count each time, so the decrements below still end at exactly zero.
            waitedBy[size_t(before)].push_back(after);
            ++waiting[size_t(after)];
        }
    }
    std::vector<int> order;
    order.reserve(edges.size());
    std::vector<bool> taken(size_t(componentCount), false);
    for (int round = 0; round < componentCount; ++round) {
        // The components form no cycle, so one that waits for nothing is left in each round and
        // best is set before it is used. With A, B, C chosen and A depending on C, creation order
        // is 1, 2, 0 (B, C, A), while drop order stays 0, 1, 2.
        int best = -1;
        for (int c = 0; c < componentCount; ++c)
            if (!taken[size_t(c)] && waiting[size_t(c)] == 0
                && (best < 0 || members[size_t(c)].front() < members[size_t(best)].front()))
                best = c;
        taken[size_t(best)] = true;
        for (int after : waitedBy[size_t(best)])
            --waiting[size_t(after)];
        order.insert(order.end(), members[size_t(best)].begin(), members[size_t(best)].end());
    }
    return order;
}

} // namespace

std::vector<int> ExtractOrder::creationOrder(const QStringList& names, const std::vector<Dependency>& dependencies)
{
    return orderOf(names, dependencies, false);
}

std::vector<int> ExtractOrder::dropOrder(const QStringList& names, const std::vector<Dependency>& dependencies)
{
    return orderOf(names, dependencies, true);
}

std::vector<ExtractOrder::Dependency> ExtractOrder::readDependencies(db::Database& database,
                                                                     db::Transaction* transaction)
{
    std::vector<Dependency> dependencies;
    // The three queries share their column aliases, so one loop reads them all. Pairs may repeat,
    // and names that were not chosen are read too; graphOf skips those.
    for (const char* sql : {kForeignKeys, kRecordedDependencies, kColumnDomains}) {
        const CatalogueRows rows = CatalogueRows::read(&database, transaction, QString::fromLatin1(sql));
        for (int i = 0; i < rows.size(); ++i)
            dependencies.emplace_back(rows.row(i).text("DEPENDENT"), rows.row(i).text("DEPENDED_ON"));
    }
    return dependencies;
}

} // namespace wyn
