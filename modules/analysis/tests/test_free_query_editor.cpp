// The free SQL query editor: the database tree beside the editor and what its
// double clicks insert, the parameters of the written statement, the saved
// queries' folder, and a statement that would write, which never does.

#include "modules/analysis/UAM023A.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"
#include "grid/BMDBGrid.h"
#include "platform/db/database_error.h"
#include "platform/db/query.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Fixture for the form tests: the database is built once for the suite, while the form environment
// and the temporary resources folder are new for each test. A view or procedure that one test
// creates therefore stays for the tests after it unless it is dropped. Tests open the window
// through the factory, then call its handlers directly and read its public widgets and query.
class FreeQueryEditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt needs its application object before a widget can be made, so this comes first.
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        // Later tests count on these values: the apostrophe in O'Neil, and Lyon twice, so that a
        // filter on the town alone still leaves two rows.
        database->insertContact(1, QStringLiteral("O'Neil"), QStringLiteral("Lyon"));
        database->insertContact(2, QStringLiteral("Martin"), QStringLiteral("Paris"));
        database->insertContact(3, QStringLiteral("Durand"), QStringLiteral("Lyon"));
        // openEditor asks the factory for the form by this same name.
        TClassRegistry::instance().RegisterWidgetClass<TFAM023A>(QStringLiteral("TFAM023A"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        // Built over the shared connection, so it has to go before the database does; TearDown
        // resets it after each test.
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        savedResources = Session::current().resourcesFolder;
        // The session outlives the test, so its folder is saved first and put back in TearDown.
        // The closing slash matches the base path that the queries folder test passes to
        // queriesFolder.
        Session::current().resourcesFolder = resources.path() + u'/';
    }
    void TearDown() override
    {
        // The environment goes while the session still names this test's folder. The folder itself
        // is deleted later, with the fixture object.
        environment.reset();
        Session::current().resourcesFolder = savedResources;
    }

    // Gives null when the factory returns nothing or a form of another class, hence the ASSERT_NE
    // after each call. Pending events are processed before returning, so the tests see the window
    // once it has settled.
    TFAM023A* openEditor()
    {
        auto* form = qobject_cast<TFAM023A*>(
            TFormFactory::instance().CreateLstData(QStringLiteral("TFAM023A"), QStringLiteral("FAM023A"),
                                                   QStringLiteral("AM023-A:Stat. Tamro"), 53, true, true, true));
        if (form)
            form->show();
        QApplication::processEvents();
        return form;
    }
    // Index 0 is the tables and 1 the views, both under the single root. Nothing is checked here,
    // so the tree must already be filled.
    static QTreeWidgetItem* group(TFAM023A* form, int index) { return form->tvDB->topLevelItem(0)->child(index); }
    // Looks through the tables, then the views, for the exact text with its case, and gives null
    // when no node has it.
    static QTreeWidgetItem* relation(TFAM023A* form, const QString& name)
    {
        for (int g = 0; g < 2; ++g)
            for (int i = 0; i < group(form, g)->childCount(); ++i)
                if (group(form, g)->child(i)->text(0) == name)
                    return group(form, g)->child(i);
        return nullptr;
    }
    // Direct children in tree order, so comparing the list checks the order as well as the names.
    static QStringList childTexts(QTreeWidgetItem* node)
    {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }
    // Walks the form's own query from its first row and leaves it at the end. Values come back as
    // text, which is why numbers are compared with "1" or "2".
    static QStringList column(TFAM023A* form, const QString& name)
    {
        QStringList values;
        db::Query* data = form->QData;
        for (data->first(); !data->eof(); data->next())
            values << data->fieldByName(name)->asString();
        return values;
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    QTemporaryDir resources;
    QString savedResources;
};

formtest::FormTestDatabase* FreeQueryEditorTest::database = nullptr;

// Needs neither form nor database, since insertionText is static and works from the editor's text,
// the name and the kind of node.
TEST(FreeQueryEditorInsertion, ADoubleClickInsertsByTheNodeAndTheEditorText)
{
    struct Case {
        const char* editor;
        const char* name;
        bool column;
        const char* inserted;
    };
    // The result is just the piece to add. A column starts a SELECT when the editor is empty or
    // blank, and follows a comma otherwise: "SELECT *" receives ", NOM_CT". A relation goes in
    // bare once the text has a FROM in whatever case, and brings its own FROM on a new line when
    // there is none, even in an empty editor.
    const Case cases[] = {
        {"", "*", true, "SELECT *"},
        {"  \n", "NOM_CT", true, "SELECT NOM_CT"},
        {"SELECT *", "NOM_CT", true, ", NOM_CT"},
        {"select a from t", "TEST_CONTACT", false, "TEST_CONTACT"},
        {"select a From t", "V_GEN_CONSEILLER", false, "V_GEN_CONSEILLER"},
        {"SELECT NOM_CT", "TEST_CONTACT", false, "\nFROM TEST_CONTACT"},
        {"", "TEST_CONTACT", false, "\nFROM TEST_CONTACT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFAM023A::insertionText(QString::fromUtf8(c.editor), QString::fromUtf8(c.name), c.column),
                  QString::fromUtf8(c.inserted))
            << c.editor << " / " << c.name;
}

TEST_F(FreeQueryEditorTest, TheTreeListsTheUserTablesAndViewsWithTheirWholeNames)
{
    // The name fills 31 characters and ends in an underscore, so a shortened name would not be
    // found in the tree below.
    const QString longView = QStringLiteral("V_A_VIEW_NAME_OF_31_CHARACTERS_");
    ASSERT_EQ(longView.size(), 31);
    // Created before the window opens, so that the tree can list it.
    database->exec(QStringLiteral("create view ") + longView
                   + QStringLiteral(" (N) as select NUM_CT from TEST_CONTACT"));
    TFAM023A* form = openEditor();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->objectName(), QStringLiteral("FAM023A"));
    EXPECT_EQ(form->tvDB->topLevelItemCount(), 1);
    QTreeWidgetItem* root = form->tvDB->topLevelItem(0);
    EXPECT_EQ(root->text(0), TFAM023A::RootText);
    EXPECT_FALSE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    // The expected counts come from the server's catalogue, so a change of schema does not break
    // the test. The coalesce counts a table whose system flag is null among the user's.
    const int tables = database->scalar(QStringLiteral(
        "select count(*) from RDB$RELATIONS where RDB$VIEW_BLR is null and coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    const int views = database->scalar(
        QStringLiteral("select count(*) from RDB$RELATIONS where RDB$VIEW_BLR is not null and RDB$SYSTEM_FLAG = 0"));
    // The number in the label and the number of nodes are checked apart, since one could be right
    // without the other.
    EXPECT_EQ(group(form, 0)->text(0), QStringLiteral("Tables (%1)").arg(tables));
    EXPECT_EQ(group(form, 0)->childCount(), tables);
    EXPECT_EQ(group(form, 1)->text(0), QStringLiteral("Vues (%1)").arg(views));
    EXPECT_EQ(group(form, 1)->childCount(), views);
    EXPECT_TRUE(childTexts(group(form, 0)).contains(QStringLiteral("GEN_CONSEILLER")));
    // The catalogue's own table must be left out, and a view must not turn up among the tables.
    EXPECT_FALSE(childTexts(group(form, 0)).contains(QStringLiteral("RDB$RELATIONS")));
    EXPECT_FALSE(childTexts(group(form, 0)).contains(QStringLiteral("V_GEN_CONSEILLER")));
    EXPECT_TRUE(childTexts(group(form, 1)).contains(QStringLiteral("V_GEN_CONSEILLER")));
    EXPECT_TRUE(childTexts(group(form, 1)).contains(longView));
    // The list's follow-up filter and its menu are not this window's.
    EXPECT_FALSE(form->cbActiviteAction->isVisible());
    EXPECT_EQ(form->gridData->contextMenuPolicy(), Qt::NoContextMenu);
    // The three record buttons must be off too; the object name in the message tells which one
    // failed.
    for (QToolButton* recordButton : {form->btAdd, form->btDetail, form->btDel})
        EXPECT_FALSE(form->isToolVisible(recordButton)) << recordButton->objectName().toStdString();
    // Leaves a picture of the window beside the test program. The check is that the file could be
    // written, not what it shows; the fixed size keeps pictures comparable between runs.
    environment->main->resize(1100, 700);
    EXPECT_TRUE(environment->main->grab().save(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("free-query-editor.png"))));
    // The database is shared by the suite, so the view is removed again.
    database->exec(QStringLiteral("drop view ") + longView);
}

TEST_F(FreeQueryEditorTest, AClickReadsTheColumnsOnceAndDoubleClicksBuildTheStatement)
{
    TFAM023A* form = openEditor();
    ASSERT_NE(form, nullptr);
    QTreeWidgetItem* contacts = relation(form, QStringLiteral("TEST_CONTACT"));
    ASSERT_NE(contacts, nullptr);
    // The star comes first, then the table's columns in order. The double clicks below rely on
    // these positions: 1 is NUM_CT and 6 is MixedCase.
    const QStringList columns{"*", "NUM_CT", "NOM_CT", "VILLE_CT", "ACTIF_CT", "NUM_ACT_CT", "MixedCase"};
    form->tvDBClick(contacts);
    EXPECT_EQ(childTexts(contacts), columns);
    // A second click must leave the seven nodes as they are, not add the columns again.
    form->tvDBClick(contacts);
    EXPECT_EQ(childTexts(contacts), columns);
    // The groups and the root read nothing and insert nothing.
    form->tvDBClick(group(form, 0));
    form->tvDBDblClick(group(form, 0));
    form->tvDBDblClick(form->tvDB->topLevelItem(0));
    EXPECT_EQ(form->EditorSQL->text(), QString());

    // The text grows by one piece at a time: "SELECT NUM_CT", then a comma and the quoted
    // MixedCase, then the FROM line from the double click on the table itself.
    form->tvDBDblClick(contacts->child(1));
    form->tvDBDblClick(contacts->child(6));
    form->tvDBDblClick(contacts);
    // A name the server would upper-case goes in quoted.
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("SELECT NUM_CT, \"MixedCase\"\nFROM TEST_CONTACT"));
    // Without an order the server may return the rows in any sequence, and the comparison below
    // depends on it.
    form->EditorSQL->append(QStringLiteral("\norder by NUM_CT"));
    form->btExecuteClick();
    EXPECT_EQ(column(form, QStringLiteral("NUM_CT")), (QStringList{"1", "2", "3"}));
    // The query receives the editor's text unchanged.
    EXPECT_EQ(form->QData->sqlText(), form->EditorSQL->text());
}

