// The data analyser on the test database: an axis's rows in the list and the
// cube, the guard in front of axis SQL, the cube definitions saved, replaced,
// deleted and loaded again, and the condition taken from a statement.
#include "modules/analysis/UAM022C.h"

#include "FormTestSupport.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/committed_statement.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/analysis/AnalysisModule.h"
#include "modules/analysis/AxisQuery.h"
#include "modules/analysis/UfrmCube.h"
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "platform/cube/cube_data.h"
#include "platform/cube/slice.h"
#include "platform/cube/widgets/chart_binding.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using ui::MessageAnswer;

// Each test gets its own database with axis 10 and opens its windows through open(), which records
// them for the destructor. The axis reads the advisers' table. The tests expect three rows from it
// although one is inserted here, so two come with the database.
class DataAnalyserTest : public ::testing::Test {
protected:
    DataAnalyserTest()
    {
        formtest::ensureApplication();
        AnalysisModule::installListAnalysis();
        TClassRegistry::instance().RegisterWidgetClass<TFAM022C>(QStringLiteral("TFAM022C"));
        database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (3, "
                                     "'BERNARD', 'Luc')"));
        database.exec(QStringLiteral("INSERT INTO STAT_CUBE_DOM (NUM_DOM, LIBELLE_DOM, ORDER_DOM) VALUES (1, "
                                     "'Agents', 1)"));
        // Two columns have an alias and PNOM_CONS has none, so the tests meet both ways of naming
        // a field.
        addAxis(10,
                QStringLiteral("select NUM_CONS \"Numéro\", NOM_CONS \"Nom\", PNOM_CONS from GEN_CONSEILLER "
                               "order by 1"));
        // Held by pointer so that it can be made after the application object exists and be
        // dropped at a chosen moment in the destructor.
        environment = std::make_unique<formtest::FormEnvironment>(database.connection.get());
    }
    // The windows are deleted first, then the environment, and the database goes last as a member.
    // In this order a window never outlives what it was opened with.
    ~DataAnalyserTest() override
    {
        for (TFAM022C* window : windows)
            delete window;
        environment.reset();
    }

    // Stores an axis with its SQL inside a quoted literal, so single quotes in the SQL are
    // doubled. The number is filled in before the SQL, which means that a percent sign followed by
    // a digit in the SQL is not taken for a placeholder.
    void addAxis(int number, const QString& sql)
    {
        database.exec(
            QStringLiteral("INSERT INTO STAT_CUBE_AXE (NUM_AXE, LIBELLE_AXE, ORDER_AXE, NUM_DOM_AXE, SQL_AXE) "
                           "VALUES (%1, 'Axe', 1, 1, '%2')")
                .arg(number)
                .arg(QString(sql).replace(u'\'', QStringLiteral("''"))));
    }
    // Adds a fresh suffix to the object name, so several windows of the same class can be open in
    // one test.
    TFAM022C* open()
    {
        auto* window = qobject_cast<TFAM022C*>(TFormFactory::instance().CreateLstData(
            QStringLiteral("TFAM022C"), QStringLiteral("FAM022CAXE") + TFormFactory::instance().NewFen(),
            QStringLiteral("Agents"), 158, true, true, true));
        windows << window;
        return window;
    }
    // Rows of the cube frame, after the "Cube" button.
    static int cubeRows(TFAM022C* window)
    {
        window->btCube->click();
        return window->cubeFrame()->CubeData->rowCount();
    }
    // Gives the cube a layout that differs from the default: names on the rows and the sum of the
    // numbers as the measure. It works only with an axis that has the fields "Nom" and "Numéro",
    // as axis 10 does.
    void arrange(TFAM022C* window)
    {
        cube::Slice& slice = *window->cubeFrame()->CubeSlice;
        slice.setFields(cube::Axis::Rows, {QStringLiteral("Nom")});
        slice.setMeasures({cube::Measure{QStringLiteral("Numéro"), cube::Aggregate::Sum}});
    }
    // Counts all saved definitions, so a test can tell an added row from a replaced one.
    int definitions() const { return database.scalar(QStringLiteral("select count(*) from STAT_CUBE_DEF")); }

    formtest::FormTestDatabase database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    QList<TFAM022C*> windows;
};

} // namespace

