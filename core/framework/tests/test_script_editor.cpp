// The editor of one national stored script: loading it by name, compiling
// and running it on the shared engine, files, and what reaches the database.

#include "FormTestSupport.h"

#include "core/framework/URuoScriptEditor.h"
#include "core/framework/UFsScript.h"
#include "core/framework/UScriptMessageService.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/script/engine.h"
#include "platform/script/unit.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Start of a script that the fixture does not insert, so it has to be present in the test database
// beforehand.
const QString kDeliveredStart = QStringLiteral("program FS_TEL_ENTRANT;");

// Prepares two scripts of the same name at different levels, and sends the message boxes of
// scripts to the recorder in the form environment. The tests can then read what a script or the
// editor would have shown.
class ScriptEditorTest : public ::testing::Test {
protected:
    ScriptEditorTest()
    {
        script::Engine::setDefaultMessageService(&scriptMessages);
        // The preparation is static and would otherwise carry over from an earlier test.
        TFRuoScriptEditor::SetScriptPreparation({});
        // Both rows are named CALCUL, at levels ALL and 035, so a lookup or save by name alone
        // would be noticed. The doubled quotes are SQL escapes; the stored script has single ones.
        database.exec(QStringLiteral("insert into REF_SCRIPT (PELMOR_SCR, NOM_SCR, LIBELLE_SCR, SCRIPT_SCR) values "
                                     "('ALL', 'CALCUL', 'Calcul', 'begin ShowMessage(''calcul''); end.')"));
        database.exec(QStringLiteral("insert into REF_SCRIPT (PELMOR_SCR, NOM_SCR, SCRIPT_SCR) values "
                                     "('035', 'CALCUL', 'begin end.')"));
    }
    // The engine keeps a pointer to a member of this fixture. The destructor's body runs before
    // the members are destroyed, so the pointer is withdrawn in time.
    ~ScriptEditorTest() override { script::Engine::setDefaultMessageService(nullptr); }

    std::unique_ptr<TFRuoScriptEditor> loaded(const QString& name)
    {
        auto editor = std::make_unique<TFRuoScriptEditor>();
        editor->LoadScript(name);
        return editor;
    }
    // Reads a script back through a query and transaction separate from the editor's, to check the
    // table and not the editor's own dataset. A missing row gives an empty text, just as an empty
    // script would.
    QString stored(const QString& level, const QString& name)
    {
        db::Transaction transaction(database.connection.get());
        db::Query query(database.connection.get(), &transaction);
        query.setSql(QStringLiteral("select SCRIPT_SCR from REF_SCRIPT where PELMOR_SCR = :L and NOM_SCR = :N"));
        query.setParam(QStringLiteral("L"), level);
        query.setParam(QStringLiteral("N"), name);
        query.open();
        const QString text = query.isEmpty() ? QString() : query.field(0)->asString();
        query.close();
        transaction.commit();
        return text;
    }
    // Puts the text at the very start, so what is typed last stands before what was typed earlier.
    static void type(ui::CodeEditor& editor, const QString& text)
    {
        editor.setCursorPosition(0, 0);
        editor.insert(text); // through Scintilla, as the keyboard's text arrives
    }

    // The order of these members matters: the environment is initialised with the database's
    // connection and must be declared after it.
    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    TScriptMessageService scriptMessages;
};

} // namespace

