/*
 * Drives the search builder, which turns rows of conditions into a where clause and can read them
 * back from it. A posted row in memData updates the text of memoSQL, BtCreerClick hands that text
 * over as WhereClause, and the list applies it through Search. The clause can carry a
 * FILTER_DEFINITION comment block, from which a later builder on the same list restores its rows.
 * The tests give the builder its QData before show, since labels and restored rows are expected
 * right after it. The contacts are shared by the suite and are not changed.
 */
#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainLstSearch.h"
#include "core/framework/UMainLstSearchBlock.h"
#include "core/framework/UMainLstSearchError.h"
#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/memtable.h"
#include "platform/ui/code_editor.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ListSearchBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // The apostrophe tests quoting. The fourth argument is ACTIF_CT: Durand is the only
        // contact with 0, which the parameter test relies on.
        database->insertContact(1, QStringLiteral("O'Neil"), QStringLiteral("Lyon"), 1, 7);
        database->insertContact(2, QStringLiteral("Martin"), QStringLiteral("Paris"), 1, 8);
        database->insertContact(3, QStringLiteral("Durand"), QStringLiteral("Lyon"), 0, 7);
        database->insertContact(10, QStringLiteral("Zola"), QStringLiteral("Nancy"), 1, 8);
        TClassRegistry::instance().RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override { environment = std::make_unique<formtest::FormEnvironment>(database->connection.get()); }
    void TearDown() override
    {
        // offerInLists leaves this default set for the whole run; without the reset, lists in
        // later tests would offer the builder from the start.
        TFMainLstData::defaultAdvancedSearch() = nullptr;
        environment.reset();
    }

    TFTestList* openList()
    {
        auto* form = qobject_cast<TFTestList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestList"), QStringLiteral("FTEST"),
                                                   QStringLiteral("AM009-A:Individus"), 5, true, true, true));
        form->gridData->Columns().RebuildColumns();
        return form;
    }
    // Reads the keys in the order of the list's query, and leaves the dataset at its end.
    static QList<int> numbers(TFMainLstData* form)
    {
        QList<int> found;
        db::Query* data = form->QData;
        for (data->first(); !data->eof(); data->next())
            found << data->fieldByName(QStringLiteral("NUM_CT"))->asInteger();
        return found;
    }
    // Adds a row as the grid would, field by field and then post. When a value is refused the
    // exception passes to the caller and the row stays in edit, so the caller has to cancel it
    // before adding another.
    static void addCondition(TFMainLstSearch& builder, const QString& donnee, const QString& op, const QString& value)
    {
        builder.memData->append();
        builder.memData->fieldByName(QStringLiteral("DONNEE"))->setAsString(donnee);
        builder.memData->fieldByName(QStringLiteral("OPERATEUR"))->setAsString(op);
        builder.memData->fieldByName(QStringLiteral("VALEUR"))->setAsString(value);
        builder.memData->post();
    }
    // Reads the posted rows back in order and moves the cursor to the end. A condition without a
    // value gives an empty third string.
    static QList<QStringList> conditions(TFMainLstSearch& builder)
    {
        QList<QStringList> rows;
        db::MemTable* data = builder.memData;
        for (data->first(); !data->eof(); data->next())
            rows << QStringList{data->fieldByName(QStringLiteral("DONNEE"))->asString(),
                                data->fieldByName(QStringLiteral("OPERATEUR"))->asString(),
                                data->fieldByName(QStringLiteral("VALEUR"))->asString()};
        return rows;
    }
    // Finds the column by field name, so the order of the grid's columns does not matter. An
    // unknown field gives an empty list, just like a column without choices.
    static QStringList pickList(TFMainLstSearch& builder, const QString& fieldName)
    {
        TDBGGridColumns& columns = builder.dataGrid->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i]->FieldName() == fieldName)
                return columns[i]->PickList();
        return {};
    }
    // Puts the file beside the test program, whatever the current directory is.
    static QString artefact(const QString& name) { return QDir(QCoreApplication::applicationDirPath()).filePath(name); }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
};

formtest::FormTestDatabase* ListSearchBuilderTest::database = nullptr;

} // namespace

