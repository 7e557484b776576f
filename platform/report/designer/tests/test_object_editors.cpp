/*
 * Opens the designer's editors for rich text, pictures and the script on one shared template, and
 * checks what accepting or leaving them writes into the document. An editor is created for an
 * object by name, changed through its own methods or widgets, then accepted; the result is read
 * from the document and the undo count. The script has no dialog: leaving its tab compiles it, and
 * an error brings the user back to the line at fault.
 */
#include "platform/report/designer/design_object_item.h"
#include "platform/report/designer/design_page_scene.h"
#include "platform/report/designer/designer.h"
#include "platform/ui/code_editor.h"
#include "platform/report/designer/picture_editor.h"
#include "platform/report/designer/rich_text_editor.h"
#include "platform/report/designer/tests/designer_test_support.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace report;
using report::test::designerDataPath;
using report::test::twoBandTemplate;

namespace {

// In RTF one space ends a control word, so of the two after \b0 the second is text and the plain
// form reads "Bonjour le monde".
const QString kRtf =
    QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Bonjour \\b le\\b0  monde\\par}");

class ObjectEditorsTest : public ::testing::Test {
protected:
    // Both objects join band 0 before the template is set, so adding them is not an undo step.
    ObjectEditorsTest()
    {
        ReportTemplate reportTemplate = twoBandTemplate();
        ReportObject rich;
        rich.kind = ObjectKind::RichText;
        rich.name = QStringLiteral("Rich1");
        rich.width = 200;
        rich.height = 40;
        rich.text = kRtf;
        ReportObject picture;
        picture.kind = ObjectKind::Picture;
        picture.name = QStringLiteral("Picture1");
        picture.left = 220;
        picture.width = 80;
        picture.height = 40;
        reportTemplate.pages[0].bands[0].objects.push_back(rich);
        reportTemplate.pages[0].bands[0].objects.push_back(picture);
        designer.document().setTemplate(reportTemplate);
    }
    const ReportObject& object(const QString& name) { return *designer.document().object(name); }

    Designer designer;
};

} // namespace

TEST_F(ObjectEditorsTest, RichTextUntouchedKeepsItsRtfAndAnEditIsOneStep)
{
    auto untouched = designer.createRichTextEditor(QStringLiteral("Rich1"));
    EXPECT_TRUE(untouched->editor()->toPlainText().contains(QLatin1String("Bonjour le monde")));
    // Accepting without an edit must not write the RTF afresh: the stored string is compared with
    // the original character for character.
    untouched->accept();
    EXPECT_EQ(object(QStringLiteral("Rich1")).text, kRtf);
    EXPECT_EQ(designer.document().undoStack().count(), 0);

    auto edited = designer.createRichTextEditor(QStringLiteral("Rich1"));
    QTextCursor cursor(edited->editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" entier"));
    edited->accept();
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    // An edited text must still be stored as RTF, not as the plain text or HTML that a Qt document
    // can also give.
    EXPECT_TRUE(object(QStringLiteral("Rich1")).text.startsWith(QLatin1String("{\\rtf")));
    EXPECT_TRUE(object(QStringLiteral("Rich1")).text.contains(QLatin1String("entier")));
    designer.document().undoStack().undo();
    EXPECT_EQ(object(QStringLiteral("Rich1")).text, kRtf);
}

TEST_F(ObjectEditorsTest, APictureComesFromAFileKeptInTheTemplateOrFromAField)
{
    auto editor = designer.createPictureEditor(QStringLiteral("Picture1"));
    // The returned optional carries a value when the file cannot be used and is empty on success.
    EXPECT_TRUE(editor->chooseFile(QStringLiteral("/nulle/part.png")).has_value());
    const QString logo = designerDataPath(QStringLiteral("logo.png"));
    EXPECT_FALSE(editor->chooseFile(logo).has_value());
    editor->accept();
    QFile file(logo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The template keeps the file's own bytes, neither decoded nor encoded again.
    EXPECT_EQ(object(QStringLiteral("Picture1")).pictureData, file.readAll());
    EXPECT_EQ(designer.document().undoStack().count(), 1);
    // The canvas shows the picture now that its bytes are known.
    const PreparedItem drawn = DesignObjectItem::preparedItem(object(QStringLiteral("Picture1")));
    EXPECT_FALSE(drawn.picture.isEmpty());

    auto field = designer.createPictureEditor(QStringLiteral("Picture1"));
    field->chooseField(QStringLiteral("QSuivi"), QStringLiteral("LOGO"));
    field->accept();
    EXPECT_EQ(object(QStringLiteral("Picture1")).dataSetName, QStringLiteral("QSuivi"));
    EXPECT_EQ(object(QStringLiteral("Picture1")).dataFieldName, QStringLiteral("LOGO"));
    // The two sources exclude each other: choosing a field drops the embedded bytes.
    EXPECT_TRUE(object(QStringLiteral("Picture1")).pictureData.isEmpty());
}

TEST_F(ObjectEditorsTest, CodePageGivesTheErrorsLineAndColumnAndKeepsTheTextAsTyped)
{
    QTabBar* tabs = designer.pageTabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Code"));
    designer.showCode();
    // The third line lacks an expression after the assignment, which gives the error a known line.
    const QString typed = QStringLiteral("begin\n  set('V_NUM_SUIVI', 12);\n  Memo1.Text := ;\nend.");
    designer.codeEditor()->setText(typed);
    designer.setCurrentPage(0); // leaving the page compiles
    EXPECT_EQ(tabs->currentIndex(), 1); // back on the error
    EXPECT_TRUE(designer.statusText().startsWith(QLatin1String("Erreur ligne 3, colonne ")))
        << designer.statusText().toStdString();
    int line = 0;
    int index = 0;
    designer.codeEditor()->getCursorPosition(&line, &index);
    // The editor counts lines from 0 and the message from 1, so 2 here is the "ligne 3" of the
    // status text.
    EXPECT_EQ(line, 2);
    // The script is stored as a list of lines, and stored even though it does not compile, so no
    // typing is lost.
    EXPECT_EQ(designer.document().reportTemplate().script, typed.split(QLatin1Char('\n')));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("script.fr3"));
    ASSERT_TRUE(designer.saveAs(path));
    Designer reloaded;
    ASSERT_TRUE(reloaded.open(path));
    EXPECT_EQ(reloaded.codeEditor()->text(), typed);

    designer.codeEditor()->setText(QStringLiteral("begin\n  set('V_NUM_SUIVI', 12);\nend."));
    EXPECT_TRUE(designer.compileScript());
    EXPECT_TRUE(designer.statusText().isEmpty());
    designer.setCurrentPage(0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // One undo must bring back the whole earlier script, and the open code editor must show it.
    designer.document().undoStack().undo();
    EXPECT_EQ(designer.codeEditor()->text(), typed);
}
