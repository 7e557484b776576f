/*
 * Drives the statistical query window against a small contact database, from the text typed in the
 * editor to the rows in the grid. Each test opens the window through the form factory, sets the
 * editor and the parameter table, and then calls the same handlers as the buttons. The database is
 * shared by the suite and its contacts must stay as inserted, because later tests compare exact
 * numbers; the form environment, with its recorded messages and stored parameters, is made anew
 * for each test. Beyond plain execution the tests cover refused statements, the modified flag, the
 * SQL panel's stored visibility, the assistant, undo, and saved files.
 */
#include "FormTestSupport.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UMainLstSearch.h"
#include "core/framework/UMainQueryData.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/db/statement_kind.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "platform/db/database_error.h"

#include <gtest/gtest.h>

// A statistical query window as the analysis modules make one: the editor's
// text becomes the statement and its parameters the table's rows.
class TFTestQueryList : public TFMainQueryData {
    Q_OBJECT
public:
    using TFMainQueryData::TFMainQueryData;
    // The inherited reading runs first and the editor's text is applied after it, so that the text
    // typed by the user is what remains as the statement. The same mParam is passed to both steps.
    void ReadSQL(bool mParam) override
    {
        TFMainQueryData::ReadSQL(mParam);
        useEditorAsStatement(mParam);
    }
};

namespace {

class QueryListTest : public ::testing::Test {
protected:
    // The application must exist before the rest, and the class must be registered before a test
    // opens the window, since openQuery() asks the factory for it by name. Contacts 1 and 3 are in
    // Lyon, 2 in Paris and 10 in Nancy; the expected lists below rest on these.
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        database->insertContact(1, QStringLiteral("O'Neil"), QStringLiteral("Lyon"), 1, 7);
        database->insertContact(2, QStringLiteral("Martin"), QStringLiteral("Paris"), 1, 8);
        database->insertContact(3, QStringLiteral("Durand"), QStringLiteral("Lyon"), 0, 7);
        database->insertContact(10, QStringLiteral("Zola"), QStringLiteral("Nancy"), 1, 8);
        TClassRegistry::instance().RegisterWidgetClass<TFTestQueryList>(QStringLiteral("TFTestQueryList"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    // A new environment on the shared connection keeps the messages and stored parameters of one
    // test out of the next. It is released in TearDown, before the suite's database is deleted.
    void SetUp() override { environment = std::make_unique<formtest::FormEnvironment>(database->connection.get()); }
    void TearDown() override { environment.reset(); }

    TFTestQueryList* openQuery()
    {
        // qobject_cast gives null if the factory made nothing or a form of another class, so a
        // wrong registration shows up as a null form.
        return qobject_cast<TFTestQueryList*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFTestQueryList"), QStringLiteral("FQUERY"),
                                                   QStringLiteral("AM022-Q:Requêtes"), 5, true, true, true));
    }
    // Walks the data set from its first row to the end and returns the numbers in the order of the
    // query. The cursor is left past the last row.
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

formtest::FormTestDatabase* QueryListTest::database = nullptr;

} // namespace

TEST_F(QueryListTest, ThreeParametersRunWithTheirValuesAndAMissingOneEmpty)
{
    TFTestQueryList* form = openQuery();
    ASSERT_NE(form, nullptr);
    form->EditorSQL->setText(QStringLiteral("select NUM_CT, NOM_CT from TEST_CONTACT\n"
                                            "where VILLE_CT = :VILLE or NOM_CT = :NOM or NOM_CT = :AUTRE\n"
                                            "order by NUM_CT"));
    // The rows of the parameter table come from the names found in the text, in the order in which
    // they are written there.
    form->btRefreshParamClick();
    EXPECT_EQ(form->paramRowNames(), (QStringList{"VILLE", "NOM", "AUTRE"}));
    // A table too small to show every row still gives every value.
    form->LstParam->setFixedHeight(30);
    form->setParamValue(QStringLiteral("VILLE"), QStringLiteral("Nancy"));
    form->setParamValue(QStringLiteral("NOM"), QStringLiteral("Martin"));
    form->setParamValue(QStringLiteral("AUTRE"), QStringLiteral("Durand"));
    form->btExecuteClick();
    // Nancy gives 10, Martin 2 and Durand 3, and the order by clause sorts them. A value lost
    // because its table row was out of sight would take its contact out of this list.
    EXPECT_EQ(numbers(form), (QList<int>{2, 3, 10}));
    environment->main->resize(1000, 650);
    EXPECT_TRUE(environment->main->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("query_list_window.png"))));
    EXPECT_EQ(form->MemSQL->toPlainText(), form->EditorSQL->text());

    // Setting the rows again must also empty their values. With NOM still at Martin, contact 2
    // would join the two contacts of Lyon in the result below.
    form->setParamRows({QStringLiteral("VILLE"), QStringLiteral("NOM")});
    form->setParamValue(QStringLiteral("VILLE"), QStringLiteral("Lyon"));
    form->btExecuteClick();
    EXPECT_EQ(numbers(form), (QList<int>{1, 3}));
    // A parameter of the statement without a row in the table is bound to an empty text, so the
    // query still runs and that comparison matches none of the contacts.
    EXPECT_EQ(form->QData->param(QStringLiteral("AUTRE")), QVariant(QString()));
}

