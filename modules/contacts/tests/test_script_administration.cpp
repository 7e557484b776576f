// The script administration: the list of the scripts that apply, and the
// editor of one script with its departmental copy, its tabs, its check by
// compiling and its files, on a real database.

#include "modules/contacts/UAM007A.h"
#include "modules/contacts/UAM007B.h"

#include "FormTestSupport.h"
#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormServices.h"
#include "core/framework/URuoScriptEditor.h"
#include "core/framework/UStandInMainWindow.h"
#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The least the two forms need from their services: the test connection and a yes to each access
// and module question. Parameters and options are not kept, so GetParam gives an empty text and
// GetOption false whatever was set before.
class DatabaseOnlyServices : public TFormServices {
public:
    explicit DatabaseOnlyServices(db::Database* database) : m_database(database) {}
    db::Database* database() override { return m_database; }
    QString GetParam(const QString&) override { return {}; }
    void SetParam(const QString&, const QString&) override {}
    bool AllowAccess(const QString&, int) override { return true; }
    bool ModuleActive(const QString&) override { return true; }
    qint64 sessionNumber() override { return 1; }
    bool GetOption(const QString&) override { return false; }
    void SetOption(const QString&, bool) override {}

private:
    // Borrowed, not owned: the fixture keeps the connection alive longer than this object.
    db::Database* m_database;
};

// Used both as stored text and as compiler input, so it has to remain a script that compiles.
const QString kNationalCalcul = QStringLiteral("begin\n  Exploitation.UTAF_EXP := 1.5;\nend.");

// The installation is in department 35; CALCUL is national only, MARGE has
// the department's copy.
class ScriptAdministrationTest : public ::testing::Test {
protected:
    ScriptAdministrationTest()
        : path(testdb::EmbeddedTestDatabase::freshCopy()),
          database(testdb::EmbeddedTestDatabase::connect(path)),
          services(database.get())
    {
        // The department is set as 35 in the session and through the postcode 35000, while the
        // script rows carry the three-character level 035.
        Session::current().departmentCode = QStringLiteral("35");
        testdb::execute(*database, QStringLiteral("update APP_ENTREPRISE set CODE_POSTAL_ENT = '35000'"));
        addScript(QStringLiteral("ALL"), QStringLiteral("CALCUL"), QStringLiteral("Calcul des UTA"), kNationalCalcul);
        addScript(QStringLiteral("ALL"), QStringLiteral("MARGE"), QStringLiteral("Marge"),
                  QStringLiteral("begin end."));
        addScript(QStringLiteral("035"), QStringLiteral("MARGE"), QStringLiteral("Marge 35"),
                  QStringLiteral("begin { 35 } end."));
        // The environment and the message service only keep pointers to members of this fixture,
        // so the destructor has to take them back before those members go.
        TFormEnvironment::current().mainWindow = &main;
        TFormEnvironment::current().services = &services;
        // Messages are recorded instead of shown. A test queues its answers before the action that
        // asks, then reads the texts from the recorder.
        ui::setMessageService(&messages);
    }
    ~ScriptAdministrationTest() override
    {
        ui::setMessageService(nullptr);
        TFormEnvironment::current().mainWindow = nullptr;
        TFormEnvironment::current().services = nullptr;
    }

    // Each row gets the same example and base text, which is what the tab test expects to read
    // whichever script it opens.
    void addScript(const QString& level, const QString& name, const QString& label, const QString& text)
    {
        testdb::execute(*database,
                        QStringLiteral("insert into REF_SCRIPT (PELMOR_SCR, NOM_SCR, LIBELLE_SCR, SCRIPT_SCR, "
                                       "EXEMPLE_SCR, BASE_SCR) values (?, ?, ?, ?, ?, ?)"),
                        {level, name, label, text, QStringLiteral("{ exemple }"), QStringLiteral("{ base }")});
    }
    // An invalid result means that there is no such row, which is how the tests tell a script that
    // was never written or was deleted from one with an empty text. The column name goes into the
    // SQL text because it cannot be bound.
    QVariant stored(const QString& level, const QString& name, const QString& column = QStringLiteral("SCRIPT_SCR"))
    {
        return testdb::firstValue(
            *database, QStringLiteral("select %1 from REF_SCRIPT where PELMOR_SCR = ? and NOM_SCR = ?").arg(column),
            {level, name});
    }
    // Uses show(), which returns at once, so the test keeps control and can press the buttons
    // itself. The level is ALL for the national script or 035 for the department's.
    std::unique_ptr<TFAM007A> editorOn(const QString& name, const QString& level)
    {
        auto editor = std::make_unique<TFAM007A>();
        editor->show();
        editor->ShowScript(name, level);
        return editor;
    }
    // Inserts at the very start, so the typed text comes before the old one: "{ 35 }" and a line
    // break, then the script as it was.
    static void type(ui::CodeEditor& editor, const QString& text)
    {
        editor.setCursorPosition(0, 0);
        editor.insert(text);
    }

