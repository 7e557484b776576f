/*
 * Checks a tree widget that builds its nodes from flat key and parent rows and keeps its current
 * node in step with the dataset's current row, and a combo that drops such a tree down to pick a
 * key. The fixture fills a six-row table, and bind() gives a tree its field names and then its
 * data source. From there table moves, posts and reopenings reach the nodes, while selections,
 * renames and drops come back as moves and writes on the table. The combo tests add a second
 * one-row table that holds the chosen key.
 */
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/ui/data_tree.h"
#include "platform/ui/tree_lookup_combo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Creates the application only when none exists, since the fixture runs this before every test.
void ensureApplication()
{
    if (!QApplication::instance()) {
        // Static because QApplication goes on referring to them after this function has returned.
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// One row of the tree: parent holds the key of another row, or a value no row has, and label is
// UTF-8 that add() decodes.
struct Item {
    int key;
    int parent;
    const char* label;
    int image;
};

// A programme-like tree: root 1 under 0, two programmes, actions and a task.
const Item kItems[] = {
    {1, 0, "Racine", 0},      {10, 1, "Programme A", 2}, {11, 1, "Programme B", 2},
    {20, 10, "Action A1", 4}, {21, 11, "Action B1", 4},  {30, 20, "Tâche A1a", 6},
};

class DataTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        table.addField(QStringLiteral("NUM"), db::FieldType::Integer);
        table.addField(QStringLiteral("MASTER"), db::FieldType::Integer);
        table.addField(QStringLiteral("LIBELLE"), db::FieldType::String, 50);
        table.addField(QStringLiteral("ICON"), db::FieldType::Integer);
        table.open();
        for (const Item& item : kItems)
            add(item);
        table.first();
        source.setDataSet(&table);
    }

    // Also used by the tests to append odd rows before a tree is bound, and to refill the table
    // after a reopen.
    void add(const Item& item)
    {
        table.append();
        table.fieldByName(QStringLiteral("NUM"))->setValue(item.key);
        table.fieldByName(QStringLiteral("MASTER"))->setValue(item.parent);
        table.fieldByName(QStringLiteral("LIBELLE"))->setValue(QString::fromUtf8(item.label));
        table.fieldByName(QStringLiteral("ICON"))->setValue(item.image);
        table.post();
    }

    // The source comes last, so the tree knows its fields and top value by the time it has rows to
    // read. With top 0 the node of key 1 is the only top one; with top 1 its children 10 and 11
    // take that level.
    void bind(ui::DataTree& tree, int top = 0)
    {
        // The tests on the tree itself do not look at icons, so an empty one serves for every
        // index.
        tree.iconForIndex = [](int) { return QIcon(); };
        tree.setTopValue(top);
        tree.setKeyField(QStringLiteral("NUM"));
        tree.setParentField(QStringLiteral("MASTER"));
        tree.setListField(QStringLiteral("LIBELLE"));
        tree.setImageField(QStringLiteral("ICON"));
        tree.setDataSource(&source);
    }

    int currentNum() { return table.fieldByName(QStringLiteral("NUM"))->asInteger(); }
    // Reads the stored row by key rather than the node, so the tests compare what was really
    // written. The current row stays put: after labelOf(20) a test still finds 11 current.
    QString labelOf(int key)
    {
        return table.lookup(QStringLiteral("NUM"), {key}, QStringLiteral("LIBELLE")).toString();
    }
    int parentOf(int key) { return table.lookup(QStringLiteral("NUM"), {key}, QStringLiteral("MASTER")).toInt(); }

    // Members are destroyed in reverse order, so source goes before the table it points to.
    db::MemTable table;
    db::DataSource source;
};

// A null item also gives <top>, so a test that cares whether the node exists must check findNode()
// itself.
QString parentLabel(const QTreeWidgetItem* item)
{
    return item && item->parent() ? item->parent()->text(0) : QStringLiteral("<top>");
}

} // namespace