TEST_F(ScriptEditorTest, LoadsTheNationalRowOfTheNameAndListsTheEnginesDeclarations)
{
    // The class is registered before the editor is created, so that it is there when the tree is
    // filled.
    script::Unit::global().addClass(QStringLiteral("TEditorProbe"), QStringLiteral("TPersistent"));
    auto editor = loaded(QStringLiteral("CALCUL"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("RUO Script Editor"));
    ASSERT_TRUE(editor->QScript->active());
    // Row 035 has the same name, so this confirms that the national row was picked.
    EXPECT_EQ(editor->QScript->fieldByName(QStringLiteral("PELMOR_SCR"))->asString(), QStringLiteral("ALL"));
    EXPECT_EQ(editor->MemoScript->text(), QStringLiteral("begin ShowMessage('calcul'); end."));
    EXPECT_EQ(editor->MemoScript->undoDepth(), 100);
    EXPECT_EQ(editor->MemoScript->language(), ui::CodeEditor::Language::Pascal);

    editor->LoadScript(QStringLiteral("FS_TEL_ENTRANT"));
    EXPECT_TRUE(editor->MemoScript->text().startsWith(kDeliveredStart));

    QTreeWidget* tree = editor->tvClasses;
    ASSERT_GE(tree->topLevelItemCount(), 4);
    QTreeWidgetItem* classes = tree->topLevelItem(0);
    EXPECT_EQ(classes->text(0), QStringLiteral("Classes"));
    EXPECT_TRUE(classes->isExpanded());
    // The probe is searched for by its text, since its position depends on which other classes the
    // engine knows.
    bool probeListed = false;
    for (int i = 0; i < classes->childCount(); ++i) {
        probeListed |= classes->child(i)->text(0) == QStringLiteral("TEditorProbe (TPersistent)");
        if (classes->child(i)->childCount() > 0)
            EXPECT_TRUE(classes->child(i)->isExpanded());
    }
    EXPECT_TRUE(probeListed);
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Fonctions"));
    EXPECT_GT(tree->topLevelItem(1)->childCount(), 0); // the run-time library
}

TEST_F(ScriptEditorTest, CompileAndRunGoThroughTheApplicationsPreparation)
{
    int prepared = 0;
    // The callback counts its calls and empties the shared engine, as an application might before
    // loading its own objects. It refers to a local variable, so it is removed again before the
    // test ends.
    TFRuoScriptEditor::SetScriptPreparation([&prepared] {
        ++prepared;
        SharedScriptEngine().clear();
    });
    auto editor = loaded(QStringLiteral("CALCUL"));
    editor->btCompileClick();
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("Compilation réussie"));
    editor->btRunClick();
    // One call comes from compiling and one from running: a run prepares the engine again and does
    // not rely on the earlier compilation.
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(environment.messages.lastText(), QStringLiteral("calcul"));
    TFRuoScriptEditor::SetScriptPreparation({});
}

TEST_F(ScriptEditorTest, RunningAScriptThatDoesNotCompileShowsTheErrorAndRunsNothing)
{
    auto editor = loaded(QStringLiteral("CALCUL"));
    // The faulty assignment comes after a valid ShowMessage. If the script were run up to the
    // error, "ran" would appear as a message of its own, so a single error message proves that
    // nothing ran.
    editor->MemoScript->setText(QStringLiteral("begin\n  ShowMessage('ran');\n  x := ;\nend."));
    editor->btRunClick();
    ASSERT_EQ(environment.messages.shown.size(), 1);
    EXPECT_EQ(environment.messages.shown.front().kind, ui::MessageKind::Error);
    EXPECT_EQ(environment.messages.lastText(), SharedScriptEngine().errorMessage());
    EXPECT_FALSE(environment.messages.lastText().isEmpty());
}

TEST_F(ScriptEditorTest, CancelAfterAnEditLeavesTheRowUnchanged)
{
    auto editor = loaded(QStringLiteral("CALCUL"));
    editor->show();
    // Typing alone puts the dataset into edit mode, which gives Cancel something to discard.
    type(*editor->MemoScript, QStringLiteral("{ changé }\n"));
    EXPECT_TRUE(editor->QScript->isEditing());
    editor->btAnnuler->click();
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    // Cancel must also end the editor's transaction, not just close the window.
    EXPECT_FALSE(editor->trScript->active());
    EXPECT_EQ(stored(QStringLiteral("ALL"), QStringLiteral("CALCUL")),
              QStringLiteral("begin ShowMessage('calcul'); end."));
}

