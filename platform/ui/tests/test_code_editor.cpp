/*
 * Exercises a Scintilla-based code editor together with its find dialog, its link to a dataset
 * field and its file helper. Text goes in by loading, inserting, appending or typing, and the
 * tests then look at the text, the undo history, the margin and the styles. Where the editor's own
 * answer would not prove enough, Scintilla is asked directly by message. The way text is put in
 * matters: loading starts a fresh undo history, appending blocks leaves no history, and opening a
 * file can be undone. Keyboard tests need a shown editor, and those for shortcuts an active window
 * as well.
 */
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memtable.h"
#include "platform/os/os_error.h"
#include "platform/text/text_error.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/code_editor_data_link.h"
#include "platform/ui/code_editor_files.h"
#include "platform/ui/find_replace_dialog.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Widgets cannot exist without a QApplication and there may be just one, so it is made on first
// need and then left alone.
void ensureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "platform_ui_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

class CodeEditorTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // Returns the style Scintilla gave to the first occurrence of a word. The index counts
    // characters while Scintilla counts bytes, so the two agree only if the text before the word
    // is plain ASCII.
    static int styleOfWord(ui::CodeEditor& editor, const QString& word)
    {
        // Scintilla styles text when it needs to show it. The range 0 to -1 forces the whole text
        // to be styled now, as the editor here is not shown.
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const int position = editor.text().indexOf(word);
        return static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position));
    }
    // Fold levels come out of the same pass as the styles, so the text is coloured first. The
    // level also holds a depth, hence the test of the header bit alone.
    static bool isFoldHeader(ui::CodeEditor& editor, int line)
    {
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        const long level = editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, line);
        return level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG;
    }
};

// One row of the highlighting tables: a text in a language, a word to look up in it and the style
// that word must have.
struct KeywordCase {
    ui::CodeEditor::Language language;
    const char* text;
    const char* word;
    int style;
};

} // namespace

TEST_F(CodeEditorTest, EachLanguageHighlightsItsKeywordsAndTheOwnersWords)
{
    // The rows pair plain keywords with words given by the owner, and with keywords that must lose
    // their colour: "begin" inside quotes is a string, and "select" after two dashes is a comment.
    const KeywordCase cases[] = {
        {ui::CodeEditor::Language::Pascal, "begin x := 1; end;", "begin", QsciLexerPascal::Keyword},
        {ui::CodeEditor::Language::Pascal, "var e: TExploitation;", "TExploitation", QsciLexerPascal::Keyword},
        {ui::CodeEditor::Language::Pascal, "x := 'begin';", "begin", QsciLexerPascal::SingleQuotedString},
        {ui::CodeEditor::Language::Sql, "select * from REF_SCRIPT", "select", QsciLexerSQL::Keyword},
        {ui::CodeEditor::Language::Sql, "select * from REF_SCRIPT", "REF_SCRIPT", QsciLexerSQL::KeywordSet5},
        {ui::CodeEditor::Language::Sql, "-- select\nx", "select", QsciLexerSQL::CommentLine},
        {ui::CodeEditor::Language::Sql, "create table T (A varchar(10))", "varchar", QsciLexerSQL::KeywordSet6},
        {ui::CodeEditor::Language::Sql, "create table T (A varchar(10))", "table", QsciLexerSQL::Keyword},
        {ui::CodeEditor::Language::Sql, "cast(A as DOUBLE PRECISION)", "PRECISION", QsciLexerSQL::KeywordSet6},
    };
    for (const KeywordCase& c : cases) {
        ui::CodeEditor editor;
        editor.setLanguage(c.language);
        // Both words go to every case, whatever its language, and before the text is set. Pascal
        // shows such a word as an ordinary keyword, SQL in a keyword set of its own.
        editor.setExtraKeywords({QStringLiteral("TExploitation"), QStringLiteral("REF_SCRIPT")});
        editor.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(styleOfWord(editor, QString::fromLatin1(c.word)), c.style) << c.text;
    }
}