TEST_F(ListSearchBuilderTest, ReopeningOnTheFilteredListShowsTheSameConditionsAndRows)
{
    TFTestList* list = openList();
    // Kept outside the block because the first builder is destroyed before the list is searched,
    // and a second one has to start from the list alone.
    QString condition;
    {
        TFMainLstSearch builder(list);
        builder.QData = list->QData;
        builder.show();
        EXPECT_EQ(builder.dataLabels(), (QStringList{"NUM_CT", "NOM_CT", "VILLE_CT", "NUM_ACT_CT"}));
        addCondition(builder, QStringLiteral("VILLE_CT"), QStringLiteral("Contient"), QStringLiteral("yon"));
        addCondition(builder, QStringLiteral("NUM_CT"), QStringLiteral(">="), QStringLiteral("2"));
        EXPECT_EQ(builder.nbConditions, 2);
        builder.resize(640, 480);
        EXPECT_TRUE(builder.grab().save(artefact(QStringLiteral("list_search_builder_two_conditions.png"))));
        // Calling the handler directly fills WhereClause without needing a modal loop.
        builder.BtCreerClick();
        condition = builder.WhereClause;
    }
    // The text column is compared in upper case with a quoted value, the numeric one with a bare
    // 2, and "and" joins the second condition to the first. The comment block then repeats each
    // condition as column;operator;value, which is what a later builder reads.
    EXPECT_EQ(
        condition.split(u'\n'),
        (QStringList{R"(where UPPER("VILLE_CT") CONTAINING UPPER('yon'))", R"(and ("NUM_CT")>=(2))",
                     "/* FILTER_DEFINITION", "VILLE_CT;Contient;yon", "NUM_CT;>=;2", "END_FILTER_DEFINITION */"}));
    list->Search(condition, true);
    // Contacts 1 and 3 live in Lyon, and "NUM_CT >= 2" leaves only 3.
    EXPECT_EQ(numbers(list), (QList<int>{3}));

    TFMainLstSearch again(list);
    again.QData = list->QData;
    again.show();
    // This builder was told nothing but the list, so the rows can only come from the block in the
    // list's SQL.
    EXPECT_EQ(conditions(again), (QList<QStringList>{{"VILLE_CT", "Contient", "yon"}, {"NUM_CT", ">=", "2"}}));
    EXPECT_EQ(again.memoSQL->text(), condition);
    again.BtCreerClick();
    // The list is already filtered, so the new clause has to take the place of the old one or at
    // least agree with it.
    list->Search(again.WhereClause, true);
    EXPECT_EQ(numbers(list), (QList<int>{3}));
}

TEST_F(ListSearchBuilderTest, ARefusedValueLeavesTheRowInEdit)
{
    TFTestList* list = openList();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.show();
    addCondition(builder, QStringLiteral("NOM_CT"), QStringLiteral("="), QStringLiteral("O'Neil"));
    // The text after one accepted condition; each refusal below must leave it exactly as it is.
    const QString written = builder.memoSQL->text();
    struct Case {
        QString donnee;
        QString value;
        QString message;
    };
    const Case cases[] = {
        {"NUM_CT", "abc", QStringLiteral("Valeur numérique attendue pour \"NUM_CT\" : abc")},
        {"NOM_CT", "a;b", TFilterDefinitionBlock::refusalMessage()},
        {"NOM_CT", "a*/b", TFilterDefinitionBlock::refusalMessage()},
        {"NOM_CT", "a\nb", TFilterDefinitionBlock::refusalMessage()},
        {"Personne", "x", TMainLstSearchSql::unknownColumnMessage({"Personne", "=", "x"})},
    };
    for (const Case& c : cases) {
        // Starts empty in each round, so a value accepted by mistake fails the comparison below.
        QString message;
        try {
            addCondition(builder, c.donnee, QStringLiteral("="), c.value);
        } catch (const EMainLstSearch& error) {
            message = error.message();
        }
        EXPECT_EQ(message, c.message) << c.value.toStdString();
        // The row is neither posted nor dropped, which lets the user correct the value.
        EXPECT_TRUE(builder.memData->isEditing());
        EXPECT_EQ(builder.memoSQL->text(), written);
        // Drops the refused row, so the next round starts again from the one accepted condition.
        builder.memData->cancel();
    }
    EXPECT_EQ(builder.nbConditions, 1);
    // The SQL text doubles the apostrophe, while the block below keeps the value as typed so that
    // it comes back unchanged.
    EXPECT_TRUE(written.startsWith(QStringLiteral(R"(where UPPER("NOM_CT")=UPPER('O''Neil'))")));
    EXPECT_TRUE(written.contains(QStringLiteral("\nNOM_CT;=;O'Neil\n")));
}