// A relation whose name holds blanks, an apostrophe and lower case: listed
// as stored, its columns read by that name, inserted as the server reads it.
TEST_F(FreeQueryEditorTest, ANameThatNeedsQuotesIsListedWholeAndInsertedQuoted)
{
    // Double quotes keep the blanks and the case, and the apostrophe needs no doubling inside
    // them. It would end a string literal, though, if the column lookup pasted the name between
    // single quotes.
    database->exec(QStringLiteral("create view \"Vue d'O'Neil\" (\"Nom du contact\") as "
                                  "select NOM_CT from TEST_CONTACT where NUM_CT = 1"));
    TFAM023A* form = openEditor();
    ASSERT_NE(form, nullptr);
    // The node shows the stored name without quotes; they appear when the name is inserted.
    QTreeWidgetItem* view = relation(form, QStringLiteral("Vue d'O'Neil"));
    ASSERT_NE(view, nullptr);
    form->tvDBClick(view);
    EXPECT_EQ(childTexts(view), (QStringList{"*", "Nom du contact"}));
    form->tvDBDblClick(view->child(1));
    form->tvDBDblClick(view);
    EXPECT_EQ(form->EditorSQL->text(), QStringLiteral("SELECT \"Nom du contact\"\nFROM \"Vue d'O'Neil\""));
    form->btExecuteClick();
    // The view keeps contact 1 alone, so its one value also carries an apostrophe through to the
    // result.
    EXPECT_EQ(column(form, QStringLiteral("Nom du contact")), QStringList{"O'Neil"});
}

