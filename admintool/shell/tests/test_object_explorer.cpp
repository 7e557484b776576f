// The object explorer frame over a database made on the embedded engine:
// the tree, expansion kept over a refresh, the record count counted
// elsewhere, the popup menu's statements and properties, keys and buttons.

#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/explorer_node.h"
#include "admintool/metadata/object_explorer_model.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/explorer_tree_view.h"
#include "admintool/shell/frm_wyn_object_explorer.h"
#include "admintool/shell/header_panel.h"
#include "admintool/shell/tests/shell_fixture.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>

using namespace wyn;
using namespace wyn::test;

namespace {

// Each test gets its own main window, connected to a new database file that holds one table with
// three rows, one generator and one trigger. The tree is filled from that database, so the names
// the tests look for are the ones created in SetUp.
class ObjectExplorerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        temp.stores->Settings.OpenSQLE = false;
        window = std::make_unique<Twnd_wyn_Main>(*temp.stores, &dataModule);
        window->resize(900, 700);
        window->show();
        TIBConnection connection;
        connection.Alias = "shop";
        connection.Filename = temp.folder.filePath("shop.fdb");
        connection.Username = "SYSDBA";
        connection.Charset = "UTF8";
        // The session asks this function for the connection instead of showing a dialog. It
        // captures connection by value because the function stays in the session after SetUp has
        // returned and the local variable is gone.
        window->session()->setEditor([connection](TIBConnection& edited) {
            edited = connection;
            return TdlgDBConnect::mrYes;
        });
        window->session()->Connect(QString());
        // The table is created and committed in a call of its own. Firebird makes new metadata
        // usable at commit, so inserts prepared in the same transaction would not find CUSTOMERS.
        execute({"create table CUSTOMERS (ID integer not null primary key, NAME varchar(30), CITY varchar(30))",
                 "create generator GEN_CUSTOMERS",
                 "create trigger CUSTOMERS_BI for CUSTOMERS before insert as begin end"});
        execute({"insert into CUSTOMERS values (1, 'A', 'X')", "insert into CUSTOMERS values (2, 'B', 'Y')",
                 "insert into CUSTOMERS values (3, 'C', 'Z')"});
        // Opening the properties of a table only adds "type:name" to opened, so a test can check
        // both what was opened and how many times.
        window->objectProps().setOpener(
            ObjectPropsRegistry::Window::Table,
            [this](TObjectType type, QString& name, const QString&) { opened << QString::number(type) + ":" + name; });
        // The objects were created after Connect, so the tree has to be read again before find can
        // see them.
        frame()->RefreshTree();
    }

    // Runs all the statements in one transaction and commits once at the end. Each statement
    // object is gone before the next is prepared and before the commit.
    void execute(const QStringList& statements)
    {
        db::Transaction transaction(dataModule.IBDB);
        transaction.start();
        for (const QString& sql : statements) {
            db::Statement statement(dataModule.IBDB, &transaction);
            statement.prepare(sql);
            statement.execute();
        }
        transaction.commit();
    }

    // The cast gives null when the explorer is absent or of another class. The other helpers use
    // the result unchecked; the first test is the one that asserts it.
    Tfrm_wyn_ObjectExplorer* frame() const { return qobject_cast<Tfrm_wyn_ObjectExplorer*>(window->objectExplorer()); }

    // Searches depth first and returns the first node whose text is exactly the one given, so
    // "CUSTOMERS" does not hit "CUSTOMERS_BI". The result is an invalid index when nothing
    // matches. An index must not be kept over a change of the model, which is why the tests call
    // find again after expanding or refreshing.
    QModelIndex find(const QString& text, const QModelIndex& parent = {}) const
    {
        TObjectExplorerModel* model = frame()->model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (index.data().toString() == text)
                return index;
            // The children of a row are searched before its next sibling, so a match deep in an
            // earlier group wins over one in a later group.
            const QModelIndex below = find(text, index);
            if (below.isValid())
                return below;
        }
        return {};
    }

    // Gives null for an unknown object name, and the callers use the result directly, so the names
    // must match those set in the menu.
    QAction* menuItem(const char* name) const { return frame()->popupMenu()->findChild<QAction*>(name); }

    // The count finishes in the background and its result needs the event loop, so events are
    // processed until it has stopped or 20 seconds have passed. The last check is made after the
    // loop, so a count that ends right at the deadline still passes.
    bool waitForCount()
    {
        QDeadlineTimer deadline(20000);
        while (frame()->recordCountRunning() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !frame()->recordCountRunning();
    }

    MessageRecorder boxes;
    // Members are destroyed in reverse order, so window goes before the data module and the stores
    // it was built on. Keep window below them.
    TempStores temp;
    Tdm_wyn_Main dataModule;
    std::unique_ptr<Twnd_wyn_Main> window;
    QStringList opened;
};

} // namespace

