// The planning lists and the availability view on a real database: one list
// window for both entries, its columns and flags, "Editer" through the main
// window; the availability view opens empty and reads no private element of
// a colleague.

#include "modules/planning/UAM030E.h"
#include "modules/planning/UAM030L.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UCurrentUser.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UStandInMainWindow.h"
#include "framework_test_support.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnCheckbox.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/planner_timeline.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

// The same definition as in the editing tests; being inline, it may appear in both files of one
// test program.
inline void PrintTo(const QString& text, std::ostream* stream)
{
    *stream << '"' << text.toStdString() << '"';
}

namespace {

// Logs in as adviser 2 and stores four elements, so that each list can be checked by number: 21
// and 22 are the user's own, 31 and 32 a colleague's.
class PlanningListsTest : public ::testing::Test {
protected:
    // Numbers ending in 1 are public, locked and on 4 January 2027; those ending in 2 are private,
    // unlocked and on 5 January. For example adviser 3 and kind 2 give element 32, private, from
    // 09:00 to 10:30.
    PlanningListsTest()
    {
        formtest::ensureApplication();
        // The factory creates windows from their class name, so both classes must be registered
        // before the first CreateLstData.
        TClassRegistry::instance().RegisterWidgetClass<TFAM030E>(QStringLiteral("TFAM030E"));
        TClassRegistry::instance().RegisterWidgetClass<TFAM030L>(QStringLiteral("TFAM030L"));
        Session::current().userNumber = 2;
        CurrentUser::attach(*database.connection, 2);
        // The advisers may already be in the database; matching on NUM_CONS then updates the row
        // instead of failing on a duplicate.
        for (int adviser : {2, 3})
            frameworktest::execute(database.path,
                                   QStringLiteral("update or insert into GEN_CONSEILLER (NUM_CONS, NOM_CONS, "
                                                  "PNOM_CONS, VISU_PLAN_CONS) values (?, ?, 'Prénom', 1) "
                                                  "matching (NUM_CONS)"),
                                   {adviser, QStringLiteral("NOM%1").arg(adviser)});
        // adviser * 10 + 1 public, + 2 private.
        for (int adviser : {2, 3})
            for (int kind : {1, 2})
                frameworktest::execute(
                    database.path,
                    QStringLiteral("insert into GEN_PLANNING (NUM_PLAN, NUM_CONS_PLAN, DATE_TIME_DEB_PLAN, "
                                   "DATE_TIME_FIN_PLAN, NUM_ACTION_PLAN, LIBELLE_PLAN, PRIVEE_PLAN, VERROU_PLAN) "
                                   "values (?, ?, ?, ?, 920001, 'Visite', ?, ?)"),
                    {adviser * 10 + kind, adviser, QStringLiteral("2027-01-0%1 09:00").arg(kind + 3),
                     QStringLiteral("2027-01-0%1 10:30").arg(kind + 3), kind == 2 ? 1 : 0, kind == 1 ? 1 : 0});
    }
    ~PlanningListsTest() override { Session::current().userNumber = 0; }

    // Goes through the factory as a menu entry would, so a second call may return the window
    // already open. The result is null if the factory yields another class, and the caller does
    // not delete it. The caption is read as UTF-8.
    TFAM030E* openList(const char* name, const char* caption)
    {
        auto* list = qobject_cast<TFAM030E*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM030E"), QString::fromLatin1(name), QString::fromUtf8(caption), TFAM030E::kListImage,
            true, true, false));
        // The main window is shown and its events processed, so the list is laid out before a test
        // looks at its buttons.
        environment.main->resize(1024, 700);
        environment.main->show();
        QApplication::processEvents();
        return list;
    }

    // Gives the numbers in the order of the list's own statement, so comparing them checks the
    // sorting as well as the selection.
    static QString rows(TFAM030E* list)
    {
        QStringList numbers;
        for (list->QData->first(); !list->QData->eof(); list->QData->next())
            numbers << list->QData->fieldByName(QStringLiteral("NUM_PLAN"))->asString();
        // Leaves the list on its first row instead of past the end, where no element would be
        // current.
        list->QData->first();
        return numbers.join(u' ');
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
};

} // namespace

