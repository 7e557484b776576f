// Two workstations on the loopback server: a knowledge-base entry or a
// commune that one of them holds opens read-only on the other, which is told
// the holder's name.

#include "modules/analysis/UAM021B.h"
#include "modules/analysis/UAM035B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens a record on one workstation while another holds its lock, and checks that the form comes
// up with its save buttons disabled and a message naming the holder. main and holder are the two
// lock owners, users 1 and 2, each on its own connection to one server database. Forms reach main
// through TFormEnvironment, so SetUp puts it there and TearDown puts the environment's window
// back. A lock is named by the form's prefix followed by the record's key, which is also the
// form's object name.
class HeldRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, so that without a server none of the pointers is set, which TearDown relies
        // on.
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        // The factory makes forms from class names, so both are registered before a test asks for
        // one.
        TClassRegistry::instance().RegisterWidgetClass<TFAM035B>(QStringLiteral("TFAM035B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM021B>(QStringLiteral("TFAM021B"));
        server = std::make_unique<testdb::ServerTestDatabase>();
        workstation = server->connectAdmin();
        other = server->connectAdmin();
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (1, 'MARTIN', 'Paul')"));
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (2, 'DUPONT', 'Anne')"));
        run(QStringLiteral("insert into BCN_GEN (NUM_BCN, QUESTION_BCN, MOT_CLEF_BCN) values (5, 'Q', 'k')"));
        run(QStringLiteral("insert into REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) values ('2A004', 'AJACCIO')"));
        environment = std::make_unique<formtest::FormEnvironment>(workstation.get());
        environment->services.allowAll = true;
        environment->main->hide();
        main.setLockDatabase(workstation.get(), 1);
        holder.setLockDatabase(other.get(), 2);
        TFormEnvironment::current().mainWindow = &main;
        Session::current().userNumber = 1;
    }
    // Forms close while main and the connections still live. Their deferred deletion is carried
    // out at once, and the window pointer leaves main before the environment goes.
    void TearDown() override
    {
        if (!server)
            return;
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TFormEnvironment::current().mainWindow = environment->main.get();
        environment.reset();
        Session::current().userNumber = 0;
    }
    void run(const QString& sql) const { testdb::execute(*other, sql, {}); }

    // Declared before the connections so that it outlives them; the two windows, declared last,
    // are destroyed before the connections they lock through.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> workstation;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
    TStandInMainWindow main;
    TStandInMainWindow holder;
};

} // namespace

// The key may be a number or a text: 5 gives AM035B5 and 2A004 gives AM021B2A004.
TEST_F(HeldRecordsTest, ARecordHeldByAnotherUserOpensReadOnlyWithTheHoldersName)
{
    struct Case {
        const char* className;
        TRecordKey key;
        const char* prefix;
        const char* window;
    } cases[] = {
        {"TFAM035B", TRecordKey(QStringLiteral("NUM_BCN"), 5), "AM035B", "AM035B5"},
        {"TFAM021B", TRecordKey(QStringLiteral("NUM_INSEE_COM"), QStringLiteral("2A004")), "AM021B", "AM021B2A004"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // Both workstations are free to open it while nobody holds it.
        auto* free = qobject_cast<TFMainDetData*>(TFormFactory::instance().CreateDetData(
            QLatin1String(c.className), c.key, nullptr, QLatin1String(c.prefix), QStringLiteral("X:Libre"), 4));
        ASSERT_NE(free, nullptr);
        EXPECT_EQ(free->objectName(), QLatin1String(c.window));
        EXPECT_TRUE(free->btOk->isEnabled());
        free->closeWindow();
        // Forces the pending deletion, so the first form is gone, and its lock with it, before
        // holder asks for the same name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // An empty answer means that holder got the lock; had the closed form kept it, this would
        // fail.
        EXPECT_TRUE(holder.Lock(QLatin1String(c.window), QString(), false).isEmpty());
        environment->messages.shown.clear();
        auto* held = qobject_cast<TFMainDetData*>(TFormFactory::instance().CreateDetData(
            QLatin1String(c.className), c.key, nullptr, QLatin1String(c.prefix), QStringLiteral("X:Tenu"), 4));
        ASSERT_NE(held, nullptr);
        EXPECT_FALSE(held->btOk->isEnabled());
        EXPECT_FALSE(held->btEnregDet->isEnabled());
        EXPECT_EQ(environment->messages.lastText(), TStandInMainWindow::lockMessage(QStringLiteral("Anne DUPONT")));
        held->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Given back, so holder keeps nothing into the next case.
        holder.UnLock(QLatin1String(c.window), QString());
    }
}
