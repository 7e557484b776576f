// The table window's metadata pages against the fixture database, offscreen.

#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_tree.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

using namespace wyn;
using wyn::test::TableFixture;

namespace {

// Fields tree columns.
constexpr int kPosition = 0;
constexpr int kName = 4;
constexpr int kType = 5;
constexpr int kLength = 7;
constexpr int kArray = 10;
constexpr int kCharset = 12;
constexpr int kDefault = 16;

// One database fixture serves the whole suite, while each test gets its own window and clipboard
// text. A test that altered the shared tables would therefore change what later tests see.
class TableWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new TableFixture; }
    static void TearDownTestSuite()
    {
        // Deleted once after the last test. The pointer is then cleared so that it does not
        // dangle.
        delete fixture;
        fixture = nullptr;
    }

    // Builds a window the way an opener would, but sends copied text to the member string instead
    // of the system clipboard. That callback captures this, so the returned window must not
    // outlive the test object; the tests hold it in a local variable.
    std::unique_ptr<Twnd_wyn_Table> open(const QString& name, TObjectType type)
    {
        Twnd_wyn_Table::Services services;
        services.dataModule = &fixture->dataModule();
        services.clipboard = [this](const QString& text) { clipboard = text; };
        auto window = std::make_unique<Twnd_wyn_Table>(services);
        window->setWindowTitle(name);
        window->ObjectName = name;
        window->ObjectType = type;
        window->resize(1000, 600);
        // Name and type have to be set before this call, because they tell the window which object
        // to load.
        window->Refresh();
        return window;
    }

    // Finds the first node whose cell equals the name exactly, case included. The result is null
    // when none matches, so a caller that uses it directly relies on the object being in the
    // fixture database.
    static QTreeWidgetItem* node(TTableTree* tree, const QString& name, int column = kName)
    {
        for (QTreeWidgetItem* item : tree->nodes())
            if (item->text(column) == name)
                return item;
        return nullptr;
    }

    static TableFixture* fixture;
    // GoogleTest creates a new object for each test, so this text starts empty every time.
    QString clipboard;
};

TableFixture* TableWindowTest::fixture = nullptr;

// A field with two array dimensions must stay one node, with both ranges joined in one cell. If
// the second dimension counted as a field, B and NAME would move from positions 3 and 4 to 4 and
// 5, and the total would be 9 instead of 8.
TEST_F(TableWindowTest, FieldsTreeMergesArrayDimensionsAndKeepsColumnPositions)
{
    auto window = open(QStringLiteral("T_MAIN"), otTable);
    TTableTree* fields = window->fieldsTree();
    ASSERT_EQ(fields->topLevelItemCount(), 8);
    EXPECT_EQ(node(fields, QStringLiteral("ARR"))->text(kArray), QStringLiteral("1:10, 1:5"));
    EXPECT_EQ(node(fields, QStringLiteral("ARR"))->text(kPosition), QStringLiteral("2"));
    EXPECT_EQ(node(fields, QStringLiteral("B"))->text(kPosition), QStringLiteral("3"));
    EXPECT_EQ(node(fields, QStringLiteral("NAME"))->text(kPosition), QStringLiteral("4"));
    EXPECT_EQ(window->statusBar()->Panels().Items(0)->Text(), QStringLiteral("Count: 8"));
}

// Checks the cells of the tree first and then the flags of the field nodes behind it, since the
// two are read through different accessors.
TEST_F(TableWindowTest, FieldsTreeShowsLengthsCharsetsAndDefaults)
{
    auto window = open(QStringLiteral("T_MAIN"), otTable);
    TTableTree* fields = window->fieldsTree();
    QTreeWidgetItem* name = node(fields, QStringLiteral("NAME"));
    EXPECT_EQ(name->text(kType), QStringLiteral("VARCHAR"));
    EXPECT_EQ(name->text(kLength), QStringLiteral("10"));
    EXPECT_EQ(name->text(kCharset), QStringLiteral("UTF8"));
    QTreeWidgetItem* memo = node(fields, QStringLiteral("MEMO"));
    EXPECT_EQ(memo->text(kLength), QStringLiteral("80"));
    // Without a character set to show, the cell is empty and holds no placeholder word.
    EXPECT_EQ(memo->text(kCharset), QString());
    // The cell holds the bare value; the keyword DEFAULT is not part of it.
    EXPECT_EQ(node(fields, QStringLiteral("QTY"))->text(kDefault), QStringLiteral("0"));
    EXPECT_EQ(window->PrimaryKeys, QStringLiteral("A,B"));
    // Nodes are addressed from 0 while the position column starts at 1, so at(3) is NAME, shown at
    // position 4.
    const TFieldNode& a = window->fieldNodes().at(0);
    EXPECT_TRUE(a.inPrimaryKey);
    EXPECT_TRUE(a.notNull);
    EXPECT_FALSE(window->fieldNodes().at(3).notNull);
    EXPECT_TRUE(window->fieldNodes().at(6).inForeignKey);
    EXPECT_TRUE(window->fieldNodes().at(7).inUnique);
}

