// The job sheets and expense notes of the demonstration, as its users see
// them: Claire Martin's group sheet draws bars, Yann Le Breton lists his two
// notes, the one paid and the one in progress.

#include "modules/planning/UAM031A.h"
#include "modules/planning/UAM031B.h"
#include "modules/planning/UAM040A.h"
#include "modules/planning/UAM040B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/bar_chart.h"

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Gives a field's values in text order, whatever the order of the query, which must be open. The
// cursor ends on the first record, so a detail button clicked afterwards starts from there.
QString rows(db::Query* query, const char* field)
{
    QStringList values;
    for (query->first(); !query->eof(); query->next())
        values << query->fieldByName(QLatin1String(field))->asString();
    query->first();
    values.sort();
    return values.join(u' ');
}

// Each test works on its own fresh copy of the demonstration data, so expected numbers such as
// sheet 3 or note 2 come from that data and no test inserts rows.
class JobSheetDemoTest : public ::testing::Test {
protected:
    JobSheetDemoTest()
    {
        formtest::ensureApplication();
        // The lists are requested from the factory by class name, so registration has to come
        // before any test body.
        TClassRegistry::instance().RegisterWidgetClass<TFAM040A>(QStringLiteral("TFAM040A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM040B>(QStringLiteral("TFAM040B"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM031A>(QStringLiteral("TFAM031A"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM031B>(QStringLiteral("TFAM031B"));
    }
    // The session is shared by the whole process; the next test must not inherit this user.
    ~JobSheetDemoTest() override { Session::current().userNumber = 0; }

    // Called by each test and not by the constructor, because the users differ. It must come
    // before the list is created, so that the form opens for the right user.
    void login(int user)
    {
        Session::current().userNumber = user;
        CurrentUser::attach(*database, user);
    }

    // Declared before the environment, which keeps only a plain pointer to it, so the database is
    // destroyed last.
    std::unique_ptr<db::Database> database =
        testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With));
    formtest::FormEnvironment environment{database.get()};
};

} // namespace

TEST_F(JobSheetDemoTest, TheResponsibleSeesHisTeamsSheetsAndTheGroupsChartHasBars)
{
    login(2);
    environment.services.allowAll = true;
    auto* list = qobject_cast<TFAM040A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM040A"), QStringLiteral("FAM040A"),
                                               QStringLiteral("AM040-A:Prévisionnel"), 182, true, true, false));
    ASSERT_NE(list, nullptr);
    environment.main->resize(1024, 700);
    environment.main->show();
    QApplication::processEvents();
    EXPECT_EQ(rows(list->QData, "NUM_PREVI"), QStringLiteral("3"));
    // The first tab holds the group sheet 3, the second the individual sheets 1 and 2.
    list->tabPrevi->setCurrentIndex(1);
    EXPECT_EQ(rows(list->QData, "NUM_PREVI"), QStringLiteral("1 2"));
    // Back on the first tab sheet 3 is the one record, so the detail button can open only the
    // group.
    list->tabPrevi->setCurrentIndex(0);
    list->btDetailClick();
    // The click hands back no window here, so the sheet is looked up among the children of the
    // main window.
    auto* sheet = environment.main->findChild<TFAM040B*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isGroup());
    sheet->pgPrevi->setCurrentWidget(sheet->tsAnalyse);
    QApplication::processEvents();
    EXPECT_GT(sheet->chart->categories().size(), 3);
    // Categories alone could stand beside bars of length zero, so the planned hours are summed and
    // must come to more than 0.
    double planned = 0;
    for (double hours : sheet->chart->values(0))
        planned += hours;
    EXPECT_GT(planned, 0);
}

TEST_F(JobSheetDemoTest, TheAdviserListsHisPaidAndHisInProgressNotes)
{
    login(3);
    auto* list = qobject_cast<TFAM031A*>(
        TFormFactory::instance().CreateLstData(QStringLiteral("TFAM031A"), QStringLiteral("FAM031A"),
                                               QStringLiteral("AM031-A: Notes de frais"), 131, true, true, false));
    ASSERT_NE(list, nullptr);
    environment.main->resize(1024, 700);
    environment.main->show();
    QApplication::processEvents();
    EXPECT_EQ(rows(list->QData, "NUM_NFR"), QStringLiteral("1 2"));
    // For this adviser the second tab is hidden, so the list is narrowed with the button instead.
    EXPECT_FALSE(list->tabNotes->isTabVisible(1));
    // Leaves the note in progress, number 2, as the single record, and so decides which note the
    // detail button opens.
    list->btVoirEnCours->click();
    EXPECT_EQ(rows(list->QData, "NUM_NFR"), QStringLiteral("2"));
    list->btDetailClick();
    auto* note = environment.main->findChild<TFAM031B*>();
    ASSERT_NE(note, nullptr);
    note->pgNote->setCurrentWidget(note->tsDetail);
    // The lines must belong to the note that was opened, not to the paid note 1.
    EXPECT_EQ(rows(note->QLiens, "NUM_NOTE_FRAIS"), QStringLiteral("2"));
    EXPECT_FALSE(note->QFrais->isEmpty());
    EXPECT_EQ(note->lbResponsable->text(), QStringLiteral("MARTIN Claire"));
}