TEST_F(CodeEditorTest, TheViewerLanguagesMarkTheirSectionsAndTags)
{
    // The first occurrence is the one looked up: "td" is found in the opening tag, and "12:00"
    // within the bracketed section header.
    const KeywordCase cases[] = {
        {ui::CodeEditor::Language::Properties, "[12:00 - \\C\\db\\a.fdb]\nselect 1", "12:00",
         QsciLexerProperties::Section},
        {ui::CodeEditor::Language::Properties, "[12:00]\nselect 1", "select", QsciLexerProperties::Default},
        {ui::CodeEditor::Language::Html, "<td class=\"x\">A</td>", "td", QsciLexerHTML::Tag},
        {ui::CodeEditor::Language::Html, "<td class=\"x\">A</td>", "class", QsciLexerHTML::Attribute},
    };
    for (const KeywordCase& c : cases) {
        ui::CodeEditor editor;
        editor.setLanguage(c.language);
        editor.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(styleOfWord(editor, QString::fromLatin1(c.word)), c.style) << c.text;
    }
}

TEST_F(CodeEditorTest, BlocksFoldInBothLanguagesButNotInPlainText)
{
    ui::CodeEditor pascal;
    pascal.setLanguage(ui::CodeEditor::Language::Pascal);
    pascal.setText(QStringLiteral("begin\n  x := 1;\nend;\n"));
    EXPECT_TRUE(isFoldHeader(pascal, 0));
    EXPECT_FALSE(isFoldHeader(pascal, 1));

    // In SQL it is a comment over two lines that folds, at the line where it opens.
    ui::CodeEditor sql;
    sql.setLanguage(ui::CodeEditor::Language::Sql);
    sql.setText(QStringLiteral("/* first\n   second */\nselect 1 from rdb$database\n"));
    EXPECT_TRUE(isFoldHeader(sql, 0));

    // No language is set, so the same text that folded as Pascal above has nothing to mark its
    // blocks.
    ui::CodeEditor plain;
    plain.setText(QStringLiteral("begin\n  x := 1;\nend;\n"));
    EXPECT_FALSE(isFoldHeader(plain, 0));
}

TEST_F(CodeEditorTest, LineNumbersStartWhereAskedWithLeadingZeros)
{
    ui::CodeEditor editor;
    editor.setText(QStringLiteral("a\nb\nc"));
    EXPECT_EQ(editor.lineNumberText(0), QStringLiteral("1"));
    // Plain numbering from 1 is left to Scintilla's number margin. A chosen start or padding needs
    // a text margin, in which the lines carry their own captions.
    EXPECT_EQ(editor.marginType(0), QsciScintilla::NumberMargin);

    editor.setLineNumbering(10, 4);
    EXPECT_EQ(editor.lineNumberText(0), QStringLiteral("0010"));
    EXPECT_EQ(editor.lineNumberText(2), QStringLiteral("0012"));
    EXPECT_EQ(editor.marginType(0), QsciScintilla::TextMargin);
    EXPECT_GT(editor.marginWidth(0), 0);

    editor.setLineNumbersVisible(false);
    EXPECT_EQ(editor.marginWidth(0), 0);
}

TEST_F(CodeEditorTest, PaperColourHoldsAcrossAChangeOfLanguage)
{
    ui::CodeEditor editor;
    // Set while there is no lexer yet. Choosing a language brings a lexer with papers of its own,
    // so the editor must remember the colour and apply it then.
    editor.setPaperColour(QColor(Qt::lightGray));
    editor.setLanguage(ui::CodeEditor::Language::Pascal);
    ASSERT_NE(editor.lexer(), nullptr);
    EXPECT_EQ(editor.lexer()->paper(QsciLexerPascal::Keyword), QColor(Qt::lightGray));
    // This time the lexer is already in place and has to take the new colour at once.
    editor.setPaperColour(QColor(Qt::white));
    EXPECT_EQ(editor.lexer()->paper(QsciLexerPascal::Default), QColor(Qt::white));
}