TEST_F(FreeQueryEditorTest, ParametersAreThoseOutsideLiteralsAndCommentsAndExecuterUsesTheirValues)
{
    TFAM023A* form = openEditor();
    ASSERT_NE(form, nullptr);
    // Five names follow a colon, and three of them must be passed over: one in a block comment,
    // one in a literal and one in a line comment.
    form->EditorSQL->setText(QStringLiteral("select NUM_CT from TEST_CONTACT /* :DANS_UN_COMMENTAIRE */\n"
                                            "where VILLE_CT = :VILLE and NOM_CT <> ':PAS_UN_PARAMETRE'\n"
                                            "-- and NUM_CT = :NON_PLUS\n"
                                            "and NUM_CT >= :MINI order by NUM_CT"));
    form->btRefreshParamClick();
    EXPECT_EQ(form->paramRowNames(), (QStringList{"VILLE", "MINI"}));
    // A parameter that has not been filled in reads as an empty string.
    EXPECT_EQ(form->paramValue(QStringLiteral("VILLE")), QString());
    form->setParamValue(QStringLiteral("VILLE"), QStringLiteral("Lyon"));
    form->setParamValue(QStringLiteral("MINI"), QStringLiteral("2"));
    form->btExecuteClick();
    // Lyon gives contacts 1 and 3, and the minimum of 2 leaves 3. The literal excludes neither, as
    // no contact bears that name.
    EXPECT_EQ(column(form, QStringLiteral("NUM_CT")), (QStringList{"3"}));
}