// The condition runs from just after the outer WHERE up to GROUP BY, ORDER BY or the end, with its
// spaces kept: "where A=1 order by B" gives " A=1 ". Keywords match in any case. Those within
// quotes or parentheses do not count, so a WHERE that occurs only in a subquery gives an empty
// condition.
TEST(DataAnalyserWhere, TheConditionIsWhatFollowsTheOuterWhere)
{
    const struct {
        const char* sql;
        const char* condition;
    } cases[] = {
        {"select * from T where A=1 order by B", " A=1 "},
        {"select * from T", ""},
        {"select A, count(*) from T where B = 2 group by A", " B = 2 "},
        {"Select * From T WhErE a = 1 Order By b", " a = 1 "},
        {"select * from T where A = 'order by x' and B = 'where' order by A", " A = 'order by x' and B = 'where' "},
        {"select * from T where A in (select B from U where C = 1 order by C) order by A",
         " A in (select B from U where C = 1 order by C) "},
        {"select (select max(B) from U where U.A = T.A) M from T", ""},
        {"select \"where\" from T where A=1", " A=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFAM022C::whereOf(QString::fromUtf8(c.sql)), QString::fromUtf8(c.condition)) << c.sql;
}

TEST_F(DataAnalyserTest, OpenedWithoutAnAxisItShowsAnEmptyListAndNoMessage)
{
    TFAM022C* window = open();
    EXPECT_TRUE(window->UseAliases);
    // -1 stands for no current definition, which is why the replace and delete actions are
    // disabled below. Adding is disabled as well until an axis is loaded.
    EXPECT_EQ(window->NumCubeDef(), -1);
    EXPECT_FALSE(window->QData->active());
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    EXPECT_FALSE(window->acRemplacer->isEnabled());
    EXPECT_FALSE(window->acSupprimer->isEnabled());
    EXPECT_FALSE(window->acAjouter->isEnabled());
    EXPECT_EQ(window->btOutils->toolTip(), QStringLiteral("Exporter..."));
    EXPECT_EQ(window->btOutils->menu(), window->popTool);
}

TEST_F(DataAnalyserTest, AnAxisFillsTheListTheCubeAndItsSearches)
{
    TFAM022C* window = open();
    window->BuildData(10);
    EXPECT_EQ(window->NumAxe(), 10);
    EXPECT_TRUE(window->acAjouter->isEnabled());
    EXPECT_EQ(window->QData->recordCount(), 3);
    TDBGGridColumns& columns = window->gridData->Columns();
    ASSERT_EQ(columns.Count(), 3);
    // A field takes the alias when the axis SQL gives one and the column's own name otherwise.
    EXPECT_EQ(columns[0]->FieldName(), QStringLiteral("Numéro"));
    EXPECT_EQ(columns[1]->FieldName(), QStringLiteral("Nom"));
    EXPECT_EQ(columns[2]->FieldName(), QStringLiteral("PNOM_CONS"));
    EXPECT_TRUE(window->menuAction(QStringLiteral("Analyserlesdonnes1"))->isChecked());
    EXPECT_TRUE(window->toolBarCube->isVisibleTo(window));
    EXPECT_EQ(window->SQLAliases, window->QData->sqlText().trimmed());
    // This clicks the Cube button. The later check after the search reads the row count without
    // another click, so the cube must have been refreshed by the search itself.
    EXPECT_EQ(cubeRows(window), 3);

    // The search runs over the axis by its aliases, and the cube follows.
    window->edSearch->setText(QStringLiteral("BERNARD"));
    window->Search(QString(), true);
    // One of the three advisers is named BERNARD, the one inserted by the fixture.
    EXPECT_EQ(window->QData->recordCount(), 1);
    EXPECT_EQ(window->cubeFrame()->CubeData->rowCount(), 1);
}

// Both windows hold their data at the same time. The first is checked after the second has loaded,
// so a query shared between them would show here.
TEST_F(DataAnalyserTest, TwoWindowsOnOneAxis)
{
    TFAM022C* first = open();
    TFAM022C* second = open();
    EXPECT_NE(first->objectName(), second->objectName());
    first->BuildData(10);
    second->BuildData(10);
    EXPECT_EQ(first->QData->recordCount(), 3);
    EXPECT_EQ(second->QData->recordCount(), 3);
}

TEST_F(DataAnalyserTest, AxisSqlThatCannotRunLeavesTheWindowOpenAndEmpty)
{
    // A proper SELECT that gets past the guard and is refused by the database, so its message must
    // not be the guard's.
    addAxis(11, QStringLiteral("select NO_SUCH_COLUMN from GEN_CONSEILLER"));
    addAxis(12, QStringLiteral("delete from GEN_CONSEILLER"));
    // This reads like a SELECT, but GEN_ID with a step of 1 advances the generator. The guard must
    // refuse it like the DELETE above.
    addAxis(13, QStringLiteral("select GEN_ID(INC_NUM_CUBE_DEF, 1) from RDB$DATABASE"));
    // The flag tells which of the two refusals is expected. Axis 99 does not exist, and that case
    // is reported with the guard's message too.
    const struct {
        int axis;
        bool notASelect;
    } cases[] = {{99, true}, {11, false}, {12, true}, {13, true}};
    for (const auto& c : cases) {
        TFAM022C* window = open();
        try {
            window->BuildData(c.axis);
            // Reached only when BuildData did not throw. Without this line, an axis that opened by
            // mistake would pass this part unnoticed.
            ADD_FAILURE() << "axis " << c.axis << " opened";
        } catch (const db::DatabaseError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()).contains(analysis::AxisQuery::kNotASelectMessage), c.notASelect)
                << c.axis << ": " << error.what();
        }
        EXPECT_FALSE(window->QData->active()) << c.axis;
        // Columns may remain in the grid after the failure, but none may still be tied to a field.
        TDBGGridColumns& columns = window->gridData->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            EXPECT_TRUE(columns[i]->FieldName().isEmpty()) << c.axis;
        EXPECT_TRUE(window->isVisible()) << c.axis;
    }
    // The count is still three, so the DELETE stored as axis 12 was never run.
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from GEN_CONSEILLER")), 3);
}