TEST_F(CodeEditorTest, PaddedNumbersStayRightWhenLinesAreAppendedInsertedAndRemoved)
{
    // Reads the caption stored in Scintilla's margin. Called with a null pointer, the message
    // returns just the length; the second call fills a buffer of that size.
    const auto shownNumber = [](ui::CodeEditor& editor, int line) {
        const long length =
            editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, line, static_cast<void*>(nullptr));
        QByteArray text(int(length), '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, line, text.data());
        return QString::fromLatin1(text);
    };
    ui::CodeEditor editor;
    editor.setLineNumbering(1, 6);
    editor.setText(QStringLiteral("a\nb\n"));
    for (int block = 0; block < 3; ++block)
        editor.append(QStringLiteral("x\ny\n"));
    // Two lines plus three blocks of two make eight, and the empty line after the last line break
    // is the ninth.
    ASSERT_EQ(editor.lines(), 9);
    EXPECT_EQ(shownNumber(editor, 8), QStringLiteral("000009"));
    // The lines below the inserted one move down, so their stored captions have to be written
    // again: index 9 must now read 10.
    editor.insertAt(QStringLiteral("new\n"), 1, 0);
    EXPECT_EQ(shownNumber(editor, 1), QStringLiteral("000002"));
    EXPECT_EQ(shownNumber(editor, 9), QStringLiteral("000010"));
    // Takes out the first two lines. Captions that merely moved along with their lines would now
    // start at 3, so the loop checks them all from the top.
    editor.setSelection(0, 0, 2, 0);
    editor.removeSelectedText();
    for (int line = 0; line < editor.lines(); ++line)
        EXPECT_EQ(shownNumber(editor, line), QStringLiteral("%1").arg(line + 1, 6, 10, QLatin1Char('0')));
}

TEST_F(CodeEditorTest, AppendedBlocksNumberTheirLinesAndLeaveNothingToUndoOrMarksMoved)
{
    const auto shownNumber = [](ui::CodeEditor& editor, int line) {
        const long length =
            editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, line, static_cast<void*>(nullptr));
        QByteArray text(int(length), '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, line, text.data());
        return QString::fromLatin1(text);
    };
    ui::CodeEditor editor;
    // Numbering may start at 0: the third line, index 2, then reads "0002".
    editor.setLineNumbering(0, 4);
    editor.setReadOnly(true);
    // Defines marker number 3. Searching takes a bit mask instead of a number, hence 1 << 3
    // further down.
    editor.markerDefine(QsciScintilla::Circle, 3);
    int linesSignals = 0;
    QObject::connect(&editor, &QsciScintilla::linesChanged, [&linesSignals] { ++linesSignals; });
    // The editor is read-only, yet the owner can still append to it. The accented letter takes two
    // bytes in Scintilla, so a length counted in characters would cut the block short.
    editor.appendBlock(QStringLiteral("first é\nsecond\n"));
    editor.markerAdd(1, 3);
    editor.appendBlock(QStringLiteral("third\n"));
    // One signal per block, although the first block brings two lines.
    EXPECT_EQ(linesSignals, 2);
    EXPECT_EQ(editor.text(), QStringLiteral("first é\nsecond\nthird\n"));
    EXPECT_TRUE(editor.isReadOnly());
    EXPECT_FALSE(editor.canUndo());
    EXPECT_EQ(editor.markerFindNext(0, 1 << 3), 1);
    EXPECT_EQ(shownNumber(editor, 2), QStringLiteral("0002"));
    // Clearing must get past the read-only state, put it back and leave nothing to undo, just as
    // appending does.
    editor.clearListing();
    EXPECT_EQ(editor.text(), QString());
    EXPECT_FALSE(editor.canUndo());
    EXPECT_TRUE(editor.isReadOnly());
}