TEST_F(DataTreeTest, NodesHangByParentUnderTheTopValue)
{
    struct Case {
        int top;
        int key;
        const char* expectedParent; // nullptr: not shown
    };
    const Case cases[] = {
        {0, 1, "<top>"},
        {0, 10, "Racine"},
        {0, 30, "Action A1"},
        // The pickers start below the root: the programmes are the top level.
        {1, 1, nullptr},
        {1, 10, "<top>"},
        {1, 21, "Programme B"},
    };
    for (const Case& c : cases) {
        ui::DataTree tree;
        bind(tree, c.top);
        QTreeWidgetItem* node = tree.findNode(c.key);
        // Names the case in a failure message, as the assertions are shared by all the cases of
        // the loop.
        SCOPED_TRACE(QStringLiteral("top %1 key %2").arg(c.top).arg(c.key).toStdString());
        if (!c.expectedParent) {
            EXPECT_EQ(node, nullptr);
            // There is no node to look into, so the checks below are skipped.
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(parentLabel(node), QString::fromUtf8(c.expectedParent));
        EXPECT_EQ(tree.nodeKey(node).toInt(), c.key);
    }
}

TEST_F(DataTreeTest, SelfParentAndLoopsAreShownOnceAtTheTopLevel)
{
    // Four irregular rows: 40 is its own parent, 50 and 51 are each other's, and 60 names a parent
    // 99 that no row has. Hanging them blindly by parent would never reach the top value.
    add({40, 40, "Moi-même", 2});
    add({50, 51, "Boucle 1", 2});
    add({51, 50, "Boucle 2", 4});
    add({60, 99, "Orphelin", 4});
    ui::DataTree tree;
    bind(tree);
    int shown = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++shown;
    // Six fixture rows plus 40, 50 and 51 make nine.
    EXPECT_EQ(shown, int(std::size(kItems)) + 3); // the orphan is not shown
    EXPECT_EQ(parentLabel(tree.findNode(40)), QStringLiteral("<top>"));
    EXPECT_EQ(tree.findNode(40)->childCount(), 0);
    EXPECT_EQ(parentLabel(tree.findNode(50)), QStringLiteral("<top>"));
    // The loop is cut at its first row: 50 goes to the top and 51 keeps its place below it.
    EXPECT_EQ(parentLabel(tree.findNode(51)), QStringLiteral("Boucle 1"));
    EXPECT_EQ(tree.findNode(60), nullptr);
}

TEST_F(DataTreeTest, ARowKeyedWithTheTopValueLeavesTheOtherRootsAtTheTop)
{
    // Its key equals the top value, so row 1, whose parent is 0, could be taken for its child.
    // Both must stand side by side at the top, and row 0 must not hang under itself.
    add({0, 0, "Non défini", 0});
    ui::DataTree tree;
    bind(tree);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(parentLabel(tree.findNode(0)), QStringLiteral("<top>"));
    EXPECT_EQ(parentLabel(tree.findNode(1)), QStringLiteral("<top>"));
    EXPECT_EQ(tree.findNode(0)->childCount(), 0);
}

TEST_F(DataTreeTest, CurrentNodeFollowsTheDataSetBothWays)
{
    ui::DataTree tree;
    bind(tree);
    // Three ways to move are tried: the table's own locate, the tree's locate, and a change of
    // current item as a click would make. Each must carry the other side along.
    ASSERT_TRUE(table.locate(QStringLiteral("NUM"), 21));
    EXPECT_EQ(tree.currentKey().toInt(), 21);
    ASSERT_TRUE(tree.locate(30));
    EXPECT_EQ(currentNum(), 30);
    tree.setCurrentItem(tree.findNode(11));
    EXPECT_EQ(currentNum(), 11);
    // A key with no node is reported by the return value.
    EXPECT_FALSE(tree.locate(999));
}

TEST_F(DataTreeTest, AnEditedRowIsPostedBeforeTheCurrentNodeChanges)
{
    ui::DataTree tree;
    bind(tree);
    tree.locate(20);
    // Leaves a change pending on row 20. Selecting node 11 must post it before the table moves, so
    // the new label lands on row 20 and its node, and 11 then becomes current.
    table.edit();
    table.fieldByName(QStringLiteral("LIBELLE"))->setValue(QStringLiteral("Action renommée"));
    tree.setCurrentItem(tree.findNode(11));
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(labelOf(20), QStringLiteral("Action renommée"));
    EXPECT_EQ(tree.findNode(20)->text(0), QStringLiteral("Action renommée"));
    EXPECT_EQ(currentNum(), 11);
}

TEST_F(DataTreeTest, RenameWritesTheLabelUnlessTheHookRefuses)
{
    ui::DataTree tree;
    bind(tree);
    tree.setEditable(true);
    int posts = 0;
    // Counts the posts, so a written rename must cost exactly one and a refused one none.
    table.events.afterPost = [&](db::DataSet&) { ++posts; };
    // Refuses key 10 only; the rename of 20 goes through.
    tree.canRename = [](const QVariant& key, const QString&) { return key.toInt() != 10; };
    struct Case {
        int key;
        const char* label;
        bool written;
    };
    const Case cases[] = {{20, "Action nouvelle", true}, {10, "Refusé", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString before = labelOf(c.key);
        const int postsBefore = posts;
        tree.locate(c.key);
        tree.show();
        tree.startRename();
        // The view edits in place with a line edit created as its descendant, so it can be found
        // by type.
        auto* editor = tree.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromUtf8(c.label));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's item delegate handles Return through a queued call, so the events must run before
        // the result is read.
        QApplication::processEvents();
        const QString expected = c.written ? QString::fromUtf8(c.label) : before;
        EXPECT_EQ(labelOf(c.key), expected);
        EXPECT_EQ(tree.findNode(c.key)->text(0), expected);
        EXPECT_EQ(posts - postsBefore, c.written ? 1 : 0);
        EXPECT_FALSE(table.isEditing());
    }
}

TEST_F(DataTreeTest, ADropWritesTheTargetAsParentAndPosts)
{
    ui::DataTree tree;
    bind(tree);
    tree.setEditable(true);
    tree.setDragReparent(true);
    // visualItemRect() is empty for an item under a collapsed parent, so the nodes are expanded
    // and the tree is sized and shown before a drop position is taken.
    tree.expandAll();
    tree.resize(300, 400);
    tree.show();
    QVariant postedParent;
    // Takes the parent at the moment of the post, which shows that the new value was in the row
    // when it was stored.
    table.events.afterPost = [&](db::DataSet& data) {
        postedParent = data.fieldByName(QStringLiteral("MASTER"))->value();
    };

    // A real drop event on the node of the other programme's action.
    tree.locate(30);
    // The centre of the item means a drop onto it rather than between two rows.
    const QPoint at = tree.visualItemRect(tree.findNode(21)).center();
    // The drag carries the dragged node as the view encodes it.
    std::unique_ptr<QMimeData> dragged(tree.model()->mimeData({tree.currentIndex()}));
    QMimeData& mime = *dragged;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Item views receive drag events on their viewport. They are sent in the order of a real drag,
    // enter, move, drop, although the drop event was built first.
    QApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QApplication::sendEvent(tree.viewport(), &drop);
    // Row 30 had 20 as parent and now has 21; its node has followed and is still the current one.
    EXPECT_EQ(parentOf(30), 21);
    EXPECT_EQ(postedParent.toInt(), 21);
    EXPECT_EQ(parentLabel(tree.findNode(30)), QStringLiteral("Action B1"));
    EXPECT_EQ(tree.currentKey().toInt(), 30);

    // Under itself or onto itself: refused, nothing written.
    EXPECT_FALSE(tree.moveNode(11, 30)); // 30 hangs under 21, under 11 now
    // A node dropped onto itself would become its own parent; row 11 above was refused because its
    // new parent lies in its own branch.
    EXPECT_FALSE(tree.moveNode(21, 21));
    EXPECT_EQ(parentOf(11), 1);
    // A read-only tree moves nothing.
    tree.setEditable(false);
    // Dragging is still switched on here, so the refusal comes from the tree not being editable.
    EXPECT_FALSE(tree.moveNode(30, 20));
    EXPECT_EQ(parentOf(30), 21);
}

TEST_F(DataTreeTest, AReopenKeepsExpandedAndSelectedNodes)
{
    ui::DataTree tree;
    bind(tree);
    // Nodes 1 and 11 are opened and 10 is left closed, so the end of the test can tell a restored
    // state from a tree that is simply expanded.
    tree.findNode(1)->setExpanded(true);
    tree.findNode(11)->setExpanded(true);
    tree.locate(21);
    // Reopening a query brings the same rows back; a MemTable loses its rows,
    // so they are written again as the server would return them.
    table.close();
    // Closing removes the nodes, so the expanded and selected keys must be remembered apart from
    // them.
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    table.disableControls(); // the rows come back with the opening, as a query's do
    table.open();
    for (const Item& item : kItems)
        add(item);
    // Makes row 1 current, so the 21 found after enableControls() can only come from the selection
    // the tree remembered.
    table.first();
    table.enableControls();
    EXPECT_EQ(currentNum(), 21); // the selected node brought its row back
    EXPECT_TRUE(tree.findNode(1)->isExpanded());
    EXPECT_TRUE(tree.findNode(11)->isExpanded());
    EXPECT_FALSE(tree.findNode(10)->isExpanded());
    EXPECT_EQ(tree.currentKey().toInt(), 21);
}

TEST_F(DataTreeTest, ExpandFirstNodeOpensOnlyTheFirst)
{
    ui::DataTree tree;
    // Starting at 1 gives two top nodes, 10 and 11; with a single root there would be no second
    // one to find closed.
    bind(tree, 1);
    tree.expandFirstNode();
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree.topLevelItem(1)->isExpanded());
}