TEST_F(ObjectExplorerTest, TheConnectedDatabaseShowsAsATree)
{
    ASSERT_NE(frame(), nullptr);
    QTreeView* tree = frame()->Tree();
    EXPECT_EQ(tree->objectName(), "Tree");
    // The root row shows the file name, "shop.fdb", and not the alias "shop".
    const QModelIndex database = frame()->model()->index(0, 0);
    EXPECT_EQ(database.data().toString(), "shop.fdb");
    EXPECT_TRUE(tree->isExpanded(database));
    EXPECT_TRUE(find("CUSTOMERS").isValid());
    EXPECT_TRUE(window->objectExplorerPanel()->caption().startsWith("Server: "));
    EXPECT_FALSE(window->objectExplorerPanel()->isHidden());
}

TEST_F(ObjectExplorerTest, ATablesRecordCountArrivesAfterItsOtherGroups)
{
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS"));
    frame()->cmExpand();
    const QModelIndex table = find("CUSTOMERS");
    EXPECT_TRUE(find("Fields", table).isValid());
    // The test processes no events between the expansion and this check, so the other groups are
    // already there while the count is still under way.
    EXPECT_TRUE(frame()->recordCountRunning());
    ASSERT_TRUE(waitForCount());
    EXPECT_TRUE(find("Record Count: 3", table).isValid() || find("Record Count: 3", table).isValid());
    QStringList texts;
    for (int row = 0; row < frame()->model()->rowCount(table); ++row)
        texts << frame()->model()->index(row, 0, table).data().toString();
    // The count has to be the last row under the table, after groups such as Fields.
    EXPECT_TRUE(texts.last().startsWith("Record Count: ")) << texts.join('|').toStdString();
}

TEST_F(ObjectExplorerTest, CollapsingTheTableDropsItsCount)
{
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS"));
    frame()->cmExpand();
    // There is no wait before the collapse, so it can meet a count that is still running and has
    // to end it.
    frame()->Tree()->collapse(find("CUSTOMERS"));
    EXPECT_FALSE(frame()->recordCountRunning());
    // A result already posted by the count would be delivered here; only after that does a missing
    // row prove that it was dropped.
    QApplication::processEvents();
    const QModelIndex table = find("CUSTOMERS");
    for (int row = 0; row < frame()->model()->rowCount(table); ++row)
        EXPECT_FALSE(frame()->model()->index(row, 0, table).data().toString().startsWith("Record Count"));
}

TEST_F(ObjectExplorerTest, ARefreshKeepsWhatTheUserHadOpen)
{
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS"));
    frame()->cmExpand();
    ASSERT_TRUE(waitForCount());
    frame()->Tree()->expand(find("Triggers"));
    // Tables is opened on purpose: if it is closed after the refresh, the refresh itself closed
    // it. Triggers and Views are set to opposite states, and both have to survive.
    frame()->Tree()->expand(find("Tables"));
    frame()->Tree()->collapse(find("Views"));
    frame()->cmRefresh();
    EXPECT_TRUE(frame()->Tree()->isExpanded(find("Triggers")));
    // The Tables group follows the ExpandTables setting at every refresh.
    EXPECT_FALSE(frame()->Tree()->isExpanded(find("Tables")));
    EXPECT_FALSE(frame()->Tree()->isExpanded(find("Views")));
}

TEST_F(ObjectExplorerTest, StatementsGoToTheClipboardOrWarn)
{
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS"));
    frame()->cmActionStmt(0);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("SELECT"))
        << QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("CUSTOMERS"));

    // A trigger has no such statement, so the same call has to end in a message, which boxes
    // records.
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS_BI"));
    frame()->cmActionStmt(0);
    // This has to be an assertion that stops the test, because last() on an empty list is not
    // allowed.
    ASSERT_FALSE(boxes.shown.isEmpty());
    EXPECT_EQ(boxes.shown.last().message, "No shortcut available for this object.");

    frame()->Tree()->setCurrentIndex(find("GEN_CUSTOMERS"));
    frame()->cmDropStmt(0);
    // The generator's name comes out in double quotes, and trimmed() keeps white space around the
    // statement out of the comparison.
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), "DROP GENERATOR \"GEN_CUSTOMERS\";");
}

