// The contact requests list on a real database: whose requests each tab
// lists (assigned, recorded for others, named in the history, all), the
// fourth tab for those with the right, the statement a tab or activity
// change rebuilds, opening and deleting a request, and its report.

#include "modules/contacts/UAM016A.h"
#include "modules/contacts/UAM016B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

// Lets GoogleTest print a failing QString as readable text. It has to stay outside the anonymous
// namespace: the lookup goes through the argument's own namespace, which for QString is the global
// one.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Fixture where the user is adviser 1 and five requests are spread so that each tab has something
// to show and something to leave out. Unlike a fixture that allows everything, it lists the rights
// one by one, so a test can add or remove a single one before opening the list.
class RequestListTest : public ::testing::Test {
public:
    // The session's user number must be set before a list is opened, since the tabs' conditions
    // are written with it.
    RequestListTest()
    {
        TClassRegistry::instance().RegisterWidgetClass<TFAM016A>(QStringLiteral("TFAM016A"));
        // The list opens the record window through the factory when a request is created or
        // edited, so that class must be registered too.
        TClassRegistry::instance().RegisterWidgetClass<TFAM016B>(QStringLiteral("TFAM016B"));
        environment.services.rights = {QStringLiteral("FIC_APPEL/1"), QStringLiteral("FIC_APPEL/2"),
                                       QStringLiteral("FIC_APPEL/3")};
        environment.main->setLockDatabase(database.connection.get(), 1);
        Session::current().userNumber = 1;
        exec(QStringLiteral("insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) values (3, 'LEROY', 'Marc')"));
        // The closing step. The first two tabs are expected to leave out requests at this step,
        // and the others to show them.
        exec(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, VUE_REF_SP) "
                            "values (953003, 953, 'Clôturé', 1) matching (NUM_REF_SP)"));
        // 1: assigned to the user by 2; 2: recorded by the user for 2; 3: between others;
        // 4: closed, once assigned to the user; 5: closed between others.
        addRequest(1, 1, 2, 953001, QStringLiteral("2026-11-05 09:00"));
        addRequest(2, 2, 1, 953001, QStringLiteral("2026-11-06 09:00"));
        addRequest(3, 3, 2, 953001, QStringLiteral("2026-11-07 09:00"));
        addRequest(4, 3, 2, 953003, QStringLiteral("2026-11-01 09:00"));
        addRequest(5, 3, 2, 953003, QStringLiteral("2026-11-02 09:00"));
        // Names user 1 as former assignee of request 4, which is now assigned to 3 and was
        // recorded by 2. This row is what connects the user with that request.
        exec(QStringLiteral("insert into GEN_APPEL_TEL_AVANCEMENT (NUM_TEL_AVC, NUM_CONS_AVC, NUM_OLD_CONS_DEST_AVC, "
                            "NUM_NEW_CONS_DEST_AVC) values (4, 2, 1, 3)"));
    }
    // Windows go first, while the database and the environment still exist. The user number
    // belongs to the process-wide session and would otherwise carry over to the next test.
    ~RequestListTest() override
    {
        TFormFactory::instance().CloseAllMDIForm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Session::current().userNumber = 0;
    }

    void exec(const QString& sql, const QVariantList& params = {})
    {
        testdb::execute(*database.connection, sql, params);
    }
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        return testdb::firstValue(*database.connection, sql, params);
    }
    // Mind the order: assignee first, then the adviser who recorded the request. Swapping them
    // moves a request from the first tab to the second. The object text "Motif n" comes back in
    // the report's caption.
    void addRequest(int number, int assignee, int creator, int step, const QString& start)
    {
        exec(QStringLiteral("insert into GEN_APPEL_TEL (NUM_APPEL_TEL, MOTIF_TEL, NUM_CONS_TEL, NUM_CONS_CRE_TEL, "
                            "NUM_ETAPE_TEL, DATE_DEB_TEL) values (?, ?, ?, ?, ?, ?)"),
             {number, QStringLiteral("Motif %1").arg(number), assignee, creator, step, start});
    }
    TFAM016A* open()
    {
        auto* list = qobject_cast<TFAM016A*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFAM016A"), QStringLiteral("FAM016A"),
                                                   QStringLiteral("AM016-A: Contacts"), 15, true, true, false));
        QCoreApplication::processEvents();
        return list;
    }
    // Numbers in the order of the grid, with the first row left current for handlers that act on
    // the current request. A closed data set gives the same empty list as one without rows.
    static QList<int> shown(TFAM016A* list)
    {
        QList<int> numbers;
        if (!list->QData->active())
            return numbers;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            numbers << list->QData->fieldByName(QStringLiteral("NUM_APPEL_TEL"))->asInteger();
        list->QData->first();
        return numbers;
    }
    // Asks each tab for its visibility because a hidden tab is still included in count().
    static int visibleTabs(TFAM016A* list)
    {
        int count = 0;
        for (int tab = 0; tab < list->TabFiltre->count(); ++tab)
            count += list->TabFiltre->isTabVisible(tab) ? 1 : 0;
        return count;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

// Goes through the tabs in one window, so each change must rebuild the condition instead of adding
// to the one before.
TEST_F(RequestListTest, EachTabListsWhoseRequestsItSaysNewestFirst)
{
    // Closed, assigned to and recorded by the user.
    addRequest(6, 1, 1, 953003, QStringLiteral("2026-10-01 09:00"));
    TFAM016A* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->TabFiltre->currentIndex(), 0);
    EXPECT_EQ(list->TabFiltre->tabText(0), QStringLiteral("Mes affectations en cours"));
    // The user's own assignment; what he recorded for another is never here.
    EXPECT_EQ(shown(list), QList<int>{1});
    // This condition also fits request 6, which is closed yet not shown: closed requests are
    // therefore left out by another part of the statement, not by WhereClause.
    EXPECT_EQ(list->WhereClause, QStringLiteral("NUM_CONS_TEL=1"));

    list->TabFiltre->setCurrentIndex(TFAM016A::TabEmissions);
    // Requests 2 and 6 were recorded by the user; 6 is closed and stays out.
    EXPECT_EQ(shown(list), QList<int>{2});
    EXPECT_EQ(list->WhereClause, QStringLiteral("NUM_CONS_CRE_TEL=1"));

    // Closed ones too, when the history names the user (the database wrote
    // the assignments of 1 and 6 to him), newest first.
    list->TabFiltre->setCurrentIndex(TFAM016A::TabConcernant);
    // Starting dates 5 November, 1 November and 1 October. Request 2 is missing although the user
    // recorded it, because this tab goes by the history and not by the creator.
    EXPECT_EQ(shown(list), (QList<int>{1, 4, 6}));
    // Compared character by character, so the two spaces before "where" belong to the expected
    // text.
    EXPECT_EQ(list->WhereClause,
              QStringLiteral("NUM_APPEL_TEL in (select NUM_TEL_AVC from GEN_APPEL_TEL_AVANCEMENT  where "
                             "(NUM_CONS_AVC = 1 or NUM_OLD_CONS_DEST_AVC = 1 or NUM_NEW_CONS_DEST_AVC = 1))"));
    // Coming back must give the first list again, with nothing left of the history condition.
    list->TabFiltre->setCurrentIndex(TFAM016A::TabAffectations);
    EXPECT_EQ(shown(list), QList<int>{1});
}