TEST_F(CodeEditorTest, AnUnstyledListingKeepsItsSettingsTextAndMarks)
{
    ui::CodeEditor editor;
    // These settings are made before the document is swapped, to show that they are carried over
    // to the new one.
    editor.setTabWidth(5);
    editor.setReadOnly(true);
    editor.markerDefine(QsciScintilla::Circle, 2);
    // Scintilla decides whether a document stores styles when it creates it, so the editor has to
    // be given another document.
    editor.useUnstyledDocument();
    EXPECT_TRUE(editor.SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS)
                & QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
    // What Scintilla keeps with the document survives the new one.
    EXPECT_TRUE(editor.isUtf8());
    EXPECT_EQ(editor.tabWidth(), 5);
    EXPECT_TRUE(editor.isReadOnly());
    editor.appendBlock(QStringLiteral("Exploitation é\tn° 1\n"));
    editor.markerAdd(0, 2);
    editor.appendBlock(QStringLiteral("second\n"));
    EXPECT_EQ(editor.text(), QStringLiteral("Exploitation é\tn° 1\nsecond\n"));
    // The mask 1 << 2 looks for marker 2, which was set before the second block was appended.
    EXPECT_EQ(editor.markerFindNext(0, 1 << 2), 0);
    EXPECT_EQ(editor.lines(), 3);
    EXPECT_FALSE(editor.canUndo());
    // Without a style per character, searching and the view still work.
    EXPECT_TRUE(editor.find(QStringLiteral("second"), {}));
    EXPECT_EQ(editor.selectedText(), QStringLiteral("second"));
    // Accessibility sees an editable widget, not QScintilla's text interface,
    // which counts the characters up to the caret at each of its moves.
    editor.setAccessibleName(QStringLiteral("Listing"));
    // The editor is shown and pending events are handled before its accessible interface is asked
    // for.
    editor.show();
    QCoreApplication::processEvents();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&editor);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Listing"));
    EXPECT_EQ(accessible->textInterface(), nullptr);
    // An editor that is no listing keeps QScintilla's.
    ui::CodeEditor script;
    script.show();
    QCoreApplication::processEvents();
    ASSERT_NE(QAccessible::queryAccessibleInterface(&script), nullptr);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&script)->textInterface(), nullptr);
}

TEST_F(CodeEditorTest, AClearedListingReservesItsRoomAgainByDoubling)
{
    // Emptying the text gives Scintilla's block back: a listing that kept
    // counting on the old room would grow by Scintilla's sixths again,
    // copying the whole text at each.
    ui::CodeEditor editor;
    editor.useUnstyledDocument();
    // Each line is 17 bytes, so a block of 65536 lines comes to 1114112 bytes. The text is ASCII,
    // and bytes and characters agree.
    const QString block = QString(QStringLiteral("0123456789abcdef\n")).repeated(64 * 1024);
    const qint64 blockBytes = block.toUtf8().size();
    editor.appendBlock(block);
    editor.appendBlock(block);
    EXPECT_GE(editor.reservedBytes(), 2 * blockBytes);
    editor.clearListing();
    // The count of reserved bytes goes back to 0 along with the text, so the next append starts
    // reserving afresh.
    EXPECT_EQ(editor.reservedBytes(), 0);
    EXPECT_EQ(editor.text(), QString());
    editor.appendBlock(block);
    // The first block after clearing reserves twice its own size, 2228224 bytes for 1114112 of
    // text.
    EXPECT_EQ(editor.reservedBytes(), 2 * blockBytes);
    // The block grows when an insertion would fill it.
    EXPECT_FALSE(editor.appendWouldGrow(blockBytes - 1));
    // Half of the reserve is free. One byte less than a block still fits, while a whole block
    // would fill the reserve to the end and so makes it grow.
    EXPECT_TRUE(editor.appendWouldGrow(blockBytes));
    // The last line break opens one more line, which is empty.
    EXPECT_EQ(editor.lines(), 64 * 1024 + 1);
    EXPECT_EQ(editor.text(64 * 1024 - 1), QStringLiteral("0123456789abcdef\n"));
}