TEST_F(ObjectExplorerTest, EnterAndTheRowButtonOpenTheProperties)
{
    QTreeView* tree = frame()->Tree();
    tree->setFocus();
    tree->setCurrentIndex(find("CUSTOMERS"));
    // Only the release of the key is sent, so the properties have to open on release and not on
    // press.
    QTest::keyRelease(tree, Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{"2:CUSTOMERS"});

    // visualRect is in viewport coordinates, so the point 6 pixels inside the row's left edge can
    // be used as it is for the viewport's mouse events.
    const QRect row = tree->visualRect(find("CUSTOMERS"));

    const QPointF button(row.left() + 6, row.center().y());
    const QPointF global = tree->viewport()->mapToGlobal(button);
    QMouseEvent press(QEvent::MouseButtonPress, button, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, button, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Mouse events of a scroll area arrive at its viewport, so they are sent there and not to the
    // tree itself.
    QApplication::sendEvent(tree->viewport(), &press);
    QApplication::sendEvent(tree->viewport(), &release);
    // One entry came from the key and one from the button; a third would mean that a click opens
    // the properties twice.
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(ObjectExplorerTest, TheMenuFollowsTheFocusedNode)
{
    frame()->Tree()->setCurrentIndex(find("Tables"));
    // SetControls is called by hand after each change of node, so the enabled states read below
    // belong to the node that is current now.
    frame()->SetControls();
    EXPECT_FALSE(menuItem("pmProps")->isEnabled());
    EXPECT_TRUE(menuItem("pmRefresh")->isEnabled());
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS"));
    frame()->SetControls();
    EXPECT_TRUE(menuItem("pmProps")->isEnabled());
    EXPECT_TRUE(menuItem("pmExpand")->isEnabled());
    EXPECT_TRUE(menuItem("pmCopy")->isEnabled());
    menuItem("pmCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "CUSTOMERS");

    // Without a connection even the refresh, which was available on a group node, has to be
    // disabled.
    window->session()->Disconnect();
    frame()->SetControls();
    EXPECT_FALSE(menuItem("pmRefresh")->isEnabled());
}

// Only as many characters as the shorter text has are compared, ignoring case. "CUSTOMERSX"
// against "CUSTOMERS" compares 9 characters and matches, "orders" against "ORDER" compares 5, and
// "cx" fails at its second letter. An empty text on either side is no match, although zero
// characters would compare as equal.
TEST(ExplorerTreeView, IncrementalSearchComparesTheShorterLength)
{
    const std::tuple<QString, QString, bool> cases[] = {
        {"cust", "CUSTOMERS", true}, {"CUSTOMERSX", "CUSTOMERS", true}, {"cx", "CUSTOMERS", false},
        {"", "CUSTOMERS", false},    {"orders", "ORDER", true},         {"o", "", false},
    };
    for (const auto& [typed, text, match] : cases)
        EXPECT_EQ(TExplorerTreeView::matches(typed, text), match) << typed.toStdString();
}

TEST_F(ObjectExplorerTest, IncrementalSearchGoesOnFromTheLastHit)
{
    QTreeView* tree = frame()->Tree();
    tree->expandAll();
    tree->setCurrentIndex(frame()->model()->index(0, 0));
    // The typed text is one character longer than the table's name, so only 9 characters are
    // compared and the table CUSTOMERS counts as a hit. The search stops there and does not go on
    // to CUSTOMERS_BI.
    tree->keyboardSearch("CUSTOMERS_");
    EXPECT_EQ(tree->currentIndex().data().toString(), "CUSTOMERS");
}

TEST_F(ObjectExplorerTest, Screenshot)
{
    frame()->Tree()->expand(find("Tables"));
    frame()->Tree()->setCurrentIndex(find("CUSTOMERS"));
    frame()->cmExpand();
    ASSERT_TRUE(waitForCount());
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
    // save() does not create folders and would fail without this.
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + "/wyn_connected.png"));
}
