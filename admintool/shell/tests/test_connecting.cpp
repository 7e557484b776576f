// Connecting on the embedded engine: creating on the way, the caption and
// status panels, the recent list, the description probes, disconnecting with
// the windows bound to the connection; and the connection manager's tree.

#include "admintool/common/comma_text.h"
#include "admintool/common/connection_helpers.h"
#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/metadata/metadata_globals.h"
#include "admintool/shell/connection_session.h"
#include "admintool/shell/connection_tree.h"
#include "admintool/shell/header_panel.h"
#include "admintool/shell/recent_connections.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/tests/shell_fixture.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "platform/db/database_error.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

using namespace wyn;
using namespace wyn::test;

namespace {

// Runs a real main window over temporary stores, with the connection dialog replaced by a callback
// that returns whatever the test put in edited and outcome. The member order matters: the window
// is destroyed before the data module and the stores it was given, and the message recorder,
// declared first, outlives them all.
class ConnectingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps connecting from opening an SQL editor by itself; the test of FastConnect turns it
        // on again.
        temp.stores->Settings.OpenSQLE = false;
        window = std::make_unique<Twnd_wyn_Main>(*temp.stores, &dataModule);
        window->setSqlEditorClass(ChildWindowClass::of<TStandInBoundEditor>());
        // Stands in for the dialog: the session gets the prepared connection and answer without
        // anything modal being shown.
        window->session()->setEditor([this](TIBConnection& connection) {
            connection = edited;
            return outcome;
        });
    }

    // The file lies in the test's temporary folder and is not created here, so connecting to it
    // works only once a database has been made there.
    TIBConnection localConnection(const QString& alias, const QString& parameters = {}) const
    {
        TIBConnection connection;
        connection.Alias = alias;
        connection.Filename = temp.folder.filePath(alias + ".fdb");
        connection.Protocol = TIBConnection::Local;
        connection.Username = "SYSDBA";
        connection.Charset = "UTF8";
        connection.Parameters = parameters;
        return connection;
    }

    // mrYes is the answer that makes the session create the database before connecting; the empty
    // alias passed to Connect leads to the editor callback. Both edited and outcome keep their
    // values afterwards.
    void createThroughEditor(const TIBConnection& connection)
    {
        edited = connection;
        outcome = TdlgDBConnect::mrYes;
        window->session()->Connect(QString());
    }

    QString panel(int index) const { return window->statusBar()->Panels().Items(index)->Text(); }

    MessageRecorder boxes;
    TempStores temp;
    Tdm_wyn_Main dataModule;
    std::unique_ptr<Twnd_wyn_Main> window;
    TIBConnection edited;
    TdlgDBConnect::Outcome outcome = TdlgDBConnect::mrOk;
};

} // namespace