TEST_F(CodeEditorTest, TypingUndoesAsOneStepAndBlanksGoWhenTheCaretLeavesTheirLine)
{
    ui::CodeEditor editor;
    editor.setTrimTrailingBlanks(true);
    editor.show();
    editor.setFocus();
    QTest::keyClicks(&editor, QStringLiteral("select x  "));
    // The two blanks stay as long as the caret is on their line, otherwise nobody could type a
    // space between two words.
    EXPECT_EQ(editor.text(), QStringLiteral("select x  "));
    QTest::keyClick(&editor, Qt::Key_Return);
    // The event loop runs after each move of the caret and before the text is read, so trimming
    // put off until then has been done.
    QCoreApplication::processEvents();
    QTest::keyClicks(&editor, QStringLiteral("from T "));
    EXPECT_EQ(editor.text(0), QStringLiteral("select x\n"));
    QTest::keyClick(&editor, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.text(1), QStringLiteral("from T"));
    // Accented letters take two bytes each: the blanks, and only they, go.
    editor.setText(QStringLiteral("été \t\nz"));
    // The caret has to be on the line before it can leave it. "été" fills bytes 0 to 4, so the
    // blanks are bytes 5 and 6; their character positions, 3 and 4, would hit the last letter
    // instead.
    editor.setCursorPosition(0, 2);
    QCoreApplication::processEvents();
    editor.setCursorPosition(1, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.text(0), QStringLiteral("été\n"));
    // A run of typed letters is one step.
    editor.loadText(QString());
    QTest::keyClicks(&editor, QStringLiteral("abc"));
    // A single undo removes all three letters, not just the last one.
    editor.undo();
    EXPECT_EQ(editor.text(), QString());
}

TEST_F(CodeEditorTest, UndoStopsAtTheDepthAndLoadingStartsAFreshHistory)
{
    ui::CodeEditor editor;
    // Of the three insertions below, the last two can be taken back.
    editor.setUndoDepth(2);
    editor.loadText(QStringLiteral("end."));
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.isModified());
    for (const char* part : {"c;", "b;", "a;"})
        editor.insertAt(QString::fromLatin1(part), 0, 0); // at the start, so no two steps merge
    // The text is now "a;b;c;end.". Two undos take away "a;" and "b;", and "c;" stays because its
    // step has gone beyond the depth.
    EXPECT_EQ(editor.undoStepsAvailable(), 2);
    editor.undo();
    editor.undo();
    editor.undo(); // beyond the depth: nothing
    EXPECT_EQ(editor.text(), QStringLiteral("c;end."));
    // The third undo did nothing and must not have upset the history: redo brings back "b;", the
    // step undone last.
    editor.redo();
    EXPECT_EQ(editor.text(), QStringLiteral("b;c;end."));

    editor.loadText(QStringLiteral("new"));
    // With a fresh history there is nothing to go back to, and the text loaded earlier does not
    // return.
    editor.undo();
    EXPECT_EQ(editor.text(), QStringLiteral("new"));
}

TEST_F(CodeEditorTest, ReplaceAllCountsItsReplacementsAndUndoesAsOneStep)
{
    // One way of searching, with the count and the text it must produce from the same source line.
    struct Case {
        bool caseSensitive;
        bool wholeWord;
        int count;
        const char* result;
    };
    // The line "x := X + xx;" holds four matches when case is ignored. Matching case drops the
    // capital and leaves three; whole words drop the two letters of "xx" and leave two.
    const Case cases[] = {
        {false, false, 4, "y := y + yy;"},
        {true, false, 3, "y := X + yy;"},
        {false, true, 2, "y := y + xx;"},
    };
    for (const Case& c : cases) {
        ui::CodeEditor editor;
        editor.loadText(QStringLiteral("x := X + xx;"));
        ui::CodeEditor::SearchOptions options;
        options.caseSensitive = c.caseSensitive;
        options.wholeWord = c.wholeWord;
        EXPECT_EQ(editor.replaceAll(QStringLiteral("x"), QStringLiteral("y"), options), c.count) << c.result;
        EXPECT_EQ(editor.text(), QString::fromLatin1(c.result));
        // One undo restores all the replacements, however many there were.
        editor.undo();
        EXPECT_EQ(editor.text(), QStringLiteral("x := X + xx;"));
    }
}

