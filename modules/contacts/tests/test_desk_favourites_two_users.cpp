// Two workstations on the loopback server, each attached for its own user:
// each sees only his own contacts list and marks, a contact one marks stays
// unmarked for the other, and a private element of one never shows on the
// other's desk.

#include "modules/contacts/UAM009B.h"
#include "modules/contacts/UFrmBureau.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "db/testing/server_settings.h"
#include "db/testing/server_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/grouped_list.h"

#include <QCoreApplication>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Both attachments lead to the same database and differ by the user number tied to them, 1 for
// workstation and 2 for other. The rows are written through other and read through both. The
// fixture's windows run on workstation; the second user's side is reached by passing other
// explicitly.
class DeskFavouritesTwoUsersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come first: without a server the set-up stops here with nothing built, and
        // TearDown knows that case by the null server pointer.
        TAMRO_SKIP_WITHOUT_SERVER();
        formtest::ensureApplication();
        TClassRegistry::instance().RegisterWidgetClass<TFAM009B>(QStringLiteral("TFAM009B"));
        server = std::make_unique<testdb::ServerTestDatabase>();
        workstation = server->connectAdmin();
        other = server->connectAdmin();
        CurrentUser::attach(*workstation, 1);
        CurrentUser::attach(*other, 2);
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (1, 'MARTIN', 'Paul')"));
        run(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (2, 'DUPONT', 'Anne')"));
        for (const auto& [number, name] : {std::pair{500, "LE GALL"}, {501, "ABALAIN"}})
            run(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, "
                               "NOM_INDIV) values (?, 0, 'A035', 0, ?)"),
                {number, QString::fromLatin1(name)});
        // Contact 501 is on both users' lists, which is what lets the test tell one user's mark
        // from the other's. Contact 500 belongs to user 1 alone.
        for (const auto& [user, contact] : {std::pair{1, 500}, {1, 501}, {2, 501}})
            run(QStringLiteral("insert into GEN_CONS_INDIV_FAV (NUM_CONS_INDIV_FAV, NUM_INDIV_FAV) values (?, ?)"),
                {user, contact});
        // One private appointment of each user with the same contact.
        for (const auto& [number, user, label] : {std::tuple{1, 1, "Le mien"}, {2, 2, "Le sien"}})
            run(QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_INDIV_PLAN, SEQ_INDIV_PLAN, NUM_CONS_PLAN, "
                               "PRIVEE_PLAN, DATE_TIME_DEB_PLAN, DATE_TIME_FIN_PLAN, LIBELLE_PLAN) values (?, 501, 0, "
                               "?, 1, '2026-03-02 09:00', '2026-03-02 10:00', ?)"),
                {number, user, QString::fromLatin1(label)});
        // Windows opened through the factory use this environment, and so act over the first
        // user's attachment.
        environment = std::make_unique<formtest::FormEnvironment>(workstation.get());
        environment->services.allowAll = true;
        Session::current().userNumber = 1;
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped set-up, when there is no environment to take down.
        if (!server)
            return;
        // Windows go first, then the environment they use; the attachments and the server follow
        // when the members are destroyed.
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        environment.reset();
        Session::current().userNumber = 0;
    }

    // Writes over the second user's attachment. The first one sees these rows because they are
    // committed: Firebird shows no uncommitted row to another attachment.
    void run(const QString& sql, const QVariantList& params = {}) const { testdb::execute(*other, sql, params); }
    // "NAME:mark" of the attachment's user, in the list's order.
    static QString listed(db::Database& attachment)
    {
        // The query names no user, so the view has to pick the rows by the attachment it is run
        // on. The inner select sorts marked contacts first and then by name before list() joins
        // them, as in "ABALAIN:1,LE GALL:0".
        return testdb::firstValue(attachment,
                                  QStringLiteral("select list(NOM_ADR || ':' || EST_FAVORIS_FAV, ',') from "
                                                 "(select NOM_ADR, EST_FAVORIS_FAV from V_GEN_ADRESSE_CONS_FAV "
                                                 "order by EST_FAVORIS_FAV desc, NOM_ADR)"))
            .toString();
    }
    // The desk shows its elements one level down, under group rows, so the labels are gathered
    // from the children of every group.
    static QStringList deskLabels(TFrmBureau& desk)
    {
        QStringList labels;
        for (int g = 0; g < desk.lstPlan->groupCount(); ++g)
            for (int e = 0; e < desk.lstPlan->group(g)->childCount(); ++e)
                labels << desk.lstPlan->group(g)->child(e)->text(TFrmBureau::Libelle);
        return labels;
    }

    // Declared from server to environment so that destruction, which runs backwards, ends with the
    // server.
    std::unique_ptr<testdb::ServerTestDatabase> server;
    std::unique_ptr<db::Database> workstation;
    std::unique_ptr<db::Database> other;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

} // namespace

TEST_F(DeskFavouritesTwoUsersTest, EachUserSeesHisOwnListMarksAndPrivateElements)
{
    auto* list = qobject_cast<TFAM009B*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM009B"), QStringLiteral("FAM009B"),
                                               QStringLiteral("AM009-B: Mes interlocuteurs"), 139, true, true, false));
    ASSERT_NE(list, nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->QData->locate(QStringLiteral("NUM_ADR"), 501));
    // Marks contact 501, the current row, for user 1. Being marked, it moves ahead of LE GALL in
    // his list.
    list->btFav->click();
    EXPECT_EQ(listed(*workstation), QStringLiteral("ABALAIN:1,LE GALL:0"));
    // The other workstation's user keeps his own row of the same contact unmarked.
    EXPECT_EQ(listed(*other), QStringLiteral("ABALAIN:0"));

    TFrmBureau mine(nullptr, workstation.get());
    mine.SetIndiv(501, true);
    EXPECT_EQ(deskLabels(mine), QStringList{QStringLiteral("Le mien")});
    // The session's user is shared by the whole process, so it has to change before the second
    // desk is built. The first desk has been checked by then.
    Session::current().userNumber = 2;
    TFrmBureau theirs(nullptr, other.get());
    theirs.SetIndiv(501, true);
    EXPECT_EQ(deskLabels(theirs), QStringList{QStringLiteral("Le sien")});
}