TEST_F(FreeQueryEditorTest, TheShippedQueryOpensFromTheQueriesFolderAndRuns)
{
    TFAM023A* form = openEditor();
    ASSERT_NE(form, nullptr);
    // Computed from the same base path that SetUp gave the session.
    const QString folder = TFAM023A::queriesFolder(resources.path() + u'/');
    EXPECT_EQ(form->SQLFiles->folder(), folder);
    // The temporary folder starts empty, so the queries folder must have been created on the way.
    EXPECT_TRUE(QDir(folder).exists());
    const QString sample = QStringLiteral(TAMRO_ANALYSIS_RESOURCES "/Stats/SQL/Liste des conseillers.sql");
    QString offeredFolder;
    // Stands in for the file dialog: it notes the folder offered and answers with the shipped
    // file, which lies elsewhere. It holds references to locals of this test, so it must not be
    // called after the test ends.
    form->SQLFiles->setChooser([&](ui::CodeEditorFiles::Purpose, const QString& start, const QString&, const QString&) {
        offeredFolder = start;
        return sample;
    });
    form->btOpenClick();
    EXPECT_EQ(offeredFolder, folder);
    // Opening a file fills the parameter rows by itself; there is no refresh click here.
    EXPECT_EQ(form->paramRowNames(), QStringList{"DEBUT"});
    form->setParamValue(QStringLiteral("DEBUT"), QStringLiteral("MAR"));
    form->btExecuteClick();
    EXPECT_EQ(column(form, QStringLiteral("NOM_CONS")), QStringList{"MARTIN"});
}

// The editor runs whatever the user wrote, under the user's account: a block
// or a procedure that would write is refused by the query window, and even
// one let through runs in a read-only transaction, so the server refuses the
// write; the editor keeps the text either way.
TEST_F(FreeQueryEditorTest, AStatementThatWouldWriteChangesNothing)
{
    // The suspend makes the procedure selectable, so an ordinary select is enough to run its
    // update.
    database->exec(QStringLiteral("create procedure P_TEST_RENAME_CONS returns (N integer) as begin "
                                  "update GEN_CONSEILLER set NOM_CONS = 'CHANGE'; N = row_count; suspend; end"));
    // Counted before anything runs. The check at the end counts the rows not named CHANGE, so a
    // deletion and a renaming would both make it fall short.
    const int advisers = database->scalar(QStringLiteral("select count(*) from GEN_CONSEILLER"));
    TFAM023A* form = openEditor();
    ASSERT_NE(form, nullptr);
    const QString procedure = QStringLiteral("select N from P_TEST_RENAME_CONS");
    const QString block = QStringLiteral("execute block returns (N integer) as begin "
                                         "delete from GEN_CONSEILLER; N = row_count; suspend; end");
    for (const QString& sql : {procedure, block}) {
        // Cleared for each statement, otherwise the second would find two messages.
        environment->messages.shown.clear();
        form->EditorSQL->setText(sql);
        form->btExecuteClick();
        EXPECT_EQ(environment->messages.shown.size(), 1) << sql.toStdString();
        EXPECT_FALSE(form->QData->active());
        EXPECT_EQ(form->EditorSQL->text(), sql);
    }
    // Lets the procedure past the window's own refusal, so that the server's refusal is what gets
    // tested.
    form->allowedProcedures = {QStringLiteral("P_TEST_RENAME_CONS")};
    form->EditorSQL->setText(procedure);
    try {
        form->btExecuteClick();
        // Reached when no exception came, which means that the update was accepted.
        ADD_FAILURE() << "the write ran";
    } catch (const db::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("read-only"), Qt::CaseInsensitive))
            << error.message().toStdString();
    }
    EXPECT_EQ(form->EditorSQL->text(), procedure);
    // A separate connection sees committed data, so the count tells what really stayed in the
    // database.
    const std::unique_ptr<db::Database> other = database->connect();
    db::Transaction reading(other.get());
    db::Query check(other.get(), &reading);
    check.setSql(QStringLiteral("select count(*) from GEN_CONSEILLER where NOM_CONS <> 'CHANGE'"));
    check.open();
    EXPECT_EQ(check.fields().at(0)->asInteger(), advisers);
    check.close();
    reading.commit();
}

} // namespace