TEST_F(QueryListTest, ExecutingDoesNotCountAsAChange)
{
    TFTestQueryList* form = openQuery();
    form->EditorSQL->setText(QStringLiteral("select NUM_CT from TEST_CONTACT order by NUM_CT"));
    EXPECT_TRUE(form->Modify);
    // Setting the text has raised the flag. It is lowered by hand so that the next check can tell
    // whether the execution raises it again.
    form->Modify = false;
    form->btExecuteClick();
    EXPECT_FALSE(form->Modify);
    EXPECT_EQ(numbers(form), (QList<int>{1, 2, 3, 10}));
    form->EditorSQL->append(QStringLiteral(" "));
    EXPECT_TRUE(form->Modify);
    // The opposite direction: executing must not lower the flag either, or an edit not yet saved
    // would be forgotten.
    form->btExecuteClick();
    EXPECT_TRUE(form->Modify);
}

TEST_F(QueryListTest, OnlyAStatementThatReadsRowsIsExecuted)
{
    TFTestQueryList* form = openQuery();
    struct Case {
        QString sql;
        db::StatementKind kind;
    };
    const Case cases[] = {
        {QStringLiteral("update TEST_CONTACT set NOM_CT = 'x'"), db::StatementKind::Update},
        {QStringLiteral("delete from TEST_CONTACT"), db::StatementKind::Delete},
        {QStringLiteral("insert into TEST_CONTACT (NUM_CT) values (99)"), db::StatementKind::Insert},
        {QStringLiteral("create table TEST_NEVER (A integer)"), db::StatementKind::Ddl},
    };
    for (const Case& c : cases) {
        form->EditorSQL->setText(c.sql);
        form->btExecuteClick();
        EXPECT_EQ(environment->messages.lastText(), TFMainQueryData::refusalMessage(int(c.kind)))
            << c.sql.toStdString();
        EXPECT_FALSE(form->QData->active());
    }
    EXPECT_TRUE(TFMainQueryData::refusalMessage(int(db::StatementKind::Update)).contains(QStringLiteral("UPDATE")));
    // Both marks are looked for, the name 'x' of the update and the number 99 of the insert. The
    // count of four that follows would show the delete.
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from TEST_CONTACT where NOM_CT = 'x' or NUM_CT = 99")),
              0);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from TEST_CONTACT")), 4);
}