// The key over A and B must give one node with both columns joined, not one node per column.
TEST_F(TableWindowTest, CompoundPrimaryKeyIsOneNodeAndItsIndexCountsAsPrimary)
{
    auto window = open(QStringLiteral("T_MAIN"), otTable);
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgConstraints);
    ASSERT_EQ(window->primaryKeyTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->primaryKeyTree()->topLevelItem(0)->text(1), QStringLiteral("PK_MAIN"));
    EXPECT_EQ(window->primaryKeyTree()->topLevelItem(0)->text(2), QStringLiteral("A,B"));
    // The panel that showed the field count now counts the primary key, so the status follows the
    // current page.
    EXPECT_EQ(window->statusBar()->Panels().Items(0)->Text(), QStringLiteral("Count: 1"));
    ASSERT_EQ(window->foreignKeyTree()->topLevelItemCount(), 1);
    EXPECT_EQ(window->foreignKeyTree()->topLevelItem(0)->text(3), QStringLiteral("T_REF"));
    window->constraintPages()->setCurrentIndex(3);
    // UX_MAIN_CODE is a unique index and not a unique constraint, so it must not turn up in this
    // tree.
    EXPECT_EQ(window->uniqueTree()->topLevelItemCount(), 0);

    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgIndices);
    // Proves that the loop met the index of the primary key. Without the flag, a list lacking that
    // index would pass, as its check would never run.
    bool primaryFound = false;
    for (const TIndexNode& index : window->indexNodes()) {
        // The key's index is recognised by its columns, which leaves the test independent of the
        // name the server gives it.
        if (index.columns == QStringLiteral("A,B")) {
            EXPECT_TRUE(index.primary);
            primaryFound = true;
        }
        if (index.name == QStringLiteral("IX_MAIN_QTY")) {
            EXPECT_FALSE(index.active);
        }
        if (index.name == QStringLiteral("UX_MAIN_CODE")) {
            EXPECT_TRUE(index.unique);
            EXPECT_TRUE(index.active);
            EXPECT_FALSE(index.primary);
        }
    }
    EXPECT_TRUE(primaryFound);
    QTreeWidgetItem* unique = node(window->indexTree(), QStringLiteral("UX_MAIN_CODE"), 1);
    ASSERT_NE(unique, nullptr);
    // Takes what follows the first dot and counts its characters, so the value must be written
    // with exactly 15 decimals, trailing zeros included.
    EXPECT_EQ(unique->text(8).section(u'.', 1).size(), 15);
}

// A view keeps its fields but loses what belongs to stored tables: the constraint and index tabs,
// the editing statements and the fields popup. The table opened at the end shows that tabs and
// statements depend on the object type and are not missing everywhere.
TEST_F(TableWindowTest, ViewHasNoConstraintOrIndexPagesNoPopupAndNoStatements)
{
    auto window = open(QStringLiteral("V_MAIN"), otView);
    EXPECT_FALSE(window->pages()->isTabVisible(Twnd_wyn_Table::pgConstraints));
    EXPECT_FALSE(window->pages()->isTabVisible(Twnd_wyn_Table::pgIndices));
    EXPECT_TRUE(window->editStatements().isEmpty());
    EXPECT_EQ(window->fieldsTree()->topLevelItemCount(), 3);
    // Shown first, so that a missing popup cannot be put down to a window that never reached the
    // screen.
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    // The signal is emitted directly, which runs the menu handler without depending on how the
    // platform turns a right click into a menu request.
    emit window->fieldsTree()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(window->fieldsPopup()->isVisible());

    auto table = open(QStringLiteral("T_MAIN"), otTable);
    EXPECT_TRUE(table->pages()->isTabVisible(Twnd_wyn_Table::pgConstraints));
    EXPECT_FALSE(table->editStatements().isEmpty());
}

TEST_F(TableWindowTest, HeaderClickSortsAscendingThenDescendingAndRightClickChangesNothing)
{
    auto window = open(QStringLiteral("T_MAIN"), otTable);
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    TTableTree* fields = window->fieldsTree();
    QHeaderView* header = fields->header();
    // A point five pixels inside the Name title, in viewport coordinates. It starts from the
    // section's position in the viewport, so it stays right if the header is scrolled or the
    // columns are resized.
    const QPoint title(header->sectionViewportPosition(kName) + 5, header->height() / 2);
    // Reads the nodes anew at each call, so every check sees the order after the latest click.
    const auto names = [fields] {
        QStringList order;
        for (QTreeWidgetItem* item : fields->nodes())
            order << item->text(kName);
        return order;
    };
    // The expected orders come from the names themselves, so a field added to the fixture table
    // does not break this test.
    QStringList ascending = names();
    std::sort(ascending.begin(), ascending.end());
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    // Header views receive mouse events through their viewport, so the click is sent there and not
    // to the header itself.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(names(), ascending);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(names(), descending);
    QTest::mouseClick(header->viewport(), Qt::RightButton, {}, title);
    EXPECT_EQ(names(), descending);
    // The window's own field order must agree with the tree, because the copied statements list
    // their columns in it.
    EXPECT_EQ(window->fieldOrder(), descending);
}