TEST_F(DataAnalyserTest, CubeDefinitionsAreAddedReplacedDeletedAndLoadedAgain)
{
    TFAM022C* window = open();
    window->BuildData(10);
    window->btCube->click();
    // The layout is set after the data is loaded and the cube is shown, and it is this arrangement
    // that AjouterClick saves.
    arrange(window);
    // A cancelled name box still names the definition.
    environment->messages.answers = {MessageAnswer::Yes};
    // An empty optional plays the part of a cancelled name box. The definition is then stored
    // under the default name "Nouveau schéma".
    environment->messages.inputAnswers = {std::nullopt};
    window->AjouterClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              QStringLiteral("Ajouter le schéma actuel en accès rapide dans RUO ?"));
    EXPECT_EQ(environment->messages.prompts.last(), QStringLiteral("Nom"));
    // The rest of the test works on this definition, so it stops here if none was saved.
    ASSERT_EQ(definitions(), 1);
    const int number = window->NumCubeDef();
    EXPECT_NE(number, -1);
    EXPECT_EQ(database.scalar(QStringLiteral("select count(*) from STAT_CUBE_DEF where LIB_CUBE_DEF = "
                                             "'Nouveau schéma' and NUM_CUBE_AXE_DEF = 10 and NUM_CUBE_DEF = %1")
                                  .arg(number)),
              1);
    EXPECT_TRUE(window->acRemplacer->isEnabled());

    // Another window loads the definition: the axis's rows and the saved layout.
    TFAM022C* other = open();
    // Only the definition's number is given. The window must find axis 10 from the stored row,
    // load its data and switch from the list to the cube.
    other->BuildSchema(number);
    EXPECT_EQ(other->NumAxe(), 10);
    EXPECT_TRUE(other->btCube->isChecked());
    EXPECT_TRUE(other->Cube->isVisible());
    EXPECT_FALSE(other->gridData->isVisible());
    EXPECT_EQ(other->cubeFrame()->CubeSlice->fields(cube::Axis::Rows), QStringList{QStringLiteral("Nom")});
    EXPECT_EQ(other->cubeFrame()->CubeData->rowCount(), 3);

    // Replaced with the rows on the columns now.
    cube::Slice& slice = *window->cubeFrame()->CubeSlice;
    // Takes the field off the rows before putting it on the columns, so that it stands on one axis
    // only.
    slice.setFields(cube::Axis::Rows, {});
    slice.setFields(cube::Axis::Columns, {QStringLiteral("Nom")});
    environment->messages.answers = {MessageAnswer::Yes};
    window->RemplacerClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              QStringLiteral("Enregister et remplacer le schéma \"Nouveau schéma\" ?"));
    // The other window still shows the layout it loaded earlier. It has to read the definition
    // again from the database to learn of the replacement.
    other->RechargerClick();
    EXPECT_EQ(other->cubeFrame()->CubeSlice->fields(cube::Axis::Columns), QStringList{QStringLiteral("Nom")});
    EXPECT_TRUE(other->cubeFrame()->CubeSlice->fields(cube::Axis::Rows).isEmpty());

    environment->messages.answers = {MessageAnswer::Yes};
    window->SupprimerClick();
    EXPECT_EQ(environment->messages.shown.last().text,
              QStringLiteral("Supprimer le schéma \"Nouveau schéma\" du menu Tamro ?"));
    EXPECT_EQ(definitions(), 0);
    // The deleted number stays current: the later actions find nothing and ask nothing.
    EXPECT_EQ(window->NumCubeDef(), number);
    EXPECT_TRUE(window->acRemplacer->isEnabled());
    // Remembers how many messages were shown so far. If any of the three actions below asked or
    // warned, the count would rise.
    const qsizetype shown = environment->messages.shown.size();
    window->RemplacerClick();
    window->SupprimerClick();
    window->RechargerClick();
    EXPECT_EQ(environment->messages.shown.size(), shown);
    EXPECT_EQ(definitions(), 0);
}