    // Members are initialised in this order: the connection needs the path, and the services need
    // the connection. Moving them would hand the services a pointer that is not set yet.
    QString path;
    std::unique_ptr<db::Database> database;
    DatabaseOnlyServices services;
    TStandInMainWindow main;
    ui::MessageRecorder messages;
};

} // namespace

TEST_F(ScriptAdministrationTest, ListShowsOneLevelPerNameWithItsLevelText)
{
    TFAM007B list;
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Choix du Script à éditer"));
    EXPECT_EQ(list.lbEntete->text(), TFAM007B::HeaderText);
    EXPECT_FALSE(list.btVoirTout->isVisible());
    ASSERT_TRUE(list.QScripts->active());
    // Browsing the list must not leave the query in edit mode.
    EXPECT_FALSE(list.trScripts->active() && list.QScripts->isEditing());
    QStringList rows;
    for (list.QScripts->first(); !list.QScripts->eof(); list.QScripts->next())
        rows << list.QScripts->fieldByName(QStringLiteral("NOM_SCR"))->asString() + u'/'
                + list.QScripts->fieldByName(QStringLiteral("NIVEAU"))->asString();
    // MARGE has two rows in the table, but only the department's is listed because it replaces the
    // national one. FS_TEL_ENTRANT is not added by the fixture; it comes with the fresh database.
    EXPECT_EQ(rows,
              (QStringList{QStringLiteral("CALCUL/Script National"), QStringLiteral("FS_TEL_ENTRANT/Script National"),
                           QStringLiteral("MARGE/Script du département 035")}));
    QStringList titles;
    for (int i = 0; i < list.dbgScripts->Columns().Count(); ++i)
        titles << list.dbgScripts->Columns()[i]->Title()->Caption();
    // The first column has no title: it holds the picture.
    EXPECT_EQ(titles,
              (QStringList{QString(), QStringLiteral("Nom"), QStringLiteral("Libellé"), QStringLiteral("Niveau")}));

    // The button is hidden here, so its handler is called directly.
    list.btVoirToutClick();
    EXPECT_EQ(list.QScripts->recordCount(), 4); // both levels of MARGE
    list.btFermer->click();
    // Closing the list must also end its read transaction.
    EXPECT_FALSE(list.trScripts->active());
}

TEST_F(ScriptAdministrationTest, TheEditAndCloseButtonsShowTheirPictures)
{
    TFAM007B list;
    // Pairs each button with the number of the picture it must show. The helper returns the faults
    // it finds, so an empty list means success.
    EXPECT_EQ(formtest::pictureFaults(list, {{"btEditer", 66}, {"btFermer", 121}}), QStringList());
}

TEST_F(ScriptAdministrationTest, EveryRowShowsTheScriptPictureInItsFirstColumn)
{
    TFAM007B list;
    list.resize(700, 400);
    list.show();
    // Lets the layout and the first paint happen, so that the cell positions and the grabbed image
    // agree.
    QApplication::processEvents();
    ASSERT_TRUE(list.QScripts->active());
    const int rows = list.QScripts->recordCount();
    ASSERT_EQ(rows, 3);
    const QImage picture = list.dbgScripts->viewport()->grab().toImage();
    EXPECT_TRUE(
        picture.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("scripts-list.png"))));
    // The pixel count below would accept any drawing, so this first makes sure that the script's
    // own picture was loaded.
    EXPECT_FALSE(ui::MenuImages::instance().isStandIn(ui::MenuImages::instance().icon(TFAM007B::ScriptImage)));
    // The picture's column is found by its width, 16 to 39 pixels, among the first three grid
    // columns, so the test does not depend on a fixed index.
    int pictureColumn = -1;
    for (int col = 0; col < 3 && pictureColumn < 0; ++col)
        if (list.dbgScripts->cellRect(col, 1).width() >= 16 && list.dbgScripts->cellRect(col, 1).width() < 40)
            pictureColumn = col;
    ASSERT_GE(pictureColumn, 0);
    // Grid row 0 holds the titles, so the records are rows 1 to 3.
    for (int row = 1; row <= rows; ++row) {
        const QRect cell = list.dbgScripts->cellRect(pictureColumn, row).intersected(picture.rect());
        ASSERT_FALSE(cell.isEmpty()) << row;
        // Inside the cell's edges, pixels of another colour than the row's are the picture's.
        const QColor background = picture.pixelColor(cell.left() + 2, cell.top() + 2);
        int drawn = 0;
        for (int y = cell.top() + 2; y <= cell.bottom() - 2; ++y)
            for (int x = cell.left() + 2; x <= cell.right() - 2; ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // A pixel counts when its brightness or its hue is more than 40 away from the
                // background's. Qt gives hue -1 to greys, so on a white row a blue pixel of hue
                // 240 counts, while a light grey of value 230 does not: it is 25 darker and has
                // the same hue.
                if (qAbs(pixel.value() - background.value()) > 40 || qAbs(pixel.hue() - background.hue()) > 40)
                    ++drawn;
            }
        // The threshold of 20 keeps a few stray pixels from passing for a picture.
        EXPECT_GT(drawn, 20) << "row " << row << " shows no picture";
    }
}

