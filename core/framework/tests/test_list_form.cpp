/*
 * Drives a list window against a small contact table and checks the rows and SQL that come out of
 * its searches, sorts, filters and menus. The database is built once for the suite and shared,
 * while the environment with its options, rights and recorded messages is new for every test. A
 * test usually opens the list through the factory, sets public fields or calls handlers directly,
 * then reads the rows back with numbers(). Expected row lists therefore depend on the four
 * contacts inserted at the start, and on their order.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "grid/BMDBGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The tests only read the contacts, and must go on doing so: a row changed by one test would still
// be changed for the next.
class ListFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // The last two arguments are the active flag and the activity number. Durand is the only
        // inactive contact, and Martin and Zola have activity 8; the filter tests rely on both.
        database->insertContact(1, QStringLiteral("O'Neil"), QStringLiteral("Lyon"), 1, 7);
        database->insertContact(2, QStringLiteral("Martin"), QStringLiteral("Paris"), 1, 8);
        database->insertContact(3, QStringLiteral("Durand"), QStringLiteral("Lyon"), 0, 7);
        database->insertContact(10, QStringLiteral("Zola"), QStringLiteral("Nancy"), 1, 8);
        database->exec(QStringLiteral("INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                                      "VALUES (7, 900, 'Conseil', 1)"));
        database->exec(QStringLiteral("INSERT INTO REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP, ORDER_REF_SP) "
                                      "VALUES (8, 900, 'Formation', 2)"));
        // The factory creates the window by this name, so the class must be registered before the
        // first open().
        TClassRegistry::instance().RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        environment->services.params.insert(QStringLiteral("OPT_RECH_FRAPPE"), QStringLiteral("OUI"));
        environment->services.params.insert(QStringLiteral("OPT_TIME_FRAPPE"), QStringLiteral("250"));
        // NO_SUCH is not a column of the list. It is there to show that a stored name without a
        // column does not spoil a search.
        environment->services.params.insert(QStringLiteral("SEARCH_FTEST"), QStringLiteral("NOM_CT;VILLE_CT;NO_SUCH"));
        // The right covers type 8 alone, so of the two types inserted above, "Formation" is
        // offered and "Conseil" is not.
        environment->services.rights.insert(QStringLiteral("SUIV_8/1"));
        environment->services.modules.insert(QStringLiteral("ID_SUIVIS"));
    }
    // The environment was given the database's connection, so it goes after each test, well before
    // the suite deletes the database.
    void TearDown() override { environment.reset(); }

    TFTestList* open()
    {
        auto* form = qobject_cast<TFTestList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestList"), QStringLiteral("FTEST"),
                                                   QStringLiteral("AM009-A:Individus"), 5, true, true, true));
        form->gridData->Columns().RebuildColumns();
        return form;
    }
    // Walks the rows in the order of the dataset, so a comparison with a list checks the sort as
    // well as the selection. The cursor ends up after the last row; a test that needs a current
    // row must move it back.
    static QList<int> numbers(TFMainLstData* form)
    {
        QList<int> found;
        db::Query* data = form->QData;
        for (data->first(); !data->eof(); data->next())
            found << data->fieldByName(QStringLiteral("NUM_CT"))->asInteger();
        return found;
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

formtest::FormTestDatabase* ListFormTest::database = nullptr;

} // namespace

TEST_F(ListFormTest, ShowingReadsTheOptionsAndTheStoredSearchFields)
{
    TFTestList* form = open();
    EXPECT_EQ(form->helpKeyword(), QStringLiteral("TFMainLstData"));
    EXPECT_TRUE(form->optFrappe);
    EXPECT_EQ(form->tmSearch->interval(), 250);
    EXPECT_EQ(form->LstSearchField, (QStringList{"NOM_CT", "VILLE_CT", "NO_SUCH"}));
    EXPECT_EQ(numbers(form), (QList<int>{1, 2, 3, 10}));
    // The title is the part of "AM009-A:Individus" after the colon, with two spaces in front.
    EXPECT_EQ(form->ToolBarForm->windowTitle(), QStringLiteral("  Individus"));
    // Only the follow-up types the user may see are offered.
    ASSERT_EQ(form->activites().size(), 1);
    EXPECT_EQ(form->activites().first().second, QStringLiteral("Formation"));
    EXPECT_EQ(form->cbActivite->currentText(), QStringLiteral("Toutes activités..."));
    EXPECT_EQ(form->mActivite, -1);
}

TEST_F(ListFormTest, SearchUsesStoredFieldsOperatorsAndTheFixedCondition)
{
    TFTestList* form = open();
    struct Case {
        QString typed;
        QString whereClause;
        QList<int> rows;
    };
    // The typed text is tried on both the name and the town, joined by "or", without regard to
    // case. With "<>Lyon", O'Neil of Lyon still matches because his name differs from it; Durand
    // matches too, but the condition on ACTIF_CT removes him.
    const Case cases[] = {
        {QStringLiteral("lyon"), QString(), {1, 3}},
        {QStringLiteral("O'Neil"), QString(), {1}},
        {QStringLiteral(">=N"), QString(), {1, 2, 10}}, // NOM or VILLE from "N" on, as text
        {QStringLiteral("<>Lyon"), QStringLiteral("ACTIF_CT = 1"), {1, 2, 10}},
        {QStringLiteral("lyon"), QStringLiteral("ACTIF_CT = 1"), {1}},
    };
    for (const Case& c : cases) {
        form->WhereClause = c.whereClause;
        form->edSearch->setText(c.typed);
        form->Search(QString(), true);
        EXPECT_EQ(numbers(form), c.rows) << c.typed.toStdString() << " / " << c.whereClause.toStdString();
        // The ordering of the statement survives every search.
        EXPECT_EQ(form->QData->sql().last(), QStringLiteral("order by NUM_CT"));
    }
}

// The aliases' select may order by a column it renames, named through its
// table's alias: the search keeps that ordering inside the derived table.
TEST_F(ListFormTest, AnAliasedSearchKeepsTheSelectsOwnOrdering)
{
    TFTestList* form = open();
    const QString aliased =
        QStringLiteral("select c.NUM_CT, c.NOM_CT as NOM, c.VILLE_CT as VILLE from TEST_CONTACT c order by c.NOM_CT");
    form->UseAliases = true;
    form->SQLAliases = aliased;
    form->QData->close();
    form->QData->setSql(aliased);
    form->QData->open();
    // The filter is put around the aliased select, so it sees the renamed columns NOM and VILLE
    // and not the names of the table.
    form->LstSearchField = {QStringLiteral("NOM"), QStringLiteral("VILLE")};
    const struct {
        QString typed;
        QList<int> rows;
    } cases[] = {
        {QStringLiteral("lyon"), {3, 1}}, // Durand before O'Neil
        {QString(), {3, 2, 1, 10}},
        {QStringLiteral(">N"), {2, 1, 10}}, // Martin by his town, O'Neil and Zola by their names
    };
    for (const auto& c : cases) {
        form->edSearch->setText(c.typed);
        form->Search(QString(), true);
        ASSERT_TRUE(form->QData->active()) << c.typed.toStdString();
        EXPECT_EQ(numbers(form), c.rows) << c.typed.toStdString();
    }
    // The active() checks show that the statements ran; this one shows that no message was raised
    // on the way.
    EXPECT_TRUE(environment->messages.shown.isEmpty());
}

TEST_F(ListFormTest, ActivityFilterAddsItsCondition)
{
    TFTestList* form = open();
    // The filter needs a column to compare. With this one and "Formation" selected, the condition
    // is on activity 8, which leaves contacts 2 and 10.
    form->mFieldAct = QStringLiteral("NUM_ACT_CT");
    form->cbActivite->setCurrentText(QStringLiteral("Formation"));
    EXPECT_EQ(form->mActivite, 8);
    form->edSearch->clear();
    form->Search(QString(), true);
    EXPECT_EQ(numbers(form), (QList<int>{2, 10}));
    form->cbActivite->setCurrentText(QStringLiteral("Toutes activités..."));
    // -1 stands for no activity filter, the same value the window has after opening.
    EXPECT_EQ(form->mActivite, -1);
}

TEST_F(ListFormTest, TypeAheadWaitsForThePauseAndEnterSearchesAtOnce)
{
    TFTestList* form = open();
    const int before = form->searchCount();
    form->edSearch->setFocus();
    QTest::keyClicks(form->edSearch, QStringLiteral("mar"));
    EXPECT_EQ(form->searchCount(), before); // every key restarted the delay
    EXPECT_TRUE(form->tmSearch->isActive());
    // Calling the handler directly spares the test the 250 ms pause. It must also stop the timer,
    // or the same text would be searched again.
    form->tmSearchTimer(); // the delay ran out
    EXPECT_FALSE(form->tmSearch->isActive());
    EXPECT_EQ(form->searchCount(), before + 1);
    EXPECT_EQ(numbers(form), (QList<int>{2}));

    // With the option off, typing no longer starts the timer, so the count stays put until Enter.
    // Changing the text with setText() does not search either: the count rises by one in all.
    form->optFrappe = false;
    QTest::keyClicks(form->edSearch, QStringLiteral("x"));
    EXPECT_FALSE(form->tmSearch->isActive());
    EXPECT_EQ(form->searchCount(), before + 1);
    form->edSearch->setText(QStringLiteral("zo"));
    QTest::keyClick(form->edSearch, Qt::Key_Return);
    EXPECT_EQ(form->searchCount(), before + 2);
    EXPECT_EQ(numbers(form), (QList<int>{10}));
}

TEST_F(ListFormTest, TitleClicksSortUpToTenColumns)
{
    TFTestList* form = open();
    // A first click sorts upwards, a second on the same column downwards. The sort takes the place
    // of the last statement line, where "order by NUM_CT" stood.
    form->gridDataTitleBtnClick(QStringLiteral("NOM_CT"));
    EXPECT_EQ(form->QData->sql().last(), QStringLiteral(" order by  \"NOM_CT\""));
    EXPECT_EQ(numbers(form), (QList<int>{3, 2, 1, 10}));
    form->gridDataTitleBtnClick(QStringLiteral("NOM_CT"));
    EXPECT_EQ(form->QData->sql().last(), QStringLiteral(" order by  \"NOM_CT\" desc"));
    EXPECT_EQ(numbers(form), (QList<int>{10, 1, 2, 3}));

    // The Ctrl state is set by hand, as no key is pressed here. With it on, the clicked column is
    // added behind the existing sort, which keeps its direction.
    form->FCtrlState = true;
    form->gridDataTitleBtnClick(QStringLiteral("VILLE_CT"));
    EXPECT_EQ(form->QData->sql().last(), QStringLiteral(" order by  \"NOM_CT\" desc,\"VILLE_CT\""));
    // Without Ctrl a click starts over on one column.
    form->FCtrlState = false;
    form->gridDataTitleBtnClick(QStringLiteral("VILLE_CT"));
    EXPECT_EQ(form->QData->sql().last(), QStringLiteral(" order by  \"VILLE_CT\""));
}

TEST_F(ListFormTest, TheEleventhSortColumnIsRefused)
{
    TFTestList* form = open();
    // Repeats one column under eleven names, since the contact table has too few columns to go
    // past the limit of ten.
    QStringList select;
    for (int i = 1; i <= 11; ++i)
        select << QStringLiteral("NOM_CT as C%1").arg(i);
    form->QData->close();
    form->QData->setSql(QStringList{QStringLiteral("select NUM_CT, ") + select.join(QStringLiteral(", ")),
                                    QStringLiteral("from TEST_CONTACT")});
    form->FCtrlState = true;
    for (int i = 1; i <= 10; ++i)
        form->gridDataTitleBtnClick(QStringLiteral("C%1").arg(i));
    // The query was closed to change its statement, so the clicks themselves must have opened it
    // again.
    EXPECT_TRUE(form->QData->active());
    EXPECT_EQ(form->TriField[9], QStringLiteral("C10"));
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    const QString statement = form->QData->sqlText();
    // Once ten columns are in use, a click on another column is refused even without Ctrl; it does
    // not start over as it does with fewer. Both refusals must leave the statement and the
    // eleventh slot untouched.
    for (bool ctrl : {true, false}) {
        form->FCtrlState = ctrl;
        form->gridDataTitleBtnClick(QStringLiteral("C11"));
        EXPECT_EQ(environment->messages.lastText(),
                  QStringLiteral("Vous ne pouvez pas trier sur plus de 10 champs simultanément !"));
        EXPECT_EQ(form->QData->sqlText(), statement);
        EXPECT_TRUE(form->TriField[10].isEmpty());
    }
    EXPECT_EQ(environment->messages.shown.size(), 2);
}

TEST_F(ListFormTest, SortMarkersFollowTheSlots)
{
    TFTestList* form = open();
    // Two clicks give a descending sort, hence smDown below on this column and no marker on the
    // others.
    form->gridDataTitleBtnClick(QStringLiteral("NOM_CT"));
    form->gridDataTitleBtnClick(QStringLiteral("NOM_CT"));
    TDBGGridColumns& columns = form->gridData->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TCellFont font;
        QColor background;
        TSortMarker marker = smNone;
        form->gridData->OnGetBtnParams(form->gridData, columns[i], font, background, marker, false);
        EXPECT_EQ(marker, columns[i]->FieldName() == QStringLiteral("NOM_CT") ? smDown : smNone);
    }
}

TEST_F(ListFormTest, RefreshKeepsTheCurrentRowAndAnEmptyStatementLeavesTheListClosed)
{
    TFTestList* form = open();
    // Row 3 is neither the first nor the last, so a refresh that simply went back to the start or
    // stopped at the end would be noticed.
    form->QData->locate(QStringLiteral("NUM_CT"), 3);
    form->RefreshData();
    EXPECT_EQ(form->QData->fieldByName(QStringLiteral("NUM_CT"))->asInteger(), 3);

    form->QData->close();
    // With no statement there is nothing to open: the refresh must return with the query closed.
    form->QData->setSql(QStringList());
    form->RefreshData();
    EXPECT_FALSE(form->QData->active());
}

TEST_F(ListFormTest, SqlPanelShowsAndRunsTheStatementLines)
{
    TFTestList* form = open();
    EXPECT_EQ(form->edSELECT->text(), QStringLiteral("select NUM_CT, NOM_CT, VILLE_CT, NUM_ACT_CT"));
    EXPECT_EQ(form->edFrom->text(), QStringLiteral("from TEST_CONTACT"));
    form->edWhere->setText(QStringLiteral("where NUM_CT > 2"));
    form->edOrder->setText(QStringLiteral("order by NUM_CT desc"));
    // The edited lines are run as typed: numbers above 2, in descending order, give 10 then 3. A
    // condition typed here does not count as a filter, so the cancel button stays disabled.
    form->btExecuteSQLClick();
    EXPECT_EQ(numbers(form), (QList<int>{10, 3}));
    EXPECT_FALSE(form->btNoFiltre->isEnabled());
}

TEST_F(ListFormTest, StoredSearchFieldsAreAskedForWithTheInputBox)
{
    TFTestList* form = open();
    // The answer has to be queued before the click, because the input box is asked for during it.
    // The new field must reach both the stored option and the open window.
    environment->messages.inputAnswers << std::optional<QString>(QStringLiteral("VILLE_CT"));
    form->paramSearchClick();
    ASSERT_EQ(environment->messages.prompts.size(), 1);
    EXPECT_EQ(environment->services.params.value(QStringLiteral("SEARCH_FTEST")), QStringLiteral("VILLE_CT"));
    EXPECT_EQ(form->LstSearchField, QStringList{QStringLiteral("VILLE_CT")});
}

TEST_F(ListFormTest, ToolsCountRowsAndTheGridMenuFollowsTheToolBar)
{
    TFTestList* form = open();
    EXPECT_TRUE(form->btDetail->isEnabled());
    form->CompterLesLignesClick();
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("La grille contient 4 lignes"));

    form->btDel->hide();
    form->btAdd->setEnabled(false);
    // The menu follows the buttons only when it is synchronised: a hidden button hides its entry,
    // a disabled one disables it.
    form->syncContextMenu();
    EXPECT_FALSE(form->menuAction(QStringLiteral("popDel"))->isVisible());
    EXPECT_FALSE(form->menuAction(QStringLiteral("popAdd"))->isEnabled());
    EXPECT_TRUE(form->menuAction(QStringLiteral("popDetail"))->isVisible());

    form->edSearch->setText(QStringLiteral("personne"));
    form->Search(QString(), true);
    EXPECT_FALSE(form->btDetail->isEnabled()); // no row to edit
}

TEST_F(ListFormTest, AdvancedConditionIsAddedAndDroppedByTheNextSearch)
{
    TFTestList* form = open();
    // The builder returns a condition that begins with "where". It is used only for the search
    // that the button starts, and cancelling the filter brings all four rows back.
    form->advancedSearch = [](db::Query&, bool) { return QStringLiteral("where NUM_CT >= 3"); };
    form->edSearch->clear();
    form->btAvanceeClick();
    EXPECT_EQ(numbers(form), (QList<int>{3, 10}));
    EXPECT_TRUE(form->btNoFiltre->isEnabled());
    form->btNoFiltreClick();
    EXPECT_EQ(numbers(form), (QList<int>{1, 2, 3, 10}));
    EXPECT_FALSE(form->btNoFiltre->isEnabled());
}

TEST_F(ListFormTest, ReportMenusAreEmptiedAndFilledEachTimeTheyDropDown)
{
    TFTestList* form = open();
    int loads = 0;
    form->loadReportTrees = [&loads](QMenu& records, QMenu& lists) {
        ++loads;
        records.addAction(QStringLiteral("Fiche"));
        lists.addAction(QStringLiteral("Liste"));
    };
    // Each popup fills both menus, whichever one dropped down. After three fills the record menu
    // still holds one entry, so it is emptied before every fill.
    form->reportMenuPopup(form->popEtats);
    form->reportMenuPopup(form->popEtats);
    form->reportMenuPopup(form->popLst);
    EXPECT_EQ(loads, 3);
    QMenu* records = form->menuAction(QStringLiteral("menPopEtats"))->menu();
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->actions().size(), 1);
}

TEST_F(ListFormTest, AButtonTheWindowDoesNotOfferStaysHiddenOnScreen)
{
    TFTestList* form = open();
    environment->main->resize(900, 600);
    // A widget is visible to Qt only when its parents are shown, so without this the checks on
    // btAdd would fail.
    environment->main->show();
    form->setToolVisible(form->btDel, false);
    // A new layout of the bar (a resize) once showed the button again.
    environment->main->resize(1000, 650);
    // The resize and the new layout are handled through events; they must have run before the
    // visibility is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->btDel->isVisible());
    EXPECT_FALSE(form->isToolVisible(form->btDel));
    EXPECT_TRUE(form->btAdd->isVisible());
    form->syncContextMenu();
    EXPECT_FALSE(form->menuAction(QStringLiteral("popDel"))->isVisible());
    EXPECT_TRUE(form->menuAction(QStringLiteral("popAdd"))->isVisible());
    form->setToolVisible(form->btDel, true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->btDel->isVisible());
    environment->main->hide();
}

TEST_F(ListFormTest, CancelTheFilterIsOfferedWhileTheSearchTextFilters)
{
    TFTestList* form = open();
    EXPECT_FALSE(form->btNoFiltre->isEnabled());
    form->edSearch->setText(QStringLiteral("lyon"));
    form->Search(QString(), true);
    EXPECT_EQ(numbers(form), (QList<int>{1, 3}));
    EXPECT_TRUE(form->btNoFiltre->isEnabled());
    // A click on a disabled button does nothing in Qt, so this also depends on the search having
    // enabled it.
    form->btNoFiltre->click();
    EXPECT_TRUE(form->edSearch->text().isEmpty());
    EXPECT_EQ(numbers(form), (QList<int>{1, 2, 3, 10}));
    EXPECT_FALSE(form->btNoFiltre->isEnabled());
}

TEST_F(ListFormTest, AdvancedSearchIsOfferedOnlyWithABuilder)
{
    TFTestList* without = open();
    EXPECT_FALSE(without->btAvancee->isEnabled());
    without->closeWindow();

    // Created from the registry and not with open(), so that the builder can be set before the
    // window is shown, when the button's state is decided.
    auto* form = qobject_cast<TFTestList*>(TClassRegistry::instance().Create(QStringLiteral("TFTestList"), nullptr));
    ASSERT_NE(form, nullptr);
    form->advancedSearch = [](db::Query&, bool) { return QStringLiteral("where NUM_CT >= 3"); };
    form->show();
    EXPECT_TRUE(form->btAvancee->isEnabled());
    form->close();
}