TEST_F(DataAnalyserTest, ANoAnswerChangesNothing)
{
    TFAM022C* window = open();
    window->BuildData(10);
    // The refusal comes at the first question, so the name box must not appear after it, as the
    // empty list of prompts checks.
    environment->messages.answers = {MessageAnswer::No};
    window->AjouterClick();
    EXPECT_EQ(definitions(), 0);
    EXPECT_EQ(window->NumCubeDef(), -1);
    EXPECT_TRUE(environment->messages.prompts.isEmpty());
}

TEST_F(DataAnalyserTest, ALayoutThatCannotBeLoadedWarnsAndKeepsTheDefaultLayout)
{
    const struct {
        const char* schema;
    } cases[] = {{"not a layout"}, {""}};
    // The number rises with each case, so every broken definition gets a row of its own.
    int number = 50;
    for (const auto& c : cases) {
        database.exec(QStringLiteral("INSERT INTO STAT_CUBE_DEF (NUM_CUBE_DEF, NUM_CUBE_AXE_DEF, LIB_CUBE_DEF, "
                                     "SCHEMA_CUBE_DEF) VALUES (%1, 10, 'Abîmé', '%2')")
                          .arg(number)
                          .arg(QString::fromUtf8(c.schema)));
        TFAM022C* window = open();
        window->BuildData(10);
        window->btCube->click();
        // Gives the window a layout of its own first. Finding the rows and measures empty
        // afterwards then proves a return to the default, and not just a cube that was never
        // arranged.
        arrange(window);
        // Drops the messages of the previous case, so that exactly one message can be expected
        // from this load.
        environment->messages.shown.clear();
        window->BuildSchema(number);
        ASSERT_EQ(environment->messages.shown.size(), 1) << c.schema;
        EXPECT_EQ(environment->messages.shown.last().text, TFAM022C::SchemaLoadError);
        EXPECT_EQ(environment->messages.shown.last().kind, ui::MessageKind::Warning);
        EXPECT_TRUE(window->cubeFrame()->CubeSlice->fields(cube::Axis::Rows).isEmpty()) << c.schema;
        EXPECT_TRUE(window->cubeFrame()->CubeSlice->measures().empty()) << c.schema;
        // The list's chart shows its marks in the default layout.
        EXPECT_TRUE(qobject_cast<TfrmCubeGraph*>(window->CubeGraph)->ChartCube->settings().marks) << c.schema;
        // Only the layout is lost. The axis's three rows are still loaded in the cube.
        EXPECT_EQ(window->cubeFrame()->CubeData->rowCount(), 3);
        ++number;
    }
}