TEST_F(CodeEditorTest, FindSelectsEachMatchInTurnAndReadOnlyRefusesReplacing)
{
    ui::CodeEditor editor;
    editor.loadText(QStringLiteral("Compile\ncompile\n"));
    ASSERT_TRUE(editor.find(QStringLiteral("compile"), {}));
    int line = -1;
    int index = -1;
    editor.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
    // Goes on from the match just selected, with the text and options of the last search.
    ASSERT_TRUE(editor.findNextMatch());
    editor.getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);

    editor.setReadOnly(true);
    // On a read-only editor, replacing reports that nothing was done, by 0 or false, and raises no
    // error.
    EXPECT_EQ(editor.replaceAll(QStringLiteral("compile"), QStringLiteral("x"), {}), 0);
    EXPECT_FALSE(editor.replaceCurrent(QStringLiteral("x")));
    EXPECT_EQ(editor.text(), QStringLiteral("Compile\ncompile\n"));
}

TEST_F(CodeEditorTest, FindReplaceDialogReplacesEveryMatchAndSaysHowMany)
{
    ui::CodeEditor editor;
    editor.loadText(QStringLiteral("RUO.OpenNavigator(a); RUO.OpenNavigator(b);"));
    editor.showReplaceDialog();
    // The dialog is found by type among the editor's children, so there is no need to know where
    // the editor keeps it.
    auto* dialog = editor.findChild<ui::FindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mode(), ui::FindReplaceDialog::Mode::Replace);
    dialog->searchEdit()->setText(QStringLiteral("OpenNavigator"));
    dialog->replacementEdit()->setText(QStringLiteral("OpenIncommingCall"));
    dialog->replaceEverything();
    EXPECT_EQ(editor.text(), QStringLiteral("RUO.OpenIncommingCall(a); RUO.OpenIncommingCall(b);"));
    // The message opens with the number of replacements, and the space after the 2 rules out a
    // number such as 20.
    EXPECT_TRUE(dialog->statusLabel()->text().startsWith(QStringLiteral("2 ")));

    dialog->searchEdit()->setText(QStringLiteral("absent"));
    dialog->findNext();
    EXPECT_TRUE(dialog->statusLabel()->text().contains(QStringLiteral("introuvable")));
}

TEST_F(CodeEditorTest, CompletionOffersTheOwnersWordsForThePrefixAndReplacesIt)
{
    ui::CodeEditor editor;
    QString askedPrefix;
    // The provider writes to a local variable through a reference, so the variable is declared
    // after the editor but still lives through the call below.
    editor.setCompletionProvider([&askedPrefix](const QString& prefix) {
        askedPrefix = prefix;
        QStringList words;
        for (const QString& word : {QStringLiteral("Exploitation"), QStringLiteral("ExecSQL"), QStringLiteral("RUO")})
            if (word.startsWith(prefix, Qt::CaseInsensitive))
                words << word;
        return words;
    });
    editor.setText(QStringLiteral("x := Expl"));
    // Puts the caret at the end of "x := Expl", nine characters in. The prefix is the word to its
    // left, "Expl", which of the three words fits just "Exploitation".
    editor.setCursorPosition(0, 9);
    editor.showCompletion();
    EXPECT_EQ(askedPrefix, QStringLiteral("Expl"));
    ASSERT_TRUE(editor.isListActive());
    // Accepts the entry selected in the list, as the user would. The prefix is replaced; merely
    // inserting the word would give "ExplExploitation".
    editor.SendScintilla(QsciScintillaBase::SCI_AUTOCCOMPLETE);
    EXPECT_EQ(editor.text(), QStringLiteral("x := Exploitation"));
}

TEST_F(CodeEditorTest, BoundKeysRunTheirActionOnlyWhenTheEditorHasTheFocus)
{
    ui::CodeEditor editor;
    int compiled = 0;
    editor.bindKey(QKeySequence(Qt::Key_F9), [&compiled] { ++compiled; });
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    // Activating a window takes effect later, and a shortcut needs the active window, so the test
    // waits before it sends the key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_EQ(compiled, 1);
}

