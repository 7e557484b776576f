// Two workstations on one follow-up, on the loopback server: the second finds
// it held and opens it read-only, told who holds it; a save the server
// refuses because the other deleted the follow-up keeps what was typed and
// says so in French.

#include "modules/dossiers/UAM024F.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "shell/UModuleOpeners.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TwoWorkstationsWindow : public TStandInMainWindow {
public:
    TFMainMDI* CreateUAM024F(int mNumSuivi, TFMainLstData* mParentForm, const QString& mCaption, int mActivite) override
    {
        return openers.CreateUAM024F(mNumSuivi, mParentForm, mCaption, mActivite);
    }
    TModuleOpeners openers{*this};
};

// Two connections to one server database play the two workstations. The follow-up window runs on
// the first, user 3; the second, user 2, takes locks and changes rows behind its back.
class FollowUpTwoUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM024F>(QStringLiteral("TFAM024F"));
        server = std::make_unique<testdb::ServerTestDatabase>(testdb::DemoData::With);
        workstation = server->connectAdmin();
        other = server->connectAdmin();
        environment = std::make_unique<formtest::FormEnvironment>(workstation.get());
        environment->services.allowAll = true;
        environment->main->hide();
        // The number given with the connection is the user the locks are taken for; it must agree
        // with the session's user number set below.
        main.setLockDatabase(workstation.get(), 3);
        otherWorkstation.setLockDatabase(other.get(), 2);
        // Replaces the environment's own main window, hidden above, so that the windows opened by
        // a test take their locks through this fixture's main window.
        TFormEnvironment::current().mainWindow = &main;
        Session::current().userNumber = 3;
    }
    void TearDown() override
    {
        // When SetUp stopped for want of a server, nothing was created and there is nothing to
        // undo.
        if (!server)
            return;
        // Windows go first, while the main window they lock through is still the current one; then
        // the environment gets its own main window back before it is destroyed.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment->main.get();
        environment.reset();
        // The session outlives the fixture, so the user is reset for the tests that follow.
        Session::current().userNumber = 0;
    }

    // Opens an existing follow-up by its number, with no parent list and -1 for the type. A new
    // one is the reverse: -1 for the number and a real type.
    TFAM024F* open(int number)
    {
        auto* window = qobject_cast<TFAM024F*>(main.CreateUAM024F(number, nullptr, QString::number(number), -1));
        QCoreApplication::processEvents();
        return window;
    }
    // Read through the other connection, which sees only what the first one has committed.
    QVariant stored(const QString& sql) const { return testdb::firstValue(*other, sql); }

    // Declared before the two connections, so that it is destroyed after them.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> workstation;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
    TwoWorkstationsWindow main;
    TStandInMainWindow otherWorkstation;
};

TEST_F(FollowUpTwoUsersTest, AFollowUpTheOtherWorkstationHoldsOpensReadOnlyNamingTheHolder)
{
    const QString lock = QStringLiteral("AM024F1");
    // Lock() returns an empty text when the lock is obtained and a text that is not empty when
    // somebody else holds it. The name is AM024F followed by the follow-up's number.
    ASSERT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    TFAM024F* window = open(1);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(environment->messages.shown.isEmpty());
    EXPECT_TRUE(environment->messages.shown.first().text.contains(QStringLiteral("Claire MARTIN")))
        << qPrintable(environment->messages.shown.first().text);
    EXPECT_FALSE(window->btEnregDet->isEnabled());
    EXPECT_FALSE(window->imgClos->isHidden());
    // Without an update object the dataset has no way to write, so the window is read-only beyond
    // its greyed buttons.
    EXPECT_EQ(window->QDetail->updateObject(), nullptr);
    EXPECT_FALSE(window->btLierDossier->isEnabled());
    otherWorkstation.UnLock(lock, QString());
}

TEST_F(FollowUpTwoUsersTest, ASaveAfterTheOtherDeletedTheFollowUpKeepsTheEditsAndSaysSoInFrench)
{
    TFAM024F* window = open(4);
    ASSERT_NE(window, nullptr);
    // The window holds the follow-up, yet the delete below goes through: the lock is an agreement
    // between windows and does not stop a statement sent straight to the table.
    ASSERT_TRUE(window->btEnregDet->isEnabled());
    // The list of the other workstation deletes it, as its list allows.
    testdb::execute(*other, QStringLiteral("delete from GEN_SUIVI_INDIV where NUM_SUIV = 4"));
    if (!window->QDetail->isEditing())
        window->QDetail->edit();
    window->QDetail->fieldByName(QStringLiteral("NUM_ADM_SUIV"))->setValue(QStringLiteral("ADM-TAPE"));
    // Emptied so that the single message counted below is the one from the save.
    environment->messages.shown.clear();
    // The save tells the user itself and then throws Abort to stop its caller.
    EXPECT_THROW(window->SaveData(true), db::Abort);
    ASSERT_EQ(environment->messages.shown.size(), 1);
    EXPECT_EQ(environment->messages.shown.first().text, TFAM024F::goneText(4));
    // The dataset stays in edit mode with the typed value, so the user can still copy it.
    EXPECT_TRUE(window->QDetail->isEditing());
    EXPECT_EQ(window->QDetail->fieldByName(QStringLiteral("NUM_ADM_SUIV"))->asString(), QStringLiteral("ADM-TAPE"));
    // The refused save has not created the row again.
    EXPECT_EQ(stored(QStringLiteral("select count(*) from GEN_SUIVI_INDIV where NUM_SUIV = 4")).toInt(), 0);
}

TEST_F(FollowUpTwoUsersTest, AFollowUpJustCreatedIsHeldByItsCreatorUntilItsWindowCloses)
{
    auto* window = qobject_cast<TFAM024F*>(main.CreateUAM024F(-1, nullptr, QStringLiteral("Nouveau"), 900001));
    ASSERT_NE(window, nullptr);
    window->QDetail->fieldByName(QStringLiteral("NUM_INDIV_SUIV"))->setValue(4);
    window->btEnregDetClick();
    // The number exists only once the save has succeeded, so the lock under that number can only
    // be taken then.
    const int number = window->numSuiv();
    ASSERT_GT(number, 0);
    const QString lock = QStringLiteral("AM024F") + QString::number(number);
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    window->closeWindow();
    // Lets the closing finish before the other workstation tries the lock again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    otherWorkstation.UnLock(lock, QString());
}

} // namespace