TEST_F(ScriptAdministrationTest, EditOpensTheEditorOnTheRowAndReadsTheListAgainAfterwards)
{
    TFAM007B list;
    list.show();
    ASSERT_TRUE(list.QScripts->locate(QStringLiteral("NOM_SCR"), QStringLiteral("MARGE")));
    QString caption;
    QString level;
    // btEditerClick blocks while the editor is open, so the steps inside it are queued beforehand.
    // The timer fires once the dialog's own event loop runs, and the captured locals are still
    // alive then.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TFAM007A*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        caption = editor->windowTitle();
        level = editor->edNiveau->text();
        // The department's copy goes: the list falls back on the national script.
        messages.answers << ui::MessageAnswer::Yes;
        // Deleting asks for confirmation, so the Yes has to be queued before this call.
        editor->btSupprimerClick();
        // Ends the modal dialog, which lets btEditerClick return and read the list again.
        editor->reject();
    });
    list.btEditerClick();
    EXPECT_EQ(caption, QStringLiteral("Editeur de script : MARGE"));
    EXPECT_EQ(level, QStringLiteral("Script du département 035"));
    ASSERT_TRUE(list.QScripts->active());
    // The list must come back to the same name although the row it stood on is gone: MARGE is now
    // the national row.
    EXPECT_EQ(list.QScripts->fieldByName(QStringLiteral("NOM_SCR"))->asString(), QStringLiteral("MARGE"));
    EXPECT_EQ(list.QScripts->fieldByName(QStringLiteral("NIVEAU"))->asString(), QStringLiteral("Script National"));
}