// Each search starts from the node that the previous one made current, so the order of the cases
// matters. After CODE, "ar" leads to A, the first field, which means the search wraps round at the
// end. "arr" also stops at A, because only the one letter they share in length is compared.
TEST_F(TableWindowTest, IncrementalSearchOfTheFieldsTreeGoesOnFromTheLastHit)
{
    auto window = open(QStringLiteral("T_MAIN"), otTable);
    TTableTree* fields = window->fieldsTree();
    fields->setCurrentItem(fields->topLevelItem(0), kName);
    // Texts agree over the shorter length: "ar" matches "A" as well as "ARR".
    struct Case {
        const char* typed;
        const char* found;
    };
    const Case cases[] = {{"me", "MEMO"}, {"c", "CODE"}, {"ar", "A"}, {"re", "REF_ID"}, {"r", "REF_ID"}, {"arr", "A"}};
    for (const Case& c : cases) {
        QTreeWidgetItem* found = fields->search(QString::fromLatin1(c.typed));
        ASSERT_NE(found, nullptr) << c.typed;
        EXPECT_EQ(found->text(kName), QString::fromLatin1(c.found)) << c.typed;
        EXPECT_EQ(fields->currentItem(), found);
    }
    // A text that matches no node gives null instead of leaving the caller with the last hit.
    EXPECT_EQ(fields->search(QStringLiteral("zz")), nullptr);
    // The other trees start at the first node.
    window->pages()->setCurrentIndex(Twnd_wyn_Table::pgIndices);
    TTableTree* indices = window->indexTree();
    ASSERT_GT(indices->topLevelItemCount(), 2);
    indices->setCurrentItem(indices->topLevelItem(0), 1);
    EXPECT_EQ(indices->search(QStringLiteral("ux"))->text(1), QStringLiteral("UX_MAIN_CODE"));
    // IX_MAIN_QTY is found although UX_MAIN_CODE is the current node at this point.
    EXPECT_EQ(indices->search(QStringLiteral("i"))->text(1), QStringLiteral("IX_MAIN_QTY"));
}

// Two title clicks put the names in descending order, LABEL before ID. The select and view texts
// follow that order, while the insert and update texts keep ID before LABEL. Update and delete
// find the row by OLD_ID, the key's value before editing, so a changed ID still reaches the right
// row.
TEST_F(TableWindowTest, FieldsPopupWritesTheStatementsInTheTreeOrder)
{
    auto window = open(QStringLiteral("T_REF"), otTable);
    window->fieldsTree()->headerClicked(kName);
    window->fieldsTree()->headerClicked(kName);
    struct Case {
        const char* action;
        const char* expected;
    };
    const Case cases[] = {
        {"mmCopyObjectName", "T_REF"},
        {"mmSelectClipboard", "select\r\n\"LABEL\",\r\n\"ID\"\r\nfrom \"T_REF\""},
        {"mmViewClipboard",
         "create view \"VW_T_REF\" (\r\n\"LABEL\",\r\n\"ID\"\r\n) as\r\n\r\nselect\r\n\"LABEL\",\r\n"
         "\"ID\"\r\nfrom \"T_REF\""},
        {"mmInsertAll", "insert into \"T_REF\" (\"ID\",\"LABEL\") values (:\"ID\",:\"LABEL\")"},
        {"mmInsertRequired", "insert into \"T_REF\" (\"ID\") values (:\"ID\")"},
        {"mmUpdate", "update \"T_REF\" set \"ID\"=:\"ID\",\"LABEL\"=:\"LABEL\" where \"ID\"=:\"OLD_ID\""},
        {"mmDelete", "delete from \"T_REF\" where \"ID\"=:\"OLD_ID\""},
    };
    for (const Case& c : cases) {
        // Emptied before each action, so an action that copies nothing cannot pass on the text of
        // the one before.
        clipboard.clear();
        window->action(c.action)->trigger();
        EXPECT_EQ(clipboard, QString::fromLatin1(c.expected)) << c.action;
    }
    // With the descending order still in force, the first node is LABEL.
    window->fieldsTree()->setCurrentItem(window->fieldsTree()->topLevelItem(0));
    window->action("mmCopyFieldName")->trigger();
    EXPECT_EQ(clipboard, QStringLiteral("LABEL"));
}

// Only the saving of the picture is checked, not its content; the image is there to be looked at.
TEST_F(TableWindowTest, FieldsPageScreenshot)
{
    auto window = open(QStringLiteral("T_MAIN"), otTable);
    window->show();
    QTest::qWaitForWindowExposed(window.get());
    const QString shots = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    // QPixmap does not create missing folders when saving, so the path has to exist first.
    QDir().mkpath(shots);
    const QString file = shots + "/wyn_table_fields.png";
    EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
}

} // namespace