TEST_F(CodeEditorTest, AReboundKeyRunsOnlyItsNewActionAndAnUnboundKeyNothing)
{
    ui::CodeEditor editor;
    int redone = 0;
    // This key already undoes in the editor, so the new action has to take its place instead of
    // running beside it.
    editor.bindKey(QKeySequence(Qt::CTRL | Qt::Key_Z), [&redone] { ++redone; });
    editor.unbindKey(QKeySequence(Qt::CTRL | Qt::Key_N));
    editor.unbindKey(QKeySequence(Qt::SHIFT | Qt::Key_Return));
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    editor.setText(QStringLiteral("select"));
    editor.setCursorPosition(0, 6);
    // Makes a change that could be undone. If the old action still ran, Ctrl+Z would bring the
    // text back to "select".
    editor.insert(QStringLiteral(" 1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(editor.text(), QStringLiteral("select 1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    // Shift+Return no longer adds a line, so the text is still a single one.
    EXPECT_EQ(editor.lines(), 1);
}

TEST_F(CodeEditorTest, TheFindDialogSaysTheOwnersNotFoundText)
{
    ui::CodeEditor editor;
    editor.loadText(QStringLiteral("select 1 from rdb$database"));
    editor.setNotFoundText(QStringLiteral("Text not found."));
    editor.showFindDialog();
    auto* dialog = editor.findChild<ui::FindReplaceDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->searchEdit()->setText(QStringLiteral("absent"));
    dialog->findNext();
    // The owner's text is compared whole, so nothing may be added around it.
    EXPECT_EQ(dialog->statusLabel()->text(), QStringLiteral("Text not found."));
}

TEST_F(CodeEditorTest, DataLinkEditsOnTheFirstChangeWritesBackOnPostAndFollowsTheRow)
{
    db::MemTable table;
    table.addField(QStringLiteral("NOM_SCR"), db::FieldType::String, 50);
    table.addField(QStringLiteral("SCRIPT_SCR"), db::FieldType::String, 4096);
    table.open();
    for (const char* script : {"begin end.", "begin ShowMessage('2'); end."}) {
        table.append();
        table.fieldByName(QStringLiteral("SCRIPT_SCR"))->setValue(QString::fromLatin1(script));
        table.post();
    }
    // The appends left the cursor on the second row, and the link is to start on the first.
    table.first();
    db::DataSource source;
    source.setDataSet(&table);

    ui::CodeEditor editor;
    auto* link = new ui::CodeEditorDataLink(&editor);
    link->setDataSource(&source);
    link->setDataField(QStringLiteral("SCRIPT_SCR"));
    EXPECT_EQ(editor.text(), QStringLiteral("begin end."));
    // The field's text was loaded, not typed: an undo must not empty the editor and so change the
    // record.
    EXPECT_FALSE(editor.canUndo());

    // Six characters in, just after "begin ", so the text becomes "begin x;end.". This first
    // change alone puts the dataset into edit.
    editor.insertAt(QStringLiteral("x;"), 0, 6);
    EXPECT_EQ(table.state(), db::DataSetState::Edit);
    // The field keeps its old value while the user types. The editor's text reaches it at the
    // post.
    EXPECT_EQ(table.fieldByName(QStringLiteral("SCRIPT_SCR"))->asString(), QStringLiteral("begin end."));
    table.post();
    EXPECT_EQ(table.fieldByName(QStringLiteral("SCRIPT_SCR"))->asString(), QStringLiteral("begin x;end."));
    EXPECT_TRUE(editor.canUndo()); // the text that came back is the one typed

    table.next();
    EXPECT_EQ(editor.text(), QStringLiteral("begin ShowMessage('2'); end."));
    // Another row brings another text, and undoing must not bring the previous row's script into
    // this one.
    EXPECT_FALSE(editor.canUndo());

    link->setReadOnly(true);
    EXPECT_TRUE(editor.isReadOnly());
    editor.show();
    QTest::keyClicks(&editor, QStringLiteral("y")); // typing, which read-only blocks (insertAt would not)
    // The blocked typing has not put the dataset into edit either.
    EXPECT_EQ(table.state(), db::DataSetState::Browse);
    EXPECT_EQ(editor.text(), QStringLiteral("begin ShowMessage('2'); end."));
}

TEST_F(CodeEditorTest, FileFiltersBecomeQtFilters)
{
    // A filter is a list of descriptions and masks separated by bars. Pairs are joined by two
    // semicolons and masks by a space. The mask is added in brackets when the description lacks
    // it, as with "Tous les fichiers", but not repeated when it is there, and a blank before the
    // bar is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"Ficher script RUO (*.pas)|*.pas", "Ficher script RUO (*.pas)"},
        {"Fichiers Pascal Script (*.pas) |*.pas", "Fichiers Pascal Script (*.pas)"},
        {"Fichier script SQL (*.sql)|*.sql|Tous les fichiers|*.*",
         "Fichier script SQL (*.sql);;Tous les fichiers (*.*)"},
        {"Textes|*.txt;*.sql", "Textes (*.txt *.sql)"},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(ui::CodeEditorFiles::qtFilter(QString::fromUtf8(filter)), QString::fromUtf8(expected)) << filter;
}

TEST_F(CodeEditorTest, FilesKeepTheirAccentedLettersInWindows1252)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("calcul.pas"));
    const QString script = QStringLiteral("ShowMessage('Compilation réussie : 100 €, œuvre à élève');");
    ui::CodeEditor source;
    source.loadText(script);
    // The suffix is given with its dot here and without it in the next test. The chooser receives
    // it without.
    ui::CodeEditorFiles files(QStringLiteral("Ficher script RUO (*.pas)|*.pas"), QStringLiteral(".pas"));
    files.setFolder(folder.path());
    QString shownFolder;
    QString shownSuffix;
    // Takes the place of the file dialog: it notes what it was offered and answers with a fixed
    // path, so the test runs without a user.
    files.setChooser([&](ui::CodeEditorFiles::Purpose, const QString& start, const QString&, const QString& suffix) {
        shownFolder = start;
        shownSuffix = suffix;
        return path;
    });
    ASSERT_TRUE(files.saveFrom(source));
    EXPECT_EQ(shownFolder, folder.path());
    EXPECT_EQ(shownSuffix, QStringLiteral("pas"));

    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    // In Windows-1252 each of these characters is one byte, E9 for the accented letter and 80 for
    // the euro sign. UTF-8 would write several, and Latin-1 has no euro sign.
    EXPECT_TRUE(bytes.contains("r\xE9ussie"));
    EXPECT_TRUE(bytes.contains("100 \x80"));

    ui::CodeEditor target;
    // A text is there first, to show that opening a file is an edit like any other: one undo
    // brings back "old".
    target.loadText(QStringLiteral("old"));
    ASSERT_TRUE(files.openInto(target));
    EXPECT_EQ(target.text(), script);
    target.undo();
    EXPECT_EQ(target.text(), QStringLiteral("old"));
}

