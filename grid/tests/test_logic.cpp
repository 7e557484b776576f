// The grid's pure rules: title tree, automatic widths, edit style, pick lists.
#include "grid/AutoFitWidths.h"
#include "grid/ColumnEditStyle.h"
#include "grid/HeadTreeNode.h"
#include "grid/PickListSearch.h"

#include <gtest/gtest.h>
#include <numeric>

namespace {

// Every leaf gets the same width of 60 and a false third member, so a test built on these specs
// depends on the captions alone. Tests that need other widths or the indent write their specs out.
QVector<THeadTreeNode::LeafSpec> specs(const QStringList& captions)
{
    QVector<THeadTreeNode::LeafSpec> result;
    for (const QString& caption : captions)
        result.push_back({caption, 60, false});
    return result;
}

// The tree written as text: "parent(child,child)", leaves by their text.
QString shape(THeadTreeNode* host)
{
    // Called for the root, this gives the whole tree, because each node that has children calls it
    // again for its own level. A host without children gives an empty string.
    QStringList items;
    THeadTreeNode* node = host->Child;
    if (!node)
        return {};
    // Siblings form a ring: Next of the last one leads back to host->Child. Hence the test at the
    // end of the loop, as a test at the start would stop before the first node.
    do {
        items << (node->Child ? node->Text + "(" + shape(node) + ")" : node->Text);
        node = node->Next;
    } while (node != host->Child);
    return items.join(',');
}

TEST(HeadTreeNode, CaptionsBecomeTheExpectedTree)
{
    // Only neighbouring captions share a parent, so "Nom" between two "Adresse" captions gives two
    // separate "Adresse" nodes. In "A(x,)" the second leaf exists but has an empty text, since its
    // caption ends at the parent "A".
    struct Case {
        QStringList captions;
        QString tree;
    } cases[] = {
        {{"Adresse|Ville", "Adresse|CP"}, "Adresse(Ville,CP)"},
        {{"Adresse|Ville", "Nom", "Adresse|CP"}, "Adresse(Ville),Nom,Adresse(CP)"},
        {{"A|B|x", "A|B|y", "A|z"}, "A(B(x,y),z)"},
        {{"Nom", "A|x", "A|y"}, "Nom,A(x,y)"},
        {{"A|x", "A"}, "A(x,)"},
        {{"|A||x", "A|y"}, "A(x,)"}, // the cut is measured on the first caption of the run
        {{"Seul"}, "Seul"},
    };
    for (const Case& c : cases) {
        THeadTreeNode root("root", 10, 0);
        const auto leaves = root.CreateFieldTree(specs(c.captions), 18);
        // One leaf per caption, including those whose text ends up empty, so that leaves can be
        // matched to columns by index.
        EXPECT_EQ(leaves.size(), c.captions.size());
        EXPECT_EQ(shape(&root), c.tree) << c.captions.join(" / ").toStdString();
    }
}

TEST(HeadTreeNode, ParentSpansItsChildrenWithOnePixelBetween)
{
    THeadTreeNode root("root", 10, 0);
    QVector<THeadTreeNode::LeafSpec> columns{{"A|x", 50, false}, {"A|y", 70, true}};
    const auto leaves = root.CreateFieldTree(columns, 18);
    // Two children have one separating line between them, so the parent is 50 + 70 + 1 = 121 wide.
    EXPECT_EQ(leaves[0]->Host->Width, 50 + 70 + 1);
    // The true flag in the second spec is what gives that leaf its 16 pixels of indent.
    EXPECT_EQ(leaves[1]->WIndent, 16);
    EXPECT_EQ(leaves[0]->Host->Host, &root);
}

TEST(HeadTreeNode, RunsAcrossLevelsAreRefused)
{
    THeadTreeNode root("root", 10, 0);
    try {
        // "X" is a child of "A" in the first caption but a top node in the second, and such a run
        // must raise an error instead of being merged.
        root.CreateFieldTree(specs({"A|X|1", "X|2"}), 18);
        FAIL() << "no error";
    } catch (const EHeadTreeError& error) {
        EXPECT_STREQ(error.what(), "ATo not in level");
    }
    // This node was never linked into root's tree, so it cannot serve as the place for an
    // insertion there.
    THeadTreeNode stranger;
    EXPECT_THROW(root.Add(&stranger, "x", 1, 1), EHeadTreeError);
    EXPECT_THROW(root.AddChild(&stranger, "x", 1, 1), EHeadTreeError);
}

TEST(HeadTreeNode, HeightsStackToTheTallestLevelAndLeavesEndAtTheBottom)
{
    THeadTreeNode root("root", 10, 0);
    const auto leaves = root.CreateFieldTree(specs({"A|B|x", "A|B|y", "A|z", "Nom"}), 18);
    // Every caption is one line of 13 pixels; margin 10 per level.
    const auto measure = [](const QString& text, int) { return text.isEmpty() ? 0 : 13; };
    // Each level costs 13 for the text plus 10 of margin, that is 23. The deepest path, A then B
    // then x, has three levels, so the total is 69.
    const int total = THeadTreeNode::SetChildTreeHeight(&root, measure, 10);
    EXPECT_EQ(total, 3 * 23);
    EXPECT_EQ(leaves[0]->Height, 23); // x under B
    EXPECT_EQ(leaves[0]->Host->Height, 23); // B under A
    // A takes 23 of the 69 at the top, and z, which has no level below it, gets the remaining 46.
    EXPECT_EQ(leaves[2]->Height, 46); // z fills the two lower levels
    EXPECT_EQ(leaves[3]->Height, total); // Nom takes the whole title
    EXPECT_EQ(leaves[0]->Host->Host->Height, 23); // A on top
}

TEST(AutoFitWidths, SharesTheWholeFreeWidthWithTheLastColumnTakingTheRest)
{
    // In the second case 301 - 15 leaves 286: the weights 100, 50, 50 give 143, then 71.5 rounded
    // to 72, and the last column takes the remaining 71. In the third, the fixed column keeps its
    // 80 of 385, and 305 is split into 92 and 213. In the fourth nothing is left to share, so the
    // flexible columns drop to 0 and not below.
    struct Case {
        QVector<TAutoFitWidths::Column> columns;
        int client;
        QVector<int> expected;
    } cases[] = {
        // 11 indicator + 4 grid lines (indicator and three columns): 300 - 15 = 285 to share.
        {{{64, 100, true}, {64, 100, true}, {64, 100, true}}, 300, {95, 95, 95}},
        {{{64, 100, true}, {64, 50, true}, {64, 50, true}}, 301, {143, 72, 71}},
        {{{80, 80, false}, {64, 30, true}, {64, 70, true}}, 400, {80, 92, 213}},
        {{{80, 80, false}, {64, 30, true}, {64, 70, true}}, 50, {80, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto widths = TAutoFitWidths::share(c.columns, c.client, 11, c.columns.size() + 1, 1);
        EXPECT_EQ(widths, c.expected);
        // At a client width of 50 the fixed column alone is wider than the grid, so the sum can
        // match only in the wider cases.
        if (c.client > 100) {
            EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0) + 11 + int(c.columns.size()) + 1, c.client);
        }
    }
}

TEST(ColumnEditStyle, FollowsTheButtonStyleFieldKindAndRights)
{
    TColumnEditStyleInput lookup;
    lookup.hasField = lookup.lookupField = lookup.keyFieldCanModify = lookup.linkActive = true;
    TColumnEditStyleInput plain;
    plain.hasField = plain.linkActive = true;
    // The input is taken by value, so each row changes its own copy and the two base inputs stay
    // as they were set up.
    auto with = [](TColumnEditStyleInput in, auto change) {
        change(in);
        return in;
    };
    struct Case {
        TColumnEditStyleInput input;
        TEditStyle expected;
    } cases[] = {
        {with(plain, [](auto& i) { i.buttonStyle = cbsEllipsis; }), esEllipsis},
        {with(plain,
              [](auto& i) {
                  i.buttonStyle = cbsEllipsis;
                  // The ellipsis button is an explicit choice of the column and holds even without
                  // a field.
                  i.hasField = false;
              }),
         esEllipsis},
        {with(lookup, [](auto& i) { i.buttonStyle = cbsNone; }), esSimple},
        {lookup, esDataList},
        {with(lookup, [](auto& i) { i.keyFieldCanModify = false; }), esSimple},
        {with(lookup,
              [](auto& i) {
                  i.keyFieldCanModify = false;
                  // Design mode lifts the ban that a key field closed to changes puts on the
                  // lookup list.
                  i.designMode = true;
              }),
         esDataList},
        {with(lookup, [](auto& i) { i.columnExplicitlyReadOnly = true; }), esSimple},
        {with(lookup, [](auto& i) { i.gridReadOnly = true; }), esSimple},
        {with(lookup, [](auto& i) { i.linkActive = false; }), esSimple},
        {with(lookup, [](auto& i) { i.linkReadOnly = true; }), esSimple},
        {plain, esSimple},
        {with(plain, [](auto& i) { i.pickListCount = 3; }), esPickList},
        {with(plain,
              [](auto& i) {
                  i.pickListCount = 3;
                  // Having items is not enough: a read-only column offers no list.
                  i.columnReadOnly = true;
              }),
         esSimple},
        {with(plain,
              [](auto& i) {
                  i.pickListCount = 3;
                  i.hasField = false;
              }),
         esSimple},
    };
    int row = 0;
    for (const Case& c : cases)
        EXPECT_EQ(TColumnEditStyle::of(c.input), c.expected) << "row " << row++;
}

TEST(PickListSearch, ListShowsAllItemsUpToTheDropDownRows)
{
    // The height is the number of visible rows times 11, plus 4: three items give 37, while twenty
    // are cut to the seven rows allowed and give 81.
    EXPECT_EQ(TPickListSearch::listHeight(11, 3, 7), 3 * 11 + 4);
    EXPECT_EQ(TPickListSearch::listHeight(11, 20, 7), 7 * 11 + 4);
    EXPECT_EQ(TPickListSearch::listHeight(11, 7, 7), 7 * 11 + 4);
}

TEST(PickListSearch, QuickKeysExtendTheSearchAndAPauseStartsAgain)
{
    qint64 now = 10000;
    // The clock is passed in and reads now by reference, so the test moves time forward without
    // waiting.
    TPickListSearch search([&] { return now; });
    const QStringList items{"Bovins", "Brebis", "Caprins", "Brocoli"};
    // Matching ignores case and works on the start of the item: "b" finds Bovins, "br" Brebis,
    // "bro" Brocoli.
    EXPECT_EQ(search.type('b', items), 0);
    now += 500;
    EXPECT_EQ(search.type('r', items), 1);
    now += 2000; // exactly two seconds still counts as quick
    EXPECT_EQ(search.type('o', items), 3);
    now += 2001;
    // One millisecond past the limit drops "bro", so the key starts a new search and finds
    // Caprins.
    EXPECT_EQ(search.type('c', items), 2);
    EXPECT_EQ(search.text(), "c");
    search.clear();
    EXPECT_EQ(search.text(), "");
    // No item starts with "x", yet the text still grows with each key, up to its limit of 32
    // characters.
    for (int i = 0; i < 40; ++i)
        search.type('x', items);
    EXPECT_EQ(search.text().size(), 32);
}

} // namespace