TEST_F(ListSearchBuilderTest, PickListsFollowTheRowsColumn)
{
    TFTestList* list = openList();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.show();
    EXPECT_EQ(pickList(builder, QStringLiteral("DONNEE")), builder.dataLabels());
    // The row is left unposted: the choices must follow what is being typed, before the condition
    // is complete.
    builder.memData->append();
    builder.memData->fieldByName(QStringLiteral("DONNEE"))->setAsString(QStringLiteral("VILLE_CT"));
    builder.dataGrid->SetSelectedField(builder.memData->fieldByName(QStringLiteral("VALEUR")));
    // The choices are worked out on entering a column, so the handler is called once the field is
    // selected.
    builder.dataGridColEnter();
    QStringList towns = pickList(builder, QStringLiteral("VALEUR"));
    // Sorted here because the order of the choices is not part of the check. Lyon occurs twice
    // among the contacts but is offered once.
    std::sort(towns.begin(), towns.end());
    EXPECT_EQ(towns, (QStringList{"Lyon", "Nancy", "Paris"}));
    // The same 2 is passed to CreatePicklist elsewhere to fill the VALEUR column.
    EXPECT_EQ(builder.selField, 2);

    builder.memData->fieldByName(QStringLiteral("DONNEE"))->setAsString(QStringLiteral("NUM_CT"));
    builder.dataGrid->SetSelectedField(builder.memData->fieldByName(QStringLiteral("OPERATEUR")));
    builder.dataGridColEnter();
    // A numeric column gets the ordering comparisons and the two tests for emptiness, but no text
    // operators such as "Contient".
    EXPECT_EQ(pickList(builder, QStringLiteral("OPERATEUR")),
              (QStringList{"=", "<", ">", "<=", ">=", "<>", "Est vide", "N'est pas vide"}));
    builder.memData->fieldByName(QStringLiteral("DONNEE"))->setAsString(QStringLiteral("NOM_CT"));
    // The selected column has not changed; only the row's DONNEE has, and the operators have to
    // follow it.
    builder.dataGridColEnter();
    EXPECT_EQ(pickList(builder, QStringLiteral("OPERATEUR")).size(), 7);
    builder.memData->cancel();
}

TEST_F(ListSearchBuilderTest, DistinctValuesOfAFilteredListUseItsParameters)
{
    TFTestList* list = openList();
    list->QData->close();
    list->QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, VILLE_CT from TEST_CONTACT"),
                                    QStringLiteral("where ACTIF_CT = :ACTIF"), QStringLiteral("order by NUM_CT")});
    // Set after the new SQL, which brings in the parameter, and before the dataset is opened.
    list->QData->setParam(QStringLiteral("ACTIF"), 0);
    list->QData->open();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.show();
    // The choices are queried from the list's own SQL, so they need its parameter value as well.
    // With ACTIF at 0 only Durand remains; without the filter all four names would appear.
    builder.CreatePicklist(list->QData->sqlText(), QStringLiteral("NOM_CT"), 2);
    EXPECT_EQ(pickList(builder, QStringLiteral("VALEUR")), (QStringList{"Durand"}));
}

TEST_F(ListSearchBuilderTest, ListsWithAliasesGetNoBlockAndRestoreNothing)
{
    TFTestList* list = openList();
    // The block is added to the SQL as a comment, so the list returns the same rows as before and
    // only the builder can take notice of it.
    list->QData->close();
    list->QData->sql() << QStringLiteral("/* FILTER_DEFINITION") << QStringLiteral("NOM_CT;=;x")
                       << QStringLiteral("END_FILTER_DEFINITION */");
    list->QData->open();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    // Set before show, where stored conditions would otherwise be restored.
    builder.UseAliases = true;
    builder.show();
    EXPECT_TRUE(conditions(builder).isEmpty());
    addCondition(builder, QStringLiteral("NOM_CT"), QStringLiteral("Commence par"), QStringLiteral("Ma"));
    // The comparison covers the whole text, which proves that no block follows the clause.
    // "Commence par" becomes STARTING WITH.
    EXPECT_EQ(builder.memoSQL->text(), QStringLiteral(R"(where UPPER("NOM_CT") STARTING WITH UPPER('Ma'))"));
}