TEST_F(PlanningListsTest, OneWindowServesBothEntries)
{
    // "Liste de mon planning": the user's own elements that are not private.
    TFAM030E* mine = openList("FAM030E1", "AM030-E:Liste de mon planning");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->QData->sql(), TFAM030E::OwnPlanning);
    // 22 is left out as private, 31 and 32 as another adviser's.
    EXPECT_EQ(rows(mine), QStringLiteral("21"));

    // "Liste du planning" brings the same window forward with the whole
    // planning (what the main window's entry does after the factory).
    TFAM030E* whole = openList("FAM030E2", "AM030-E:Liste du planning");
    EXPECT_EQ(whole, mine);
    whole->showWholePlanning();
    EXPECT_EQ(whole->QData->sql(), TFAM030E::WholePlanning);
    // The whole planning adds the user's own private 22 and the colleague's public 31, but not 32.
    // The later day, with 22, comes first.
    EXPECT_EQ(rows(whole), QStringLiteral("22 21 31"));

    // "Liste de mon planning" again: the same window, its statement unchanged.
    TFAM030E* again = openList("FAM030E1", "AM030-E:Liste de mon planning");
    EXPECT_EQ(again, mine);
    // Opening the first entry again does not go back to the user's own planning; the statement
    // changes through showWholePlanning() and not through the factory.
    EXPECT_EQ(again->QData->sql(), TFAM030E::WholePlanning);
}

TEST_F(PlanningListsTest, ShowsTheColumnsAndEditsOnThePlanning)
{
    TFAM030E* list = openList("FAM030E1", "AM030-E:Liste de mon planning");
    ASSERT_NE(list, nullptr);
    TDBGGridColumns& columns = list->gridData->Columns();
    // Asserted, because the checks below read indexes 0 and 40, the first and last of 41 columns.
    ASSERT_EQ(columns.Count(), 41);
    EXPECT_EQ(columns[0]->Title()->Caption(), QStringLiteral("N°RUO"));
    EXPECT_EQ(columns[40]->Title()->Caption(), QStringLiteral("Création : Date"));
    // Collects the fields drawn as checkboxes, in column order, so a flag shown as a plain number
    // would be missing here.
    QStringList flags;
    for (int index = 0; index < columns.Count(); ++index)
        if (columns[index]->Checkbox()->Active())
            flags << columns[index]->FieldName();
    EXPECT_EQ(flags.join(u' '), QStringLiteral("RDV_EXT_PLAN PRIVEE_PLAN VEH_PLAN VERROU_PLAN"));
    EXPECT_EQ(list->mFieldAct, QStringLiteral("NUM_SUIV_ACTION_PLAN"));
    EXPECT_EQ(list->QData->fieldByName(QStringLiteral("DATE_PLAN"))->asString().isEmpty(), false);
    EXPECT_FALSE(list->isToolVisible(list->btAdd));
    EXPECT_FALSE(list->isToolVisible(list->btDel));
    list->btDetail->click();
    // 21 is the list's single row and therefore the current one. The button hands its number to
    // the main window, which records it here.
    EXPECT_EQ(environment.main->shownOnPlanning, QList<int>{21});
}

// The dataset is loaded although the view shows nothing yet: elements are read at opening, while
// no adviser is displayed and the tool bar stays disabled.
TEST_F(PlanningListsTest, TheAvailabilityViewOpensEmptyWithoutColleaguesPrivateElements)
{
    auto* view = qobject_cast<TFAM030L*>(TFormFactory::instance().CreateLstData(
        QStringLiteral("TFAM030L"), QStringLiteral("FAM030L"), QStringLiteral("AM030-L:Planifier une réunion"),
        TFAM030L::kImage, true, true, false));
    ASSERT_NE(view, nullptr);
    // Lets pending events run before the dataset is expected to be active.
    QApplication::processEvents();
    ASSERT_TRUE(view->QPlanner->active());
    QStringList numbers;
    for (view->QPlanner->first(); !view->QPlanner->eof(); view->QPlanner->next())
        numbers << view->QPlanner->fieldByName(QStringLiteral("NUM_PLAN"))->asString();
    // The colleague's private 32 must not even be read, while the user's own private 22 is. The 4
    // January elements come before the one of the 5th.
    EXPECT_EQ(numbers.join(u' '), QStringLiteral("21 31 22"));
    EXPECT_TRUE(view->PlanSem->resources().isEmpty());
    EXPECT_FALSE(view->ToolBarDispo->isEnabled());
    EXPECT_EQ(view->cbCons->itemText(0), QStringLiteral("Tout le monde"));
    EXPECT_EQ(view->edNbJours->minimum(), 1);
    EXPECT_EQ(view->edNbJours->maximum(), 100);
    // An empty list means that both buttons carry the expected picture numbers.
    EXPECT_EQ(formtest::pictureFaults(*view, {{"btActualiser", 35}, {"btFermerDispo", 121}}), QStringList());
}