// The window is closed and opened again after the right is added, so what is checked is the tabs
// as set up at opening.
TEST_F(RequestListTest, TheTabOfAllRequestsNeedsItsRight)
{
    TFAM016A* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(visibleTabs(list), 3);
    list->closeWindow();
    QCoreApplication::processEvents();

    environment.services.rights.insert(QStringLiteral("FIC_APPEL_TOUS/1"));
    TFAM016A* all = open();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(visibleTabs(all), 4);
    all->TabFiltre->setCurrentIndex(TFAM016A::TabTous);
    // All five by starting date, from 7 November down to 1 November, closed ones included.
    EXPECT_EQ(shown(all), (QList<int>{3, 2, 1, 5, 4}));
    // No condition on the user is left, which is what makes this tab need a right of its own.
    EXPECT_TRUE(all->WhereClause.isEmpty());
}

// Follow-up 1 of activity 900001 is tied to request 3 alone. Choosing the activity must narrow the
// five requests to that one, together with the tab's own condition.
TEST_F(RequestListTest, AnActivityKeepsTheRequestsOfItsFollowUpsInTheTabShown)
{
    exec(QStringLiteral("update or insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, VUE_REF_SP) "
                        "values (900001, 900, 'Installation', 1) matching (NUM_REF_SP)"));
    exec(QStringLiteral("insert into GEN_INDIV (NUM_INDIV, SEQ_INDIV, COD_SIT_INDIV, EST_SOC_INDIV, NOM_INDIV, "
                        "ARCHIVE_INDIV, A_VALID_INDIV) values (10, 0, 'A029', 0, 'MARTIN', 0, 0)"));
    exec(QStringLiteral("insert into GEN_SUIVI_INDIV (NUM_SUIV, DATE_DEB_SUIV, NUM_CONS_SUIV, NUM_ACT_SUIV, "
                        "NUM_INDIV_SUIV, SEQ_INDIV_SUIV, NUM_ADM_SUIV) values (1, '2025-01-01', 1, 900001, 10, 0, "
                        "'A-1')"));
    exec(QStringLiteral("update GEN_APPEL_TEL set NUM_INDIV_TEL = 10, NUM_SUIV_TEL = 1 where NUM_APPEL_TEL = 3"));
    environment.services.rights.insert(QStringLiteral("FIC_APPEL_TOUS/1"));
    // The activity has its own right, made of its number, besides the follow-ups module; both are
    // given before the list is opened.
    environment.services.rights.insert(QStringLiteral("SUIV_900001/1"));
    environment.services.modules.insert(QStringLiteral("ID_SUIVIS"));
    TFAM016A* list = open();
    ASSERT_NE(list, nullptr);
    list->TabFiltre->setCurrentIndex(TFAM016A::TabTous);
    // Checks the starting point, so that the single row found below is due to the activity.
    ASSERT_EQ(shown(list).size(), 5);
    list->cbActivite->setCurrentText(QStringLiteral("Installation"));
    EXPECT_EQ(list->mActivite, 900001);
    EXPECT_EQ(shown(list), QList<int>{3});
    // Another tab keeps the activity.
    list->TabFiltre->setCurrentIndex(TFAM016A::TabAffectations);
    // Request 3 has the activity but is assigned to adviser 3; request 1 is the user's but has no
    // follow-up. Nothing meets both conditions.
    EXPECT_TRUE(shown(list).isEmpty());
}