// A block or a selectable procedure prepares as a select but may write: a
// block is refused, a procedure unless the window allows it, and what runs
// runs in a read-only transaction, so that nothing is written whatever it calls.
TEST_F(QueryListTest, BlocksAndProceduresThatMayWriteAreRefusedAndNothingIsEverWritten)
{
    database->exec(QStringLiteral("delete from APP_VERROU"));
    // The GARDE row is what the first block would delete if it ran, so finding it after the loop
    // proves that the refused texts did nothing.
    database->exec(QStringLiteral("insert into APP_VERROU (NUM_CONS_VER, ID_VER, SUB_ID_VER, DATE_VER) "
                                  "values (1, 'GARDE', '', current_timestamp)"));
    TFTestQueryList* form = openQuery();
    struct Case {
        QString sql;
        QString refusal;
    };
    // The second text hides the keywords behind a comment, a change of case and a line break, and
    // the fourth puts the procedure's name in quotes. Recognition must therefore work on the
    // statement's words, not on how the text begins.
    const Case cases[] = {
        {QStringLiteral("execute block returns (x integer) as begin delete from APP_VERROU; x = 1; suspend; end"),
         TFMainQueryData::ExecuteBlockText},
        {QStringLiteral("  /* note */ EXECUTE\n BLOCK returns (x integer) as begin x = 1; suspend; end"),
         TFMainQueryData::ExecuteBlockText},
        {QStringLiteral("select * from P_APP_GET_VERROU(1, '', 'PRISE')"),
         TFMainQueryData::ProcedureText.arg(QStringLiteral("P_APP_GET_VERROU"))},
        {QStringLiteral("select O_NOM_CONS from \"P_APP_GET_VERROU\"(1, '', 'PRISE')"),
         TFMainQueryData::ProcedureText.arg(QStringLiteral("P_APP_GET_VERROU"))},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case so that a size of one means one message for this
        // execution.
        environment->messages.shown.clear();
        form->EditorSQL->setText(c.sql);
        form->btExecuteClick();
        ASSERT_EQ(environment->messages.shown.size(), 1) << c.sql.toStdString();
        EXPECT_EQ(environment->messages.lastText(), c.refusal) << c.sql.toStdString();
        EXPECT_FALSE(form->QData->active());
        // Refreshing after a refusal is a second way to reach the data. It comes before the GARDE
        // count, so a refused text that ran at this point would be noticed too.
        form->RefreshData();
    }
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'GARDE'")), 1);

    // Allowed, the procedure runs, but its write is the server's to refuse.
    form->allowedProcedures = {QStringLiteral("P_APP_GET_VERROU")};
    // The same statement was refused by the window in the loop. With the procedure on the allowed
    // list it reaches the server, where the read-only transaction makes its write fail as a
    // DatabaseError.
    form->EditorSQL->setText(cases[2].sql);
    EXPECT_THROW(form->btExecuteClick(), db::DatabaseError);
    EXPECT_EQ(database->scalar(QStringLiteral("select count(*) from APP_VERROU where ID_VER = 'PRISE'")), 0);

    // A column or a literal named like a procedure is no call.
    environment->messages.shown.clear();
    // RDB$DATABASE is Firebird's system table with a single row, handy for a select that needs no
    // table of its own. The procedure's name is here just a quoted value.
    form->EditorSQL->setText(QStringLiteral("select 'P_APP_GET_VERROU' as NOTE from RDB$DATABASE"));
    form->btExecuteClick();
    EXPECT_TRUE(environment->messages.shown.isEmpty());
    EXPECT_TRUE(form->QData->active());
}

TEST_F(QueryListTest, TheSqlPanelHiddenAtCloseStartsHiddenNextTime)
{
    TFTestQueryList* first = openQuery();
    EXPECT_TRUE(first->btSQLVisible->isChecked());
    EXPECT_TRUE(first->PanTop->isVisibleTo(first));
    first->btSQLVisible->setChecked(false);
    EXPECT_FALSE(first->PanTop->isVisibleTo(first));
    // The visibility is stored when the window closes, so the parameter is read after this call.
    // The second window then takes its starting state from it.
    first->closeWindow();
    EXPECT_EQ(environment->services.params.value(QStringLiteral("SQL_PAN_VISIBLE")), QStringLiteral("NON"));

    TFTestQueryList* second = openQuery();
    EXPECT_FALSE(second->btSQLVisible->isChecked());
    EXPECT_FALSE(second->PanTop->isVisibleTo(second));
    EXPECT_EQ(second->AdvSplitter1->handleWidth(), 4);
    second->btSQLVisible->setChecked(true);
    second->closeWindow();
    EXPECT_EQ(environment->services.params.value(QStringLiteral("SQL_PAN_VISIBLE")), QStringLiteral("OUI"));
}