TEST_F(ListSearchBuilderTest, CancelAndTheTitleBarCloseGiveBackNoCondition)
{
    TFTestList* list = openList();
    {
        TFMainLstSearch builder(list);
        builder.QData = list->QData;
        builder.show();
        addCondition(builder, QStringLiteral("NOM_CT"), QStringLiteral("="), QStringLiteral("Zola"));
        // The condition was already in the SQL box, so cancelling has to empty both the box and
        // the clause.
        builder.BtAnnulClick();
        EXPECT_TRUE(builder.WhereClause.isEmpty());
        EXPECT_TRUE(builder.memoSQL->text().isEmpty());
    }
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.show();
    addCondition(builder, QStringLiteral("NOM_CT"), QStringLiteral("="), QStringLiteral("Zola"));
    // Closing the window takes another path than the cancel button, and must not hand the
    // condition over either.
    builder.close();
    EXPECT_TRUE(builder.WhereClause.isEmpty());
}

TEST_F(ListSearchBuilderTest, FilterTakesTheSqlBoxAsTheUserEditedIt)
{
    TFTestList* list = openList();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.show();
    // No condition row exists, so this clause can only come from the box and not from the grid.
    builder.memoSQL->setText(QStringLiteral("where NUM_CT = 10"));
    builder.BtCreerClick();
    EXPECT_EQ(builder.WhereClause, QStringLiteral("where NUM_CT = 10"));
}

TEST_F(ListSearchBuilderTest, QueryAssistantStartsFromAChosenTable)
{
    // Declared before the query that points to it, so it outlives the query.
    db::Transaction transaction(database->connection.get());
    db::Query query(database->connection.get(), &transaction);
    // No list is given and the query has no SQL yet; the builder then works as a query assistant
    // and shows its table panel.
    TFMainLstSearch builder;
    builder.QData = &query;
    builder.show();
    EXPECT_TRUE(builder.Query);
    EXPECT_TRUE(builder.panTables->isVisible());
    EXPECT_EQ(builder.windowTitle(), QStringLiteral("Assistant requête"));
    EXPECT_EQ(builder.BtCreer->text(), QStringLiteral("Ecrire la requête"));
    EXPECT_EQ(builder.cbTables->currentText(), QStringLiteral("Tables/Vues"));
    QStringList names;
    for (int i = 0; i < builder.cbTables->count(); ++i)
        names << builder.cbTables->itemText(i);
    EXPECT_TRUE(names.contains(QStringLiteral("TEST_CONTACT")));
    // RDB$ and MON$ begin the names of Firebird's system and monitoring tables, which are not
    // offered.
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith(QStringLiteral("RDB$")) || name.startsWith(QStringLiteral("MON$")))
            << name.toStdString();

    // Choosing a table writes the select into the box and also opens the query, which supplies the
    // column labels checked below.
    builder.cbTablesChange(QStringLiteral("TEST_CONTACT"));
    EXPECT_EQ(builder.memoSQL->text(), QStringLiteral("select *\nfrom TEST_CONTACT"));
    EXPECT_TRUE(query.active());
    EXPECT_TRUE(builder.dataLabels().contains(QStringLiteral("MixedCase")));
    addCondition(builder, QStringLiteral("VILLE_CT"), QStringLiteral("="), QStringLiteral("Lyon"));
    // The condition is added after the select and does not replace it, unlike in list mode where
    // the text begins with "where".
    EXPECT_TRUE(builder.memoSQL->text().startsWith(
        QStringLiteral("select *\nfrom TEST_CONTACT\nwhere UPPER(\"VILLE_CT\")=UPPER('Lyon')")));
    query.close();
}

TEST_F(ListSearchBuilderTest, ListsOfferTheBuilderOnceTheStartUpAsksForIt)
{
    // Opened before the offer, to show that a list has no builder by default.
    TFTestList* without = openList();
    EXPECT_FALSE(bool(without->advancedSearch));
    without->closeWindow();
    TFMainLstSearch::offerInLists();
    // A new list is opened because the offer is checked on lists created after it.
    TFTestList* list = openList();
    ASSERT_TRUE(bool(list->advancedSearch));
    // btAvanceeClick blocks in the builder's modal loop, so the user's part is queued beforehand.
    // The timer fires inside that loop, when the builder is the active modal window.
    QTimer::singleShot(0, [] {
        auto* builder = qobject_cast<TFMainLstSearch*>(QApplication::activeModalWidget());
        // ASSERT_NE leaves only this lambda, not the test around it.
        ASSERT_NE(builder, nullptr);
        addCondition(*builder, QStringLiteral("NOM_CT"), QStringLiteral("Commence par"), QStringLiteral("z"));
        // Ends the modal loop, without which btAvanceeClick would never return.
        builder->BtCreer->click();
    });
    list->btAvanceeClick();
    // Both sides are compared in upper case, so the small "z" finds Zola, contact 10.
    EXPECT_EQ(numbers(list), (QList<int>{10}));
}

