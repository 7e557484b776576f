/*
 * Checks the letter editor from its ruler arithmetic up to its printed pages. The arithmetic is
 * tested on plain numbers, while the other tests share a fixture that binds the editor to a
 * one-record memory table holding an RTF letter. Typing puts that table in edit state, Valider
 * posts the editor's RTF into the field, and Reload reads the field back, so the editor's text,
 * its change flag and the table's state are often checked together. The fixture sets
 * GlobalFunction before it creates the frame and clears it after the frame is gone.
 */
#include "modules/contacts/RulerGeometry.h"
#include "modules/contacts/UFrmRTF.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/richtext/conversions.h"
#include "platform/ui/db_rich_edit.h"
#include "platform/ui/spell_highlighter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

namespace {

TEST(RulerGeometry, MarkersClampsAndPageWidths)
{
    using namespace RulerGeometry;
    EXPECT_EQ(FirstMarkerLeft(0), 2);
    EXPECT_EQ(FirstMarkerLeft(10), 15); // trunc(13.33) + 2
    // The left marker is placed from the sum of both indents: 20 + 10 = 30, times 4/3 is 40, plus
    // the offset of 2 gives 42.
    EXPECT_EQ(LeftMarkerLeft(20, 10), 42);
    EXPECT_EQ(RightMarkerLeft(718, 1), 718 - 9 - 6);
    // Past either end a marker stays just inside the ruler.
    EXPECT_EQ(ClampMarker(800, 12, 718), 718 - 12 - 2);
    // The highest allowed position is 718 - 12 - 2 = 704, so 705, one pixel too far, is already
    // pulled back. At the other end 0 becomes 1, and 100 passes unchanged.
    EXPECT_EQ(ClampMarker(718 - 12 - 1, 12, 718), 718 - 12 - 2);
    EXPECT_EQ(ClampMarker(-5, 12, 718), 1);
    EXPECT_EQ(ClampMarker(0, 12, 718), 1);
    EXPECT_EQ(ClampMarker(100, 12, 718), 100);
    EXPECT_EQ(FirstIndentFromMarker(20, 6), 15); // trunc(20 / 1.333)
    // The way back from pixels: 40 / 1.333 is cut to 30, and the first indent of 15 is taken off
    // because the left indent is counted from it.
    EXPECT_EQ(LeftIndentFromMarker(40, 6, 15), 30 - 15);
    // 22 divided by 4/3 is 16.5, cut to 16, less 12 gives 4. The cut comes before the subtraction.
    EXPECT_EQ(RightIndentFromMarker(700, 6, 718), int(22 / (4.0 / 3.0)) - 12);
    // A4 (210 mm) with 10 mm margins at 96 dpi, then with 15 mm margins.
    EXPECT_EQ(RulerWidthForPage(21000, 1000, 1000, 96), 718);
    // Lengths are in hundredths of a millimetre. 210 - 15 - 15 leaves 180 mm, and 180 / 25.4 * 96
    // is 680.3, so 680 whole pixels; with 10 mm margins, 190 mm gives 718.1 and so 718.
    EXPECT_EQ(RulerWidthForPage(21000, 1500, 1500, 96), 680);
}

// The data source keeps a pointer to the table and the editor is bound to the data source, so the
// members are declared in that order and the frame, declared last, goes first.
class FrmRtfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session::current().installation.passwordPassPhrase = QStringLiteral("test");
        functions = std::make_unique<TGlobalFunction>();
        // Each test connects to its own fresh copy of the database, so parameters set in one test
        // cannot reach another.
        functions->DBBrelac->setDatabaseName(testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::Without));
        ASSERT_TRUE(functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString()));
        GlobalFunction = functions.get();
        // Both font parameters are stored before the frame is created; the first test expects them
        // back as the editor's font, Arial 12.
        functions->SetParam(QStringLiteral("FONT_NAME"), QStringLiteral("Arial"));
        functions->SetParam(QStringLiteral("FONT_SIZE"), QStringLiteral("12"));

        table.addField(QStringLiteral("NUM_COU"), db::FieldType::Integer);
        table.addField(QStringLiteral("COURRIER_COU"), db::FieldType::Memo);
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("NUM_COU"))->setValue(1);
        // In the stored RTF \'e8 stands for è and \par ends a paragraph, so the editor has to show
        // three lines: "Première ligne", "Deux" and "Trois".
        table.fieldByName(QStringLiteral("COURRIER_COU"))
            ->setValue(
                QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Premi\\'e8re ligne\\par Deux\\par Trois}"));
        table.post();

        frame = std::make_unique<TFrmRTF>();
        frame->RTFEdit->setDataSource(&source);
        frame->RTFEdit->setDataField(QStringLiteral("COURRIER_COU"));
        frame->resize(800, 500);
        frame->show();
        // Called once the frame has its size and is shown, so that the markers are placed on a
        // laid-out ruler.
        frame->SetupRuler();
    }

    void TearDown() override
    {
        // The frame is destroyed while GlobalFunction still points to a live object; the pointer
        // is cleared only afterwards.
        frame.reset();
        GlobalFunction = nullptr;
    }

    // Finds an action by its object name. An unknown name gives a null pointer, which the tests
    // use without checking, so renaming an action in the frame means changing the names here too.
    QAction* action(const char* name) { return frame->findChild<QAction*>(QString::fromLatin1(name)); }

    std::unique_ptr<TGlobalFunction> functions;
    db::MemTable table;
    db::DataSource source{&table};
    std::unique_ptr<TFrmRTF> frame;
};

