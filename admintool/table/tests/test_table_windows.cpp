// The table window as the main window opens it through ShowObjectProps.

#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/table/table_tree.h"
#include "admintool/table/table_windows.h"
#include "admintool/table/tests/table_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace wyn;

namespace {

// Runs a real main window over temporary folders and a fixture database created for each test, so
// stored settings cannot leak in from the user's machine or from another test.
class TableWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.programFolder = folder.filePath(QStringLiteral("program"));
        environment.applicationDataFolder = folder.filePath(QStringLiteral("config"));
        environment.companyName = QStringLiteral("Quenz");
        environment.productName = QStringLiteral("Wynhaus");
        QDir().mkpath(environment.programFolder);
        // The environment must be complete by now, since the stores are built from it and the main
        // window from the stores.
        stores = std::make_unique<TWynStores>(environment);
        window = std::make_unique<Twnd_wyn_Main>(*stores, &fixture.dataModule());
        window->resize(900, 700);
        // Registers the table window as an opener, which the first check of the test looks up.
        TableWindows::install(*window);
    }
    // Walks the MDI area and keeps the sub-windows that hold a table window, so other kinds of
    // child window do not disturb the counts.
    QList<Twnd_wyn_Table*> tableWindows() const
    {
        QList<Twnd_wyn_Table*> found;
        for (QMdiSubWindow* sub : window->mdiArea()->subWindowList())
            if (auto* table = qobject_cast<Twnd_wyn_Table*>(sub->widget()))
                found << table;
        return found;
    }

    // Members are destroyed in reverse order: the main window goes first, then the stores it
    // refers to, and the database last. Moving the window further up would leave it with dangling
    // references.
    test::TableFixture fixture;
    QTemporaryDir folder;
    TWynStores::Environment environment;
    std::unique_ptr<TWynStores> stores;
    std::unique_ptr<Twnd_wyn_Main> window;
};

TEST_F(TableWindowsTest, ShowObjectPropsOpensOneWindowPerObjectAndReopeningRefreshesIt)
{
    EXPECT_TRUE(window->objectProps().hasOpener(ObjectPropsRegistry::Window::Table));
    QString name = QStringLiteral("T_MAIN");
    window->ShowObjectProps(otTable, name, QString());
    ASSERT_EQ(tableWindows().size(), 1);
    Twnd_wyn_Table* table = tableWindows().first();
    EXPECT_EQ(table->ObjectName, QStringLiteral("T_MAIN"));
    EXPECT_EQ(table->fieldsTree()->topLevelItemCount(), 8);
    EXPECT_TRUE(window->subWindowOf(table)->isMaximized()) << "no stored placement: maximised";
    // The layout file is named after the running executable, so a program called abc would use
    // abc.lay in the data folder. The section is "table." plus the object name, which keeps the
    // layouts of different tables apart.
    EXPECT_EQ(table->FLF,
              stores->DataPath() + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                  + QStringLiteral(".lay"));
    EXPECT_EQ(table->FLS, QStringLiteral("table.T_MAIN"));

    QString view = QStringLiteral("V_MAIN");
    window->ShowObjectProps(otView, view, QString());
    ASSERT_EQ(tableWindows().size(), 2);
    // Emptying the tree makes the reload visible: the eight fields can only return if opening
    // T_MAIN again refreshes the existing window.
    table->fieldsTree()->clear();
    QString again = QStringLiteral("T_MAIN");
    window->ShowObjectProps(otTable, again, QString());
    EXPECT_EQ(tableWindows().size(), 2);
    EXPECT_EQ(window->mdiArea()->activeSubWindow()->widget(), table);
    EXPECT_EQ(table->fieldsTree()->topLevelItemCount(), 8);
    EXPECT_EQ(table->disconnecting(), IConnectionBound::Close);
}

} // namespace