TEST_F(ListSearchBuilderTest, TheDatePickerLiesOverTheValueOfADateRow)
{
    TFTestList* list = openList();
    list->QData->close();
    // The cast gives the list a real date column, which its table query otherwise lacks.
    list->QData->setSql(QStringList{QStringLiteral("select NUM_CT, NOM_CT, cast('2011-03-05' as date) as DATE_CT"),
                                    QStringLiteral("from TEST_CONTACT")});
    list->QData->open();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.resize(640, 480);
    builder.show();
    builder.memData->append();
    builder.memData->fieldByName(QStringLiteral("DONNEE"))->setAsString(QStringLiteral("DATE_CT"));
    builder.memData->fieldByName(QStringLiteral("OPERATEUR"))->setAsString(QStringLiteral("<"));
    builder.dataGrid->SetSelectedField(builder.memData->fieldByName(QStringLiteral("VALEUR")));
    // The picker is placed from the event loop, so pending events have to run before it is looked
    // for.
    QApplication::processEvents();
    ASSERT_TRUE(builder.DatePicker->isVisible());
    EXPECT_EQ(builder.DatePicker->parentWidget(), builder.dataGrid);

    builder.DatePicker->setDate(QDate(2011, 3, 5));
    // The row keeps the date as day/month/year, while the clause below writes the same day with
    // dots, 05.03.2011.
    EXPECT_EQ(builder.memData->fieldByName(QStringLiteral("VALEUR"))->asString(), QStringLiteral("05/03/2011"));
    builder.memData->post();
    EXPECT_TRUE(builder.memoSQL->text().startsWith(QStringLiteral(R"(where ("DATE_CT")<('05.03.2011'))")));

    // Left without a date, the picker empties the value and puts the row in edit.
    builder.DatePicker->setDate(builder.DatePicker->minimumDate());
    // Setting the minimum date, which stands for no date, does not touch the row yet; the change
    // comes when the picker's editing finishes.
    EXPECT_FALSE(builder.memData->isEditing());
    emit builder.DatePicker->editingFinished();
    EXPECT_TRUE(builder.memData->isEditing());
    EXPECT_TRUE(builder.memData->fieldByName(QStringLiteral("VALEUR"))->asString().isEmpty());
    builder.memData->cancel();

    // Moving to another column of the same date row is enough to hide the picker.
    builder.dataGrid->SetSelectedField(builder.memData->fieldByName(QStringLiteral("OPERATEUR")));
    QApplication::processEvents();
    EXPECT_FALSE(builder.DatePicker->isVisible());
    // A text row's value takes no picker.
    builder.memData->append();
    builder.memData->fieldByName(QStringLiteral("DONNEE"))->setAsString(QStringLiteral("NOM_CT"));
    builder.dataGrid->SetSelectedField(builder.memData->fieldByName(QStringLiteral("VALEUR")));
    QApplication::processEvents();
    EXPECT_FALSE(builder.DatePicker->isVisible());
    builder.memData->cancel();
}

TEST_F(ListSearchBuilderTest, AStoredRowTheRulesNowRefuseStillComesBack)
{
    TFTestList* list = openList();
    list->QData->close();
    // The middle condition has letters for a numeric column, and the last one ends with a
    // semicolon because "Est vide" takes no value.
    list->QData->sql() << QStringLiteral("/* FILTER_DEFINITION") << QStringLiteral("NOM_CT;=;Zola")
                       << QStringLiteral("NUM_CT;=;abc") << QStringLiteral("VILLE_CT;Est vide;")
                       << QStringLiteral("END_FILTER_DEFINITION */");
    list->QData->open();
    TFMainLstSearch builder(list);
    builder.QData = list->QData;
    builder.show();
    // The invalid row is kept and does not stop the one after it from being restored. A user can
    // then correct it instead of losing the filter.
    EXPECT_EQ(conditions(builder),
              (QList<QStringList>{{"NOM_CT", "=", "Zola"}, {"NUM_CT", "=", "abc"}, {"VILLE_CT", "Est vide", ""}}));
    // While restoring, the refusal is shown as a message, whereas adding such a row by hand raises
    // an exception.
    EXPECT_EQ(environment->messages.lastText(), QStringLiteral("Valeur numérique attendue pour \"NUM_CT\" : abc"));
}