TEST_F(DataAnalyserTest, ALayoutNamingAFieldTheAxisLacksLeavesNoHalfAppliedSlice)
{
    TFAM022C* window = open();
    window->BuildData(10);
    window->btCube->click();
    arrange(window);
    environment->messages.answers = {MessageAnswer::Yes};
    // Supplies a name this time, in contrast to the cancelled box tested above.
    environment->messages.inputAnswers = {QStringLiteral("Par nom")};
    window->AjouterClick();
    // The axis loses the column the layout's rows use.
    database.exec(QStringLiteral("UPDATE STAT_CUBE_AXE SET SQL_AXE = 'select NUM_CONS \"Numéro\" from "
                                 "GEN_CONSEILLER' WHERE NUM_AXE = 10"));
    // Reloading reads the axis SQL again as well as the layout, and the field "Nom" is no longer
    // there.
    window->RechargerClick();
    EXPECT_EQ(environment->messages.lastText(), TFAM022C::SchemaLoadError);
    EXPECT_TRUE(window->cubeFrame()->CubeSlice->fields(cube::Axis::Rows).isEmpty());
    // The measure's field "Numéro" still exists and could have been applied on its own. It must be
    // absent too, because a layout is taken whole or not at all.
    EXPECT_TRUE(window->cubeFrame()->CubeSlice->measures().empty());
}

TEST_F(DataAnalyserTest, ALayoutCarriedThroughADomainFileLoadsBackToTheSameState)
{
    // Adds accented letters to the data, so that the filter value below carries them through the
    // file and the database.
    database.exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (4, 'CÔTÉ', "
                                 "'Zoé')"));
    TFAM022C* window = open();
    window->BuildData(10);
    window->btCube->click();
    arrange(window);
    cube::Slice& slice = *window->cubeFrame()->CubeSlice;
    slice.setFields(cube::Axis::Columns, {QStringLiteral("PNOM_CONS")});
    // The filter puts a data value into the layout, besides the field names, so the text saved
    // here covers rows, columns, measure and filter.
    slice.setFilter(QStringLiteral("Nom"), {QStringLiteral("CÔTÉ")});
    const QString layout = window->cubeFrame()->layoutText();

    analysis::AnalysisDomainDocument domain;
    domain.label = QStringLiteral("Agents");
    // This SQL plays no part in the loading below. Only the label and the layout are taken back
    // from the document, and they are stored under axis 10.
    domain.axes.append({QStringLiteral("Axe"),
                        QStringLiteral("select 1 from RDB$DATABASE"),
                        {{QStringLiteral("Répartition"), layout}}});
    // Writes the document and reads the result straight back, so a loss in either direction shows
    // as a difference in the layout text.
    const analysis::AnalysisDomainDocument back =
        analysis::AnalysisDomainFile::read(analysis::AnalysisDomainFile::write(domain, QStringLiteral("Site")));
    ASSERT_EQ(back.axes.size(), 1);
    ASSERT_EQ(back.axes.at(0).cubes.size(), 1);
    EXPECT_EQ(back.axes.at(0).cubes.at(0).schema, layout);
    // Passes the label and the layout as parameters, so quotes or accents in them need no escaping
    // in the statement.
    testdb::execute(*database.connection,
                    QStringLiteral("insert into STAT_CUBE_DEF (NUM_CUBE_DEF, NUM_CUBE_AXE_DEF, LIB_CUBE_DEF, "
                                   "SCHEMA_CUBE_DEF) values (70, 10, ?, ?)"),
                    {back.axes.at(0).cubes.at(0).label, back.axes.at(0).cubes.at(0).schema});

    TFAM022C* other = open();
    other->BuildSchema(70);
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    // Compares the layout text of the second window with that of the first. Equal text means that
    // loading and saving again changes nothing.
    EXPECT_EQ(other->cubeFrame()->layoutText(), layout);
    EXPECT_EQ(other->cubeFrame()->CubeSlice->filters(), slice.filters());
}

TEST_F(DataAnalyserTest, ADefinitionAnotherUserSavesIsFoundAtTheNextReload)
{
    TFAM022C* window = open();
    window->BuildData(10);
    window->btCube->click();
    arrange(window);
    environment->messages.answers = {MessageAnswer::Yes};
    environment->messages.inputAnswers = {QStringLiteral("Mien")};
    window->AjouterClick();
    const int number = window->NumCubeDef();
    // Another user, on his own attachment, replaces the layout and commits.
    const auto otherUser = database.connect();
    // Committed from a second connection, behind the window's back. The window still holds the
    // layout it saved itself.
    testdb::execute(*otherUser, QStringLiteral("update STAT_CUBE_DEF set SCHEMA_CUBE_DEF = ? where NUM_CUBE_DEF = ?"),
                    {QString(), number});
    // The reload must read in a transaction that sees the other user's commit. The warning is the
    // sign that it did: the layout saved by this window would have loaded without one.
    window->RechargerClick();
    EXPECT_EQ(environment->messages.lastText(), TFAM022C::SchemaLoadError);
}