TEST_F(DataTreeTest, LookupComboShowsChoosesAndClearsTheBoundKey)
{
    // Holds the bound key, apart from the table that fills the tree: 20 here is shown as Action
    // A1.
    db::MemTable edited;
    edited.addField(QStringLiteral("NUM_ACTION"), db::FieldType::Integer);
    edited.open();
    edited.append();
    edited.fieldByName(QStringLiteral("NUM_ACTION"))->setValue(20);
    edited.post();
    db::DataSource editedSource(&edited);

    ui::TreeLookupCombo combo;
    combo.setIconForIndex([](int index) {
        QPixmap pixmap(8, 8);
        // Both branches fill the pixmap, so any index gives a non-null icon; the actions, with
        // index 4, get the green one.
        pixmap.fill(index == 4 ? Qt::green : Qt::red);
        return QIcon(pixmap);
    });
    combo.setKeyField(QStringLiteral("NUM"));
    combo.setParentField(QStringLiteral("MASTER"));
    combo.setListField(QStringLiteral("LIBELLE"));
    combo.setImageField(QStringLiteral("ICON"));
    combo.setTopValue(1);
    combo.setListSource(&source);
    combo.setDataSource(&editedSource);
    combo.setDataField(QStringLiteral("NUM_ACTION"));

    EXPECT_EQ(combo.currentText(), QStringLiteral("Action A1"));
    EXPECT_FALSE(combo.itemIcon(0).isNull());
    EXPECT_EQ(combo.tree().findNode(1), nullptr); // the root is above the start value

    // Choosing in the drop-down writes the key.
    combo.show();
    combo.showPopup();
    ASSERT_TRUE(combo.tree().isVisible());
    QTreeWidgetItem* node = combo.tree().findNode(21);
    ASSERT_NE(node, nullptr);
    // Raises the tree's click signal directly, so no mouse position is needed. The combo must take
    // the key, close the drop-down and show the new label.
    emit combo.tree().itemClicked(node, 0);
    EXPECT_FALSE(combo.tree().isVisible());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Action B1"));
    edited.post();
    EXPECT_EQ(edited.fieldByName(QStringLiteral("NUM_ACTION"))->asInteger(), 21);

    // The clear action empties the field.
    QTest::keyClick(&combo, Qt::Key_Delete);
    edited.post();
    // Delete must leave NULL, not 0, which would be a key value like another.
    EXPECT_TRUE(edited.fieldByName(QStringLiteral("NUM_ACTION"))->isNull());
    EXPECT_EQ(combo.currentText(), QString());

    // The field moving shows the new row.
    edited.edit();
    // Changes the field without going through the combo and before any post; the text follows at
    // once, and cancel() then drops the 30.
    edited.fieldByName(QStringLiteral("NUM_ACTION"))->setValue(30);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Tâche A1a"));
    edited.cancel();
}