TEST(ConnectionSession, CaptionsAndServiceServerNames)
{
    TIBConnection local;
    local.Filename = "/data/employee.fdb";
    local.Protocol = TIBConnection::Local;
    TIBConnection remote = local;
    remote.Protocol = TIBConnection::TcpIp;
    remote.Server = "dbhost";
    EXPECT_EQ(ConnectionSession::captionFor(local, "box"), "Quenz Wyn Query - [employee.fdb on box (Local)]");
    EXPECT_EQ(ConnectionSession::captionFor(remote, "dbhost"), "Quenz Wyn Query - [employee.fdb on dbhost]");

    struct Case {
        TIBConnection connection;
        QString site;
        QString expected;
    };
    const Case cases[] = {
        {remote, "", "localhost"},        {remote, "dbhost.example", "dbhost"},
        {remote, "10.0.0.7", "10.0.0.7"}, {local, "box", ""},
        {local, "box2", "box2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConnectionSession::serviceServerNameFor(c.connection, c.site), c.expected) << c.site.toStdString();
}

TEST(RecentConnections, TenAliasesMostRecentFirstEachOnce)
{
    RecentConnections recent;
    // Twelve aliases, db0 to db11, go into a list of ten, so db0 and db1 drop off and db2 is the
    // oldest left.
    for (int i = 0; i < 12; ++i)
        recent.add(QStringLiteral("db%1").arg(i));
    EXPECT_EQ(recent.aliases().size(), 10);
    EXPECT_EQ(recent.aliases().first(), "db11");
    EXPECT_EQ(recent.aliases().last(), "db2");
    // Matches db5 without regard to case: the entry moves to the front in its new spelling and the
    // size stays at ten. A blank alias, added below, changes nothing.
    recent.add("DB5");
    EXPECT_EQ(recent.aliases().first(), "DB5");
    EXPECT_EQ(recent.aliases().size(), 10);
    EXPECT_FALSE(recent.aliases().contains("db5"));
    recent.add("  ");
    EXPECT_EQ(recent.aliases().first(), "DB5");
    // The first ampersand marks the digit as the menu shortcut; the one inside the alias is
    // doubled so that Qt shows it as a character.
    EXPECT_EQ(RecentConnections::menuText(0, "A&B"), "&0 A&&B");
}

TEST_F(ConnectingTest, CreatingTakesThePageSizeParameterAndDropsIt)
{
    const TIBConnection connection = localConnection("made", CommaText::join({"PAGE_SIZE=8192", "num_buffers=90"}));
    // Stored beforehand so the test can see PAGE_SIZE leave the saved entry as well as the active
    // connection. It applies only to creation, while num_buffers=90 must survive in both.
    temp.stores->StoredConnections().Add(connection);
    temp.stores->StoredConnections().Save();
    createThroughEditor(connection);

    ASSERT_TRUE(dataModule.IBDB->connected());
    EXPECT_EQ(dataModule.IBDBInfo().pageSize, 8192);
    EXPECT_EQ(dataModule.ActiveConnection.Parameters, "num_buffers=90");
    EXPECT_EQ(temp.stores->StoredConnections().GetConnection(0).Parameters, "num_buffers=90");
    // The machine name in the middle of the caption varies, so only its start and end are
    // compared.
    EXPECT_TRUE(window->windowTitle().endsWith(" (Local)]")) << window->windowTitle().toStdString();
    EXPECT_TRUE(window->windowTitle().startsWith("Quenz Wyn Query - [made.fdb on "));
    EXPECT_EQ(panel(0), "SYSDBA");
    EXPECT_EQ(panel(1), "UTF8");
    EXPECT_EQ(panel(4), connection.Filename);
    EXPECT_FALSE(panel(5).isEmpty());
    EXPECT_EQ(window->recentConnections().aliases(), QStringList{"made"});
    // Connecting also probes for the description column and sets this global, which later tests
    // would otherwise inherit.
    EXPECT_EQ(DescriptionColumn, ",RDB$DESCRIPTION");
    EXPECT_FALSE(window->objectExplorerPanel()->isHidden());
    EXPECT_EQ(window->connectionTree()->activeAlias(), "made");
}

TEST_F(ConnectingTest, CreatingWithoutPageSizeUses4096AndTheRecentListIsSavedAtOnce)
{
    createThroughEditor(localConnection("plain"));
    ASSERT_TRUE(dataModule.IBDB->connected());
    EXPECT_EQ(dataModule.IBDBInfo().pageSize, 4096);
    // A second window over the same stores reads what the first one wrote. The first is still open
    // and nothing was saved explicitly, so the list must have been saved during connecting.
    Twnd_wyn_Main reopened(*temp.stores, nullptr);
    EXPECT_EQ(reopened.recentConnections().aliases(), QStringList{"plain"});
    EXPECT_NE(reopened.sessionMenu()->findChild<QAction*>("mru0"), nullptr);
}

TEST_F(ConnectingTest, DisconnectClosesBoundWindowsAndKeepsEditors)
{
    createThroughEditor(localConnection("bound"));
    ASSERT_TRUE(dataModule.IBDB->connected());
    // The cast holds because SetUp registered TStandInBoundEditor as the editor class.
    auto* editor = static_cast<TStandInBoundEditor*>(window->NewSQLEditor());
    // The three windows cover the three cases: the editor is bound to the connection and answers
    // Stay, the properties window is bound and answers Close, and the history is not bound at all.
    window->ShowChild<TStandInProps>("CUSTOMERS", 3, true, false);
    window->ShowChild<TStandInHistory>("SQL History", 36, true, false);

    window->action("acDisconnect")->trigger();
    EXPECT_FALSE(dataModule.IBDB->connected());
    // Asked exactly once, so a transaction would not be settled twice.
    EXPECT_EQ(editor->settled, 1);
    QStringList captions;
    for (QMdiSubWindow* child : window->mdiArea()->subWindowList())
        captions << child->windowTitle();
    // The properties window is gone; the other two remain in the order they were opened.
    EXPECT_EQ(captions, (QStringList{"SQL Editor #1", "SQL History"}));
    EXPECT_EQ(window->windowTitle(), "Quenz Wyn Query");
    EXPECT_EQ(panel(0), "<no connection>");
    EXPECT_EQ(panel(1), QString());
    EXPECT_EQ(panel(4), QString());
    EXPECT_TRUE(window->objectExplorerPanel()->isHidden());
    EXPECT_EQ(dataModule.ActiveConnection.Alias, QString());
}

TEST_F(ConnectingTest, ARefusedConnectionClearsTheAliasAndRaises)
{
    // No database exists at this path and mrOk does not ask for one to be created, so the
    // connection attempt fails. The exception must reach the caller, with the alias, caption and
    // recent list left as if nothing had been tried.
    edited = localConnection("missing");
    outcome = TdlgDBConnect::mrOk;
    EXPECT_THROW(window->session()->Connect(QString()), db::DatabaseError);
    EXPECT_FALSE(dataModule.IBDB->connected());
    EXPECT_EQ(dataModule.ActiveConnection.Alias, QString());
    EXPECT_EQ(window->windowTitle(), "Quenz Wyn Query");
    EXPECT_TRUE(window->recentConnections().aliases().isEmpty());
}

TEST_F(ConnectingTest, AnAliasThatIsNotStoredReconnectsWithTheLastParameters)
{
    createThroughEditor(localConnection("again"));
    ASSERT_TRUE(dataModule.IBDB->connected());
    window->session()->Disconnect();
    // Disconnecting empties the alias but the other parameters remain. Putting the alias back
    // makes it match the name passed to Connect, which is not in the stored connections.
    dataModule.ActiveConnection.Alias = "again";
    window->session()->Connect("again");
    EXPECT_TRUE(dataModule.IBDB->connected());
    EXPECT_EQ(dataModule.ActiveConnection.Alias, "again");
}

TEST_F(ConnectingTest, FastConnectProbesDescriptionsAndOpensAnEditor)
{
    createThroughEditor(localConnection("fast"));
    const QString file = dataModule.ActiveConnection.Filename;
    window->session()->Disconnect();
    // The first connection already filled this in, so it is cleared to prove that FastConnect
    // probes again.
    DescriptionColumn.clear();
    temp.stores->Settings.OpenSQLE = true;
    // Differs from the UTF8 used for creation, so the status panel shows that the character set
    // came from the settings.
    temp.stores->Settings.FCC_Charset = "WIN1252";
    window->session()->FastConnect(file);
    ASSERT_TRUE(dataModule.IBDB->connected());
    EXPECT_EQ(DescriptionColumn, ",RDB$DESCRIPTION");
    // Without a stored alias, the file name takes its place.
    EXPECT_EQ(dataModule.ActiveConnection.Alias, "fast.fdb");
    EXPECT_EQ(panel(1), "WIN1252");
    EXPECT_NE(window->FindChild(&TStandInBoundEditor::staticMetaObject, "SQL Editor #1", true), nullptr);
    // The command line's connection is not a recent one.
    EXPECT_EQ(window->recentConnections().aliases(), QStringList{"fast"});
}

TEST_F(ConnectingTest, TheTreeListsStoredConnectionsSortedWithTheirPaths)
{
    TIBConnections& store = temp.stores->StoredConnections();
    store.Add(localConnection("zeta"));
    TIBConnection remote = localConnection("Alpha");
    remote.Protocol = TIBConnection::TcpIp;
    remote.Server = "dbhost";
    store.Add(remote);
    store.Add(localConnection("beta"));
    store.Save();
    window->ShowConMan(true);
    TConnectionTree* tree = window->connectionTree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Alpha");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "beta");
    // Rows are sorted but remember their place in the store: Alpha is the first row and was added
    // second, hence position 1.
    EXPECT_EQ(tree->topLevelItem(0)->data(0, TConnectionTree::kPositionRole).toInt(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->data(0, TConnectionTree::kStaticTextRole).toString(),
              "(" + ConnectionHelpers::BuildDatabasePath(remote) + ")");
    EXPECT_EQ(window->connectionManagerPanel()->caption(), "Connection Manager (3)");

    EXPECT_FALSE(window->action("acCMEdit")->isEnabled());
    // The third row is zeta, which was added first, so the focused position is 0. Edit is enabled
    // only once a row is selected.
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_TRUE(window->action("acCMEdit")->isEnabled());
    EXPECT_EQ(tree->focusedPosition(), 0);

    // The recorder answers no by default; the deletion needs a yes to its confirmation.
    boxes.answer = true;
    window->action("acCMDel")->trigger();
    EXPECT_EQ(store.IndexOf("zeta"), -1);
    EXPECT_EQ(window->connectionManagerPanel()->caption(), "Connection Manager (2)");

    // After the deletion beta is still the second row. The active alias is compared with regard to
    // case, unlike in the recent list, so BETA marks nothing.
    tree->setActiveAlias("beta");
    EXPECT_TRUE(tree->topLevelItem(1)->font(0).bold());
    tree->setActiveAlias("BETA");
    EXPECT_FALSE(tree->topLevelItem(1)->font(0).bold());
}

TEST_F(ConnectingTest, NeitherTheTreeNorTheRecentListConnectsWhileAnEditorRuns)
{
    createThroughEditor(localConnection("busy"));
    // The session has to be disconnected first, or the check after the blocked trigger would prove
    // nothing.
    window->session()->Disconnect();
    // Stands for one running statement; the same menu entry must do nothing now and connect once
    // the count is back to zero.
    window->SQLActiveCount = 1;
    window->sessionMenu()->findChild<QAction*>("mru0")->trigger();
    EXPECT_FALSE(dataModule.IBDB->connected());
    window->SQLActiveCount = 0;
    window->sessionMenu()->findChild<QAction*>("mru0")->trigger();
    EXPECT_TRUE(dataModule.IBDB->connected());
}

TEST_F(ConnectingTest, AddAppendsThroughTheEditorWithoutCreateOrAliasEditing)
{
    TIBConnections& store = temp.stores->StoredConnections();
    store.Add(localConnection("first"));
    store.Save();
    window->ShowConMan(true);
    // Starts as true so that the later check for false also proves that the callback ran.
    bool createShown = true;
    // Triggering the action blocks in the modal dialog, so the callback is queued first and runs
    // in the dialog's own event loop. okClicked() ends the dialog and lets trigger() return, while
    // the locals captured by reference are still alive.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TdlgDBConnect*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        createShown = dialog->findChild<QWidget*>("btnCreate")->isVisible();
        dialog->aliasBox()->setEditText("first");
        dialog->fileBox()->setEditText("/data/second.fdb");
        dialog->okClicked();
    });
    window->action("acCMNew")->trigger();
    EXPECT_FALSE(createShown);
    // An alias that exists already is appended again.
    ASSERT_EQ(store.Count(), 2);
    // The new entry goes to the end under the same alias, at position 1, and the first one is not
    // replaced.
    EXPECT_EQ(store.GetConnection(1).Alias, "first");
    EXPECT_EQ(store.GetConnection(1).Filename, "/data/second.fdb");
    EXPECT_EQ(window->connectionManagerPanel()->caption(), "Connection Manager (2)");
}
