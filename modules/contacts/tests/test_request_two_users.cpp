// Two workstations on the loopback server: a request one of them holds, or
// has just created, opens read-only on the other, which is told who holds it.

#include "modules/contacts/UAM016B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two connections to one server database stand for two workstations. The form under test runs on
// `workstation` as user 1, while `otherWorkstation` takes and frees locks through `other` as user
// 2, so a test can set what the form shows against what the second side is able to lock.
class RequestTwoUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        // The factory creates a form from its class name, so the name has to be registered before
        // open() asks for it.
        TClassRegistry::instance().RegisterWidgetClass<TFAM016B>(QStringLiteral("TFAM016B"));
        server = std::make_unique<testdb::ServerTestDatabase>();
        workstation = server->connectAdmin();
        other = server->connectAdmin();
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (1, 'MARTIN', 'Paul')"));
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (2, 'DUPONT', 'Anne')"));
        run(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, MOTIF_TEL, NUM_CONS_TEL) values (30, "
                           "'Question', 1)"));
        environment = std::make_unique<formtest::FormEnvironment>(workstation.get());
        environment->services.allowAll = true;
        // The lock numbers match the advisers inserted above: 1 is Paul MARTIN on the form's side,
        // 2 is Anne DUPONT, whose name the refusal message must give.
        environment->main->setLockDatabase(workstation.get(), 1);
        otherWorkstation.setLockDatabase(other.get(), 2);
        Session::current().userNumber = 1;
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp was left early, and then there is no form or
        // environment to clear.
        if (!server)
            return;
        // Closed forms may still wait for a deferred delete. Sending those events here destroys
        // them while the environment and the connection they use are alive.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        environment.reset();
        Session::current().userNumber = 0;
    }

    void run(const QString& sql, const QVariantList& params = {}) const { testdb::execute(*other, sql, params); }

    // A negative number opens a new request, any other an existing one: 30 gives the key
    // NUM_APPEL_TEL = 30 and the title "Contact N°30". Returns null when the factory gives no
    // TFAM016B, so callers assert on it first.
    TFAM016B* open(int number)
    {
        auto* request = qobject_cast<TFAM016B*>(TFormFactory::instance().CreateDetData(
            QStringLiteral("TFAM016B"), TRecordKey(QStringLiteral("NUM_APPEL_TEL"), number), nullptr,
            QStringLiteral("AM016B"),
            number < 0 ? QStringLiteral("Nouveau contact") : QStringLiteral("Contact N°%1").arg(number), 95));
        QCoreApplication::processEvents();
        return request;
    }

    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> workstation;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
    // Declared after `other`, so it is destroyed before the connection it was given.
    TStandInMainWindow otherWorkstation;
};

TEST_F(RequestTwoUsersTest, ARequestHeldByTheOtherUserOpensReadOnlyNamingTheHolder)
{
    const QString lock = QStringLiteral("AM016B30");
    // Lock answers with an empty text when the lock is taken and with a refusal otherwise, so the
    // other user really holds request 30 before the form opens.
    ASSERT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    TFAM016B* request = open(30);
    ASSERT_NE(request, nullptr);
    // Asserted because first() below must not be called on an empty list.
    ASSERT_FALSE(environment->messages.shown.isEmpty());
    EXPECT_TRUE(environment->messages.shown.first().text.contains(QStringLiteral("Anne DUPONT")))
        << environment->messages.shown.first().text.toStdString();
    EXPECT_TRUE(request->readOnly());
    EXPECT_FALSE(request->btEnregDet->isEnabled());
    EXPECT_FALSE(request->btAddAvc->isEnabled());
    otherWorkstation.UnLock(lock, QString());
}

TEST_F(RequestTwoUsersTest, ARequestJustCreatedIsHeldByItsCreator)
{
    TFAM016B* request = open(-1);
    ASSERT_NE(request, nullptr);
    request->QDetail->fieldByName(QStringLiteral("MOTIF_TEL"))->setValue(QStringLiteral("Nouvelle"));
    // Leaving for this tab is what gives the new request its number: it was opened with -1, and
    // numAppel() must be above 0 straight afterwards without a click on save.
    request->pcAppel->setCurrentWidget(request->tsTraitement);
    const int number = request->numAppel();
    ASSERT_GT(number, 0);
    const QString lock = QStringLiteral("AM016B") + QString::number(number);
    // The other user is told the creator holds it.
    EXPECT_FALSE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    // Closing must free the lock: the same Lock call that was refused above has to succeed once
    // the close events have run.
    request->closeWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherWorkstation.Lock(lock, QString(), false).isEmpty());
    otherWorkstation.UnLock(lock, QString());
}

} // namespace