TEST_F(DataTreeTest, LookupComboIsReadOnlyWhenItsDataSetCannotChange)
{
    db::MemTable edited;
    edited.addField(QStringLiteral("NUM_ACTION"), db::FieldType::Integer);
    edited.open();
    edited.append();
    edited.fieldByName(QStringLiteral("NUM_ACTION"))->setValue(20);
    edited.post();
    // Set after the row is posted, as the table must still accept that row. Only the dataset
    // holding the key is read-only; the one behind the list is not.
    edited.setReadOnly(true);
    db::DataSource editedSource(&edited);
    ui::TreeLookupCombo combo;
    combo.setIconForIndex([](int) { return QIcon(); });
    combo.setKeyField(QStringLiteral("NUM"));
    combo.setParentField(QStringLiteral("MASTER"));
    combo.setListField(QStringLiteral("LIBELLE"));
    combo.setListSource(&source);
    combo.setDataSource(&editedSource);
    combo.setDataField(QStringLiteral("NUM_ACTION"));
    // The test does not set this on the combo: it follows from the bound dataset.
    EXPECT_TRUE(combo.isReadOnly());
    combo.show();
    combo.showPopup();
    EXPECT_FALSE(combo.tree().isVisible());
    QTest::keyClick(&combo, Qt::Key_Delete);
    // After the popup and the Delete key, the direct call is the third way to change the key; all
    // must leave 20 and its label in place.
    combo.choose(21);
    EXPECT_EQ(edited.fieldByName(QStringLiteral("NUM_ACTION"))->asInteger(), 20);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Action A1"));
}