TEST_F(ScriptEditorTest, SaveWritesTheNationalRowOnlyAndOkCloses)
{
    auto editor = loaded(QStringLiteral("CALCUL"));
    editor->show();
    type(*editor->MemoScript, QStringLiteral("{ v2 }\n"));
    editor->btEnregFormClick();
    EXPECT_EQ(stored(QStringLiteral("ALL"), QStringLiteral("CALCUL")),
              QStringLiteral("{ v2 }\nbegin ShowMessage('calcul'); end."));
    // The row of the same name at level 035 must keep its text, which a save by name alone would
    // overwrite.
    EXPECT_EQ(stored(QStringLiteral("035"), QStringLiteral("CALCUL")), QStringLiteral("begin end."));
    EXPECT_TRUE(editor->QScript->active()); // opened again for the next edit

    type(*editor->MemoScript, QStringLiteral("{ v3 }\n"));
    editor->btOK->click();
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    // The second edit was typed in front of the first, so both are in the saved text, the newer
    // one leading.
    EXPECT_TRUE(stored(QStringLiteral("ALL"), QStringLiteral("CALCUL")).startsWith(QStringLiteral("{ v3 }\n{ v2 }")));
}

TEST_F(ScriptEditorTest, AScriptLongerThanItsColumnIsRefusedBeforePosting)
{
    auto editor = loaded(QStringLiteral("CALCUL"));
    editor->show();
    // The typed text is 5003 characters long: 5000 letters, two braces and a line break. With the
    // 33 characters of the loaded script this makes the 5036 named in the message.
    type(*editor->MemoScript, QStringLiteral("{%1}\n").arg(QString(5000, u'x')));
    editor->btOK->click();
    EXPECT_EQ(environment.messages.lastText(),
              TFRuoScriptEditor::ScriptTooLongMessage(int(editor->MemoScript->text().size())));
    EXPECT_TRUE(environment.messages.lastText().startsWith(QStringLiteral("Le script compte 5036 caractères")));
    EXPECT_TRUE(editor->isVisible()); // still open with the text to shorten
    // The refusal comes before posting, so the edit stays pending and the user loses no text.
    EXPECT_TRUE(editor->QScript->isEditing());
    EXPECT_EQ(stored(QStringLiteral("ALL"), QStringLiteral("CALCUL")),
              QStringLiteral("begin ShowMessage('calcul'); end."));
}

TEST_F(ScriptEditorTest, OpeningAFileReplacesTheTextAndPutsTheRowInEdit)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calcul.pas"));
    // The accented letters show that writing and reading a file use the same encoding.
    ui::CodeEditorFiles::writeFile(path, QStringLiteral("begin ShowMessage('élevé'); end."));
    auto editor = loaded(QStringLiteral("CALCUL"));
    QString filter;
    QString suffix;
    // The chooser stands in for the file dialog. It records the filter and suffix it is offered
    // and returns a fixed path.
    editor->files().setChooser([&](ui::CodeEditorFiles::Purpose, const QString&, const QString& f, const QString& s) {
        filter = f;
        suffix = s;
        return path;
    });
    editor->btOpenClick();
    EXPECT_EQ(filter, QStringLiteral("Ficher script RUO (*.pas)"));
    EXPECT_EQ(suffix, QStringLiteral("pas"));
    EXPECT_EQ(editor->MemoScript->text(), QStringLiteral("begin ShowMessage('élevé'); end."));
    // Text loaded from a file must count as an edit just like typing, or a later save would have
    // nothing to post.
    EXPECT_TRUE(editor->QScript->isEditing());

    const QString saved = folder.filePath(QStringLiteral("copie.pas"));
    editor->files().setChooser([&](auto...) { return saved; });
    editor->btSaveClick();
    EXPECT_EQ(ui::CodeEditorFiles::readFile(saved), QStringLiteral("begin ShowMessage('élevé'); end."));
}