// With the first right alone the list can be read but not added to or deleted from; without any
// right its panel is hidden.
TEST_F(RequestListTest, TheButtonsFollowTheRights)
{
    environment.services.rights = {QStringLiteral("FIC_APPEL/1")};
    TFAM016A* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->btAdd->isEnabled());
    EXPECT_FALSE(list->btDel->isEnabled());
    // isHidden() tells whether the panel itself was hidden, whatever the state of the windows
    // around it.
    EXPECT_FALSE(list->panForm->isHidden());
    list->closeWindow();
    QCoreApplication::processEvents();

    environment.services.rights.clear();
    TFAM016A* none = open();
    EXPECT_TRUE(none->panForm->isHidden());
}

TEST_F(RequestListTest, CreatingAndEditingOpenTheRecordWindow)
{
    TFAM016A* list = open();
    ASSERT_NE(list, nullptr);
    // Called directly on the handler; the window it creates is then looked up as the last of the
    // MDI children.
    list->btAddClick();
    QCoreApplication::processEvents();
    auto* fresh = qobject_cast<TFAM016B*>(TFormFactory::instance().MDIChildren().last());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->FEditMode, ruAppend);
    // The record window keeps the list it was opened from as its parent form.
    EXPECT_EQ(fresh->FFormParent, list);
    // Closed before the next one is opened, so that the last MDI child below is the edited request
    // and not this one.
    fresh->closeWindow();
    QCoreApplication::processEvents();

    list->btDetailClick();
    QCoreApplication::processEvents();
    auto* edited = qobject_cast<TFAM016B*>(TFormFactory::instance().MDIChildren().last());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->numAppel(), 1);
    EXPECT_TRUE(edited->windowTitle().contains(QStringLiteral("Contact N°1"))) << edited->windowTitle().toStdString();

    // Built from the current row: the number gives the id and the parameter, the object text
    // "Motif 1" the caption.
    const TFAM016A::AppelReport report = list->appelReport();
    EXPECT_EQ(report.id, QStringLiteral("Doc_tel1"));
    EXPECT_EQ(report.caption, QStringLiteral("Doc. contact Motif 1"));
    EXPECT_EQ(report.paramName, QStringLiteral("V_NUM_APPEL"));
    EXPECT_EQ(report.paramValue, QStringLiteral("1"));
}

TEST_F(RequestListTest, DeletingAsksThenRemovesTheRequestAndItsHistory)
{
    TFAM016A* list = open();
    ASSERT_NE(list, nullptr);
    // Refusal is tried first: the question must appear and the request stay, which also leaves
    // request 1 in place for the accepted deletion.
    environment.messages.answers = {ui::MessageAnswer::No};
    list->btDelClick();
    EXPECT_EQ(environment.messages.lastText(), TFAM016A::DeleteQuestion);
    EXPECT_EQ(shown(list), QList<int>{1});

    environment.messages.answers = {ui::MessageAnswer::Yes};
    list->btDelClick();
    EXPECT_TRUE(shown(list).isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_APPEL_TEL where NUM_APPEL_TEL = 1")).toInt(), 0);
    // The fixture adds no history row for request 1 by hand; the one to be removed was written by
    // the database when the request was inserted.
    EXPECT_EQ(value(QStringLiteral("select count(*) from GEN_APPEL_TEL_AVANCEMENT where NUM_TEL_AVC = 1")).toInt(), 0);
}

} // namespace