TEST_F(ScriptAdministrationTest, ANationalScriptCannotBeSavedAndCopiesToTheDepartment)
{
    auto editor = editorOn(QStringLiteral("CALCUL"), QStringLiteral("ALL"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editeur de script : CALCUL"));
    EXPECT_EQ(editor->edNiveau->text(), QStringLiteral("Script National"));
    EXPECT_TRUE(editor->edNiveau->isReadOnly());
    EXPECT_EQ(editor->MemoScript->text(), kNationalCalcul);
    EXPECT_FALSE(editor->btEnregistrer->isEnabled());
    EXPECT_FALSE(editor->btSupprimer->isEnabled());
    EXPECT_TRUE(editor->btCreer->isEnabled());

    // Creating only turns the editor into a department copy in memory. Nothing reaches the table
    // until the save below.
    editor->btCreer->click();
    EXPECT_EQ(editor->edNiveau->text(), QStringLiteral("Script du département 035"));
    EXPECT_TRUE(editor->btEnregistrer->isEnabled());
    EXPECT_FALSE(editor->btCreer->isEnabled());
    EXPECT_FALSE(stored(QStringLiteral("035"), QStringLiteral("CALCUL")).isValid()) << "written on save only";

    type(*editor->MemoScript, QStringLiteral("{ 35 }\n"));
    editor->btEnregistrer->click();
    EXPECT_EQ(stored(QStringLiteral("035"), QStringLiteral("CALCUL")).toString(),
              QStringLiteral("{ 35 }\n") + kNationalCalcul);
    // The copy also takes over the national label, which was never typed in the editor.
    EXPECT_EQ(stored(QStringLiteral("035"), QStringLiteral("CALCUL"), QStringLiteral("LIBELLE_SCR")).toString(),
              QStringLiteral("Calcul des UTA"));
    // Saving the copy must leave the national row as it was.
    EXPECT_EQ(stored(QStringLiteral("ALL"), QStringLiteral("CALCUL")).toString(), kNationalCalcul);
    EXPECT_TRUE(editor->trScript->active()); // committed, and kept
}

TEST_F(ScriptAdministrationTest, DeletingTheDepartmentsScriptReturnsToTheNationalOne)
{
    auto editor = editorOn(QStringLiteral("MARGE"), QStringLiteral("035"));
    EXPECT_EQ(editor->MemoScript->text(), QStringLiteral("begin { 35 } end."));
    // Answers No first: the question must be asked and the row must survive it.
    messages.answers << ui::MessageAnswer::No;
    editor->btSupprimer->click();
    EXPECT_EQ(messages.lastText(), TFAM007A::DeleteQuestion);
    EXPECT_TRUE(stored(QStringLiteral("035"), QStringLiteral("MARGE")).isValid());

    messages.answers << ui::MessageAnswer::Yes;
    editor->btSupprimer->click();
    EXPECT_FALSE(stored(QStringLiteral("035"), QStringLiteral("MARGE")).isValid());
    // With the department's row gone, the editor loads the national script in its place instead of
    // closing or going blank.
    EXPECT_EQ(editor->edNiveau->text(), QStringLiteral("Script National"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editeur de script : MARGE"));
    EXPECT_EQ(editor->MemoScript->text(), QStringLiteral("begin end."));
}

TEST_F(ScriptAdministrationTest, BaseAndExampleCannotBeEditedLoadedOrSaved)
{
    auto editor = editorOn(QStringLiteral("MARGE"), QStringLiteral("035"));
    int asked = 0;
    // Counts how often a file is asked for and answers with an empty path, as a cancelled dialog
    // would. The generic arguments let one function serve both loading and saving.
    const auto chooser = [&asked](auto...) {
        ++asked;
        return QString();
    };
    editor->loadFiles().setChooser(chooser);
    editor->saveFiles().setChooser(chooser);
    for (int tab : {TFAM007A::TabBase, TFAM007A::TabExemple}) {
        editor->tcScript->setCurrentIndex(tab);
        EXPECT_EQ(editor->MemoScript->text(), tab == TFAM007A::TabBase ? "{ base }" : "{ exemple }");
        EXPECT_TRUE(editor->MemoScript->isReadOnly());
        EXPECT_FALSE(editor->tbScript->isEnabled());
        // The disabled toolbar would swallow a click, so the handlers are called directly. This
        // shows that they refuse by themselves on these two tabs.
        editor->btChargerClick();
        editor->btSauverClick();
    }
    EXPECT_EQ(asked, 0);
    editor->tcScript->setCurrentIndex(TFAM007A::TabScript);
    EXPECT_FALSE(editor->MemoScript->isReadOnly());
    EXPECT_TRUE(editor->tbScript->isEnabled());
    editor->btChargerClick();
    // The same handler does ask once the Script tab is back, so the zero above comes from the tab
    // and not from a chooser that was never connected.
    EXPECT_EQ(asked, 1);
}

TEST_F(ScriptAdministrationTest, LeavingTheScriptTabKeepsTheEditAndCloseDropsIt)
{
    auto editor = editorOn(QStringLiteral("MARGE"), QStringLiteral("035"));
    type(*editor->MemoScript, QStringLiteral("{ modifié }\n"));
    editor->tcScript->setCurrentIndex(TFAM007A::TabBase);
    editor->tcScript->setCurrentIndex(TFAM007A::TabScript);
    // Changing tab reuses the one editor for another text, so the edit has to be put aside on
    // leaving and brought back on return.
    EXPECT_EQ(editor->MemoScript->text(), QStringLiteral("{ modifié }\nbegin { 35 } end."));
    editor->btFermer->click();
    // Closing without saving must leave the stored script unchanged.
    EXPECT_EQ(stored(QStringLiteral("035"), QStringLiteral("MARGE")).toString(), QStringLiteral("begin { 35 } end."));
}

TEST_F(ScriptAdministrationTest, CompilingReportsSuccessOrTheLineAndColumnOfTheError)
{
    auto editor = editorOn(QStringLiteral("CALCUL"), QStringLiteral("ALL"));
    // A national script can be compiled even though it cannot be saved.
    editor->btCompiler->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Compilation réussie"));

    editor->MemoScript->setText(QStringLiteral("begin\n  Exploitation.UTAF_EXP := 1;\n  x := ;\nend."));
    editor->btCompiler->click();
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().kind, ui::MessageKind::Error);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Erreur de compilation :\r\n\r\nLigne [3:")))
        << messages.lastText().toStdString();
}

TEST_F(ScriptAdministrationTest, AScriptNamingALibraryLeftOutFailsToCompileBeforeAnythingRuns)
{
    auto editor = editorOn(QStringLiteral("CALCUL"), QStringLiteral("ALL"));
    editor->MemoScript->setText(QStringLiteral("var f: TForm;\nbegin\n  ShowMessage('lancé');\nend."));
    editor->btCompiler->click();
    // A single message proves that the script did not run: had it started, ShowMessage would have
    // added its own.
    ASSERT_EQ(messages.shown.size(), 1);
    // Column 8 is where TForm begins in "var f: TForm;", counting from 1.
    EXPECT_EQ(messages.lastText(),
              QStringLiteral("Erreur de compilation :\r\n\r\nLigne [1:8] : Identificateur inconnu : TForm"));
}

TEST_F(ScriptAdministrationTest, AScriptLongerThanItsColumnIsRefusedWithTheMessage)
{
    auto editor = editorOn(QStringLiteral("MARGE"), QStringLiteral("035"));
    // The length of 5000 exceeds what the column takes, and the message names it.
    editor->MemoScript->setText(QString(5000, u'x'));
    editor->btEnregistrer->click();
    EXPECT_EQ(messages.lastText(), TFRuoScriptEditor::ScriptTooLongMessage(5000));
    EXPECT_EQ(stored(QStringLiteral("035"), QStringLiteral("MARGE")).toString(), QStringLiteral("begin { 35 } end."));
    // Nor can the text leave its tab.
    editor->tcScript->setCurrentIndex(TFAM007A::TabBase);
    // The refused text keeps its tab: the index returns to Script and the 5000 characters are
    // still there to be shortened, not cut or lost.
    EXPECT_EQ(editor->tcScript->currentIndex(), TFAM007A::TabScript);
    EXPECT_EQ(editor->MemoScript->text().size(), 5000);
}

TEST_F(ScriptAdministrationTest, FilesStartInTheScriptsFolderAndKeepAccents)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("marge.pas"));
    auto editor = editorOn(QStringLiteral("MARGE"), QStringLiteral("035"));
    editor->MemoScript->setText(QStringLiteral("begin ShowMessage('Marge brute élevée'); end."));
    QString startFolder;
    QString filter;
    // Stands in for the file dialog: it notes the folder and filter it is offered and always picks
    // the temporary file.
    editor->saveFiles().setChooser(
        [&](ui::CodeEditorFiles::Purpose, const QString& start, const QString& f, const QString&) {
            startFolder = start;
            filter = f;
            return path;
        });
    editor->btSauverClick();
    EXPECT_EQ(startFolder, Session::current().resourcesFolder + QStringLiteral("Scripts/"));
    EXPECT_EQ(filter, QStringLiteral("Fichier Pascal Script (*.pas)"));

    // Emptied so that the text compared below can only have come from the file. Its accented
    // letters show that writing and reading use the same encoding.
    editor->MemoScript->setText(QString());
    editor->loadFiles().setChooser([&](auto...) { return path; });
    editor->btChargerClick();
    EXPECT_EQ(editor->MemoScript->text(), QStringLiteral("begin ShowMessage('Marge brute élevée'); end."));
}

TEST_F(ScriptAdministrationTest, KeepsAScreenshotOfTheEditorOnAHighlightedScript)
{
    auto editor = editorOn(QStringLiteral("FS_TEL_ENTRANT"), QStringLiteral("ALL"));
    editor->resize(900, 600);
    QApplication::processEvents();
    const QImage image = editor->grab().toImage();
    const QString folder = QString::fromLocal8Bit(qgetenv("TAMRO_BINARY_DIR"));
    // Goes to the build folder when TAMRO_BINARY_DIR is set and to the system's temporary folder
    // otherwise. Saving does not create the folder, so a missing one fails the test.
    const QString target = folder.isEmpty() ? QDir::tempPath() : folder + QStringLiteral("/modules/contacts");
    ASSERT_TRUE(image.save(QDir(target).filePath(QStringLiteral("script_editor_TFAM007A.png"))));
}