TEST_F(FrmRtfTest, ShowsTheStoredLetterWithTheDefaultFont)
{
    EXPECT_EQ(frame->RTFEdit->toPlainText(), QStringLiteral("Première ligne\nDeux\nTrois"));
    EXPECT_EQ(frame->RTFEdit->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(frame->RTFEdit->font().pointSize(), 12);
    // 718 is the ruler width worked out above for an A4 page with 10 mm margins at 96 dpi; the
    // editor is as wide as the printable part of the page.
    EXPECT_EQ(frame->RTFEdit->width(), 718);
    EXPECT_FALSE(frame->changed());
    // The stored letter carries no alignment code, and such a paragraph is shown with Justify
    // pressed.
    EXPECT_TRUE(action("acJustify")->isChecked());
    // A picture of the frame beside the test program, to look at.
    frame->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frm_rtf.png"));
}

TEST_F(FrmRtfTest, TheToolBarShowsPicturesAndFitsAMailRecordsWidth)
{
    QWidget* bar = frame->findChild<QWidget*>(QStringLiteral("ToolBar"));
    ASSERT_NE(bar, nullptr);
    const QList<QToolButton*> buttons = bar->findChildren<QToolButton*>();
    EXPECT_EQ(buttons.size(), 17);
    // The buttons show icons alone, so the tooltip is the one place where a user can read what a
    // button does; neither may be empty.
    for (const QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(button->toolTip().isEmpty());
    }
    // The page that holds the frame must not be pushed wider than the editor's page.
    EXPECT_LE(frame->minimumSizeHint().width(), 1000);
}

TEST_F(FrmRtfTest, TypingSetsTheChangeFlagAndValiderPostsRtf)
{
    frame->Valider();
    EXPECT_EQ(table.state(), db::DataSetState::Browse) << "no change, no post";

    frame->RTFEdit->setFocus();
    frame->RTFEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(frame->RTFEdit, QStringLiteral(" et x"));
    EXPECT_TRUE(frame->changed());
    // The keystrokes themselves move the table from Browse to Edit; the test never calls edit().
    EXPECT_EQ(table.state(), db::DataSetState::Edit);

    frame->Valider();
    EXPECT_FALSE(frame->changed());
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    const QString stored = table.fieldByName(QStringLiteral("COURRIER_COU"))->asString();
    // The field must receive the RTF source. Posting the plain text would lose the formatting,
    // although the editor would still show the same words.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_EQ(frame->RTFEdit->toPlainText(), QStringLiteral("Première ligne\nDeux\nTrois et x"));
}

// The mail record's pages: every page change runs Valider and then Reload.
TEST_F(FrmRtfTest, PageChangeValidatesTheEdits)
{
    QTabWidget pages;
    auto* letter = new QWidget;
    auto* contacts = new QWidget;
    pages.addTab(letter, QStringLiteral("Courrier"));
    pages.addTab(contacts, QStringLiteral("Interlocuteur"));
    // addTab makes the tab widget the parent of a frame that the fixture's unique_ptr also owns,
    // so the frame has to be taken out again before the local tab widget is destroyed.
    const int detail = pages.addTab(frame.get(), QStringLiteral("D\u00E9tail"));
    // Connected after the pages are added, because adding the first page already emits
    // currentChanged. Naming the frame as context ends the connection when the frame is destroyed.
    QObject::connect(&pages, &QTabWidget::currentChanged, frame.get(), [this] {
        frame->Valider();
        frame->Reload();
    });
    pages.resize(820, 560);
    pages.show();
    pages.setCurrentIndex(detail);
    ASSERT_TRUE(frame->isVisible());

    frame->RTFEdit->setFocus();
    frame->RTFEdit->moveCursor(QTextCursor::End);
    QTest::keyClicks(frame->RTFEdit, QStringLiteral(" signee"));
    ASSERT_TRUE(frame->changed());
    ASSERT_EQ(table.state(), db::DataSetState::Edit);

    // Leaving the page runs Valider first, which posts the typed text, and then Reload. The other
    // way round, Reload would read the old letter over the edits.
    pages.setCurrentIndex(1);
    EXPECT_FALSE(frame->changed());
    EXPECT_EQ(table.state(), db::DataSetState::Browse) << "the page change posted the record";
    const QString stored = table.fieldByName(QStringLiteral("COURRIER_COU"))->asString();
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf1")));
    // Decodes the stored field without the editor, so the typed word is proved to be in the record
    // and not just on screen.
    EXPECT_EQ(richtext::toPlainText(stored), QStringLiteral("Premi\u00E8re ligne\nDeux\nTrois signee"));

    // Back on the page: the editor shows the saved letter, and nothing is pending.
    pages.setCurrentIndex(detail);
    EXPECT_EQ(frame->RTFEdit->toPlainText(), QStringLiteral("Premi\u00E8re ligne\nDeux\nTrois signee"));
    EXPECT_FALSE(frame->changed());
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    pages.removeTab(detail); // the frame belongs to the fixture
    // removeTab does not clear the page's parent. Without this line the tab widget would delete
    // the frame, and the fixture would delete it a second time.
    frame->setParent(nullptr);
}

TEST_F(FrmRtfTest, ReloadAfterValiderShowsWhatWasSaved)
{
    frame->RTFEdit->setFocus();
    frame->RTFEdit->moveCursor(QTextCursor::End);
    // Bold is pressed after the caret has moved, since the button follows the caret and moving
    // later would reset it.
    action("acGras")->setChecked(true);
    QTest::keyClicks(frame->RTFEdit, QStringLiteral(" Gras"));
    frame->Valider();
    const QString stored = table.fieldByName(QStringLiteral("COURRIER_COU"))->asString();
    // The RTF bold code must be followed by a space or another backslash. Looking for \b alone
    // would also match longer control words such as \blue.
    ASSERT_TRUE(stored.contains(QStringLiteral("\\b ")) || stored.contains(QStringLiteral("\\b\\")))
        << stored.toStdString();

    // Reload reads the field again: what the editor showed before is gone.
    {
        // Marks the clearing as the program's doing and not the user's, so the table stays in
        // Browse and the emptied text is never posted. The mark ends with the block, before
        // Reload.
        ui::DBRichEdit::ProgramChange change(*frame->RTFEdit);
        frame->RTFEdit->clear();
    }
    ASSERT_EQ(table.state(), db::DataSetState::Browse);
    frame->Reload();
    EXPECT_EQ(frame->RTFEdit->toPlainText(), QStringLiteral("Premi\u00E8re ligne\nDeux\nTrois Gras"));
    QTextCursor bold(frame->RTFEdit->document());
    bold.movePosition(QTextCursor::End);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    QTextCursor plain(frame->RTFEdit->document());
    // A cursor reports the format of the character before it, so it is moved past the first letter
    // to read that letter's weight.
    plain.movePosition(QTextCursor::NextCharacter);
    EXPECT_NE(plain.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(frame->RTFEdit->rtfText(), stored) << "the editor holds exactly the stored letter";
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_FALSE(frame->changed());
}

TEST_F(FrmRtfTest, PressedBoldStylesTypedTextAndFollowsTheCaret)
{
    frame->RTFEdit->setFocus();
    frame->RTFEdit->moveCursor(QTextCursor::End);
    action("acGras")->setChecked(true);
    QTest::keyClicks(frame->RTFEdit, QStringLiteral("X"));
    QTextCursor typed(frame->RTFEdit->document());
    typed.movePosition(QTextCursor::End); // the format of the character before: the X
    EXPECT_EQ(typed.charFormat().fontWeight(), QFont::Bold);

    frame->RTFEdit->moveCursor(QTextCursor::Start);
    // The caret now stands behind the first letter, which is not bold, so the button must be
    // released although bold was used last.
    frame->RTFEdit->moveCursor(QTextCursor::Right);
    EXPECT_FALSE(action("acGras")->isChecked());
}

TEST_F(FrmRtfTest, AlignmentButtonsAndCaretStatus)
{
    QAction* centre = action("acCenter");
    // trigger() toggles like a click. Pressing centre must release Justify, which was pressed when
    // the letter was loaded.
    centre->trigger();
    EXPECT_TRUE(centre->isChecked());
    EXPECT_FALSE(action("acJustify")->isChecked());
    EXPECT_EQ(frame->RTFEdit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    centre->trigger(); // released: the paragraph goes left, "left" stays released
    EXPECT_EQ(frame->RTFEdit->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_FALSE(action("acLeft")->isChecked());

    QTextCursor third(frame->RTFEdit->document()->findBlockByNumber(2));
    frame->RTFEdit->setTextCursor(third);
    // Block number 2 is the third paragraph. The status counts lines from 1 and columns from 0,
    // hence "3 : 0" at its start.
    EXPECT_EQ(frame->findChild<QStatusBar*>(QStringLiteral("StatusBar"))->currentMessage(), QStringLiteral("3 : 0"));
}

TEST_F(FrmRtfTest, AlignmentButtonsShowTheSideOfARightToLeftParagraph)
{
    // Right-to-left paragraphs read from RTF keep their page side with AlignAbsolute.
    QTextCursor second(frame->RTFEdit->document()->findBlockByNumber(1));
    QTextBlockFormat format = second.blockFormat();
    format.setLayoutDirection(Qt::RightToLeft);
    // In a right-to-left paragraph Qt mirrors a plain AlignRight to the left side of the page.
    // AlignAbsolute stops that, so the button to press is the right one.
    format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    second.setBlockFormat(format);
    frame->RTFEdit->setTextCursor(second);
    // Called directly so that the buttons are brought up to date with the new paragraph format,
    // whichever signals the caret move has raised.
    frame->RTFEditSelectionChange();
    EXPECT_TRUE(action("acRight")->isChecked());
    EXPECT_FALSE(action("acLeft")->isChecked());
}

TEST_F(FrmRtfTest, DraggedMarkersStopInsideTheRuler)
{
    auto* right = frame->findChild<QLabel*>(QStringLiteral("RightInd"));
    auto* first = frame->findChild<QLabel*>(QStringLiteral("FirstInd"));
    auto* ruler = frame->findChild<QWidget*>(QStringLiteral("Ruler"));
    frame->MarkerMouseDown(right, 0);
    // 2000 pixels is far beyond the ruler; the marker must stop 2 pixels before its right end, the
    // same limit ClampMarker gives. Each drag is a down, move and up sequence for one marker.
    frame->MarkerMouseMove(right, 2000);
    EXPECT_EQ(right->x(), ruler->width() - right->width() - 2);
    frame->MarkerMouseUp(right);
    frame->MarkerMouseDown(first, 0);
    frame->MarkerMouseMove(first, -2000);
    EXPECT_EQ(first->x(), 1);
    frame->MarkerMouseUp(first);
}

TEST_F(FrmRtfTest, PageSetupGivesTheRulerWidth)
{
    frame->ApplyPageSetup(21000, 1500, 1000, 1500, 1000);
    // The margin fields hold half of the values passed in: 1500 becomes 750 and 1000 becomes 500.
    EXPECT_EQ(frame->LeftMarge, 750);
    EXPECT_EQ(frame->TopMarge, 500);
    // The expected width is computed with the editor's own resolution, so the test holds on any
    // screen; the result is 680 only at 96 dpi.
    const int expected = RulerGeometry::RulerWidthForPage(21000, 1500, 1500, frame->RTFEdit->logicalDpiX());
    EXPECT_EQ(frame->RTFEdit->width(), expected);
}

// Counts pages with the external pdfinfo tool by reading its "Pages:" line. If the tool cannot run
// or prints no such line the result is -1, which fails both page checks below.
int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished();
    const QString output = QString::fromLatin1(info.readAllStandardOutput());
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST_F(FrmRtfTest, PrintsOnePageEmptyAndSeveralLong)
{
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);

    table.edit();
    // Emptying the field through the table clears the bound editor as well. A letter without text
    // must still print as one page, not as an empty document.
    table.fieldByName(QStringLiteral("COURRIER_COU"))->setValue(QString());
    table.post();
    printer.setOutputFileName(folder.filePath(QStringLiteral("empty.pdf")));
    frame->PrintTo(printer);
    EXPECT_EQ(printer.docName(), QStringLiteral("Document Tamro"));
    EXPECT_EQ(pdfPages(folder.filePath(QStringLiteral("empty.pdf"))), 1);

    QString text;
    for (int line = 0; line < 300; ++line)
        text += QStringLiteral("Ligne %1 de la lettre\n").arg(line);
    // The 300 lines go straight into the editor and are not posted by the test, so the second
    // print has to take its text from the editor.
    frame->RTFEdit->setPlainText(text);
    printer.setOutputFileName(folder.filePath(QStringLiteral("long.pdf")));
    frame->PrintTo(printer);
    EXPECT_GT(pdfPages(folder.filePath(QStringLiteral("long.pdf"))), 2);
}

TEST_F(FrmRtfTest, SpellCheckUnderlinesUnknownWords)
{
    frame->AttachSpellChecker(ui::SpellHighlighter::frenchAffix(), ui::SpellHighlighter::frenchDictionary());
    // A second highlighter, attached to no document, is asked about single words. It also tells
    // whether the dictionary was loaded; without one the test is skipped, not failed.
    ui::SpellHighlighter checker(nullptr, ui::SpellHighlighter::frenchAffix(),
                                 ui::SpellHighlighter::frenchDictionary());
    if (!checker.loaded())
        GTEST_SKIP() << "no French dictionary";
    EXPECT_TRUE(checker.isKnown(QStringLiteral("première")));
    // A word with an elided article in front must be accepted as a whole.
    EXPECT_TRUE(checker.isKnown(QStringLiteral("l'agriculteur")));
    EXPECT_FALSE(checker.isKnown(QStringLiteral("lettrre")));
}

} // namespace