TEST_F(CodeEditorTest, FileHelperRefusesReadOnlyEditorsUnwritableTextAndMissingFiles)
{
    QTemporaryDir folder;
    ui::CodeEditorFiles files(QStringLiteral("Ficher script RUO (*.pas)|*.pas"), QStringLiteral("pas"));
    int asked = 0;
    files.setChooser([&](ui::CodeEditorFiles::Purpose, const QString&, const QString&, const QString&) {
        ++asked;
        return folder.filePath(QStringLiteral("absent.pas"));
    });
    ui::CodeEditor readOnly;
    readOnly.setReadOnly(true);
    EXPECT_FALSE(files.openInto(readOnly));
    // The refusal comes before the chooser is called, so the user does not pick a file for
    // nothing.
    EXPECT_EQ(asked, 0);

    ui::CodeEditor editor;
    // An editable editor gets as far as the chooser, and the path it returns leads to no file. The
    // failure is thrown and not returned as false.
    EXPECT_THROW(files.openInto(editor), os::OsError);
    // These characters do not exist in Windows-1252, so writing them throws instead of losing them
    // without a word.
    EXPECT_THROW(ui::CodeEditorFiles::writeFile(folder.filePath(QStringLiteral("x.pas")), QStringLiteral("日本")),
                 text::TextError);

    // An empty path is the user's way of cancelling, which gives false and no exception.
    files.setChooser([](auto...) { return QString(); });
    EXPECT_FALSE(files.saveFrom(editor));
}