TEST_F(QueryListTest, TheAssistantAppendsItsStatementAndNothingWhenCancelled)
{
    TFTestQueryList* form = openQuery();
    form->EditorSQL->setText(QStringLiteral("-- mes requêtes"));
    // btAdvanceClick() blocks in the assistant's modal loop, so the clicks must be queued before
    // the call. The zero timer fires once that loop runs, when the assistant is the active modal
    // widget.
    QTimer::singleShot(0, [] {
        auto* builder = qobject_cast<TFMainLstSearch*>(QApplication::activeModalWidget());
        ASSERT_NE(builder, nullptr);
        EXPECT_TRUE(builder->Query);
        builder->cbTablesChange(QStringLiteral("TEST_CONTACT"));
        builder->BtCreer->click();
    });
    form->btAdvanceClick();
    // The statement is added on a new line after the text already present, which stays as it was.
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("-- mes requêtes\nselect *\nfrom TEST_CONTACT"));

    QTimer::singleShot(0, [] {
        auto* builder = qobject_cast<TFMainLstSearch*>(QApplication::activeModalWidget());
        ASSERT_NE(builder, nullptr);
        // A table is chosen even though the assistant is then cancelled, so that there is a
        // statement which could have been appended by mistake.
        builder->cbTablesChange(QStringLiteral("TEST_CONTACT"));
        builder->BtAnnul->click();
    });
    form->btAdvanceClick();
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("-- mes requêtes\nselect *\nfrom TEST_CONTACT"));
}

TEST_F(QueryListTest, TitleClicksDoNotSortAndUndoActsOnTheEditor)
{
    TFTestQueryList* form = openQuery();
    form->EditorSQL->setText(QStringLiteral("select NUM_CT from TEST_CONTACT order by NUM_CT desc"));
    form->btExecuteClick();
    const QString statement = form->QData->sqlText();
    // The grid's handler is called directly, as a click on the first title would do. The statement
    // and the descending order written by the user must both survive it.
    form->gridData->OnTitleBtnClick(form->gridData, 0, nullptr);
    EXPECT_EQ(form->QData->sqlText(), statement);
    EXPECT_EQ(numbers(form), (QList<int>{10, 3, 2, 1}));
    EXPECT_FALSE(bool(form->gridData->OnGetBtnParams));

    form->EditorSQL->loadText(QStringLiteral("select 1"));
    // "select 1" has eight characters, so column 8 is the end of the line and the typed 0 makes it
    // "select 10". One undo goes back to the loaded text, not to an empty editor.
    form->EditorSQL->setCursorPosition(0, 8);
    QTest::keyClicks(form->EditorSQL, QStringLiteral("0"));
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("select 10"));
    form->btUndoClick();
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("select 1"));
    form->btRedoClick();
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("select 10"));
}

TEST_F(QueryListTest, TheEditorCompletesKeywordsAndTheUsualFunctions)
{
    const QStringList words = TFMainQueryData::completionWords();
    for (const char* word :
         {"SELECT", "WHERE", "COALESCE(,'')", "CURRENT_DATE", "EXTRACTDAY()", "EXTRACTMONTH()", "EXTRACTYEAR()"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(word))) << word;
}

TEST_F(QueryListTest, SavedQueriesOpenWithTheirParameters)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("requête.sql"));
    QStringList filters;
    TFTestQueryList* form = openQuery();
    // The chooser stands in for the file dialog: it answers with a fixed path and notes the filter
    // it was given, so that saving and opening can run without a user.
    form->SQLFiles->setChooser(
        [&](ui::CodeEditorFiles::Purpose, const QString&, const QString& filter, const QString&) {
            filters << filter;
            return path;
        });
    const QString statement = QStringLiteral("select NUM_CT from TEST_CONTACT\nwhere VILLE_CT = :VILLE");
    form->EditorSQL->setText(statement);
    form->btSaveClick();
    EXPECT_EQ(ui::CodeEditorFiles::readFile(path), statement);
    EXPECT_EQ(form->MemSQL->toPlainText(), statement);

    // Text and parameter rows are both emptied before opening, so what is checked afterwards can
    // come from the file alone.
    form->EditorSQL->setText(QString());
    form->setParamRows({});
    form->btOpenClick();
    EXPECT_EQ(form->EditorSQL->text(), statement);
    EXPECT_EQ(form->paramRowNames(), QStringList{QStringLiteral("VILLE")});
    // Two equal entries: one from saving and one from opening, each with the same file filter.
    EXPECT_EQ(filters,
              (QStringList(2, ui::CodeEditorFiles::qtFilter(QStringLiteral("Fichier requête SQL (*.sql)|*.sql")))));
}

#include "test_main_query_data.moc"
