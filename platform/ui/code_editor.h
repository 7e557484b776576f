#pragma once
// The one source editor of the system (scripts, SQL, report expressions): a
// QScintilla editor that its owner configures for a language, its margins and
// keys, with find and replace, a bounded undo history and a completion hook.

#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QKeySequence>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QsciLexer;

namespace ui {

class FindReplaceDialog;

class CodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    enum class Language { PlainText, Pascal, Sql, Html, Properties };

    struct SearchOptions {
        bool caseSensitive = false;
        bool wholeWord = false;
        bool regularExpression = false;
        bool forward = true;
        bool wrap = true;
    };

    // Gives the words offered for the word being typed (prefix, maybe empty).
    using CompletionProvider = std::function<QStringList(const QString& prefix)>;

    explicit CodeEditor(QWidget* parent = nullptr);
    ~CodeEditor() override;

    void setLanguage(Language language);
    Language language() const { return m_language; }
    // Words highlighted as keywords besides those of the language (the script
    // engine's classes, a database's tables).
    void setExtraKeywords(const QStringList& words);
    void setFoldingEnabled(bool enabled);

    void setLineNumbersVisible(bool visible);
    bool lineNumbersVisible() const { return m_lineNumbersVisible; }
    // The number shown on the first line and the width to which numbers are
    // padded with zeros (0: no padding).
    void setLineNumbering(int firstNumber, int zeroPaddedWidth = 0);
    int firstLineNumber() const { return m_firstLineNumber; }
    QString lineNumberText(int line) const;

    void setActiveLineColour(const QColor& colour); // invalid colour: no highlight
    // The background of the text (a read-only text shown on the button colour).
    void setPaperColour(const QColor& colour);
    QColor paperColour() const { return m_paper; }

    // Blanks at the end of a line are dropped when the caret leaves it (an
    // undoable step of its own).
    void setTrimTrailingBlanks(bool trim) { m_trimTrailingBlanks = trim; }
    bool trimTrailingBlanks() const { return m_trimTrailingBlanks; }

    // Undo steps kept for the user (Scintilla itself keeps them all).
    void setUndoDepth(int steps);
    int undoDepth() const { return m_undoDepth; }
    int undoStepsAvailable() const { return m_undoSteps; }
    bool canUndo() const { return m_undoSteps > 0; }

    // Replaces the whole text as a new document: nothing to undo, not modified.
    void loadText(const QString& text);
    QStringList textLines() const;
    // Appends a block of text at the end, as a listing grows: nothing to
    // undo, and no change notification per block, which QScintilla handles
    // at a cost that grows with the whole text (a listing of 100,000 lines
    // appended in blocks would take minutes). textChanged and linesChanged
    // are emitted once for the block.
    void appendBlock(const QString& text);
    // Empties a listing without keeping its text for an undo.
    void clearListing();
    // Replaces the document by an empty one that keeps no style per
    // character, for plain text (no lexer) that grows large: Scintilla keeps
    // the text and its styles in one contiguous block each and copies both
    // whenever the text outgrows its room, so without styles a listing takes
    // half the memory and each growth half the time. Lines, marks and the
    // undo history of the old document are gone; the view's settings stay.
    void useUnstyledDocument();
    // The bytes the text may reach before its block must grow again.
    qint64 reservedBytes() const { return m_reservedBytes; }
    // Whether a block of that many bytes appended now would make the text's
    // block grow, a step that copies the whole text.
    bool appendWouldGrow(qint64 bytes) const;

    bool find(const QString& text, const SearchOptions& options);
    bool findNextMatch();
    // Replaces the current match and moves to the next one; false when none is left.
    bool replaceCurrent(const QString& replacement);
    // One undo step for all of them; the number of replacements.
    int replaceAll(const QString& text, const QString& replacement, const SearchOptions& options);
    QString lastSearchText() const { return m_lastSearch; }
    void showFindDialog();
    void showReplaceDialog();
    // The find dialog's words for a search that found nothing, in the owner's language.
    void setNotFoundText(const QString& text);

    void setCompletionProvider(CompletionProvider provider);
    // Offers the provider's words for the word before the caret (Ctrl+Space).
    void showCompletion();

    // Runs action on the key while the editor has the focus, instead of what the key did before.
    void bindKey(const QKeySequence& key, std::function<void()> action);
    // The key does nothing in the editor any more.
    void unbindKey(const QKeySequence& key);

public slots:
    void undo() override;
    void redo() override;
    void setReadOnly(bool readOnly) override;

signals:
    void readOnlyChanged(bool readOnly);

private:
    void applyLexer();
    void updateLineNumberMargin();
    void renumberFrom(int line);
    void caretMoved(int line);
    // Runs write with the text writable and no undo kept, then empties the history.
    void writeListing(const std::function<void()>& write);
    void trimLine(int line);
    void renumberAll();
    void onModified(int position, int modificationType);
    void insertCompletion(int listId, const QString& word);
    QString wordBeforeCaret() const;
    void bindStandardKeys();

    Language m_language = Language::PlainText;
    QColor m_paper = Qt::white;
    QStringList m_extraKeywords;
    std::unique_ptr<QsciLexer> m_lexer;
    bool m_folding = true;
    bool m_lineNumbersVisible = true;
    int m_firstLineNumber = 1;
    int m_zeroPaddedWidth = 0;
    // Lines from the top whose number texts are right.
    int m_numberedLines = 0;
    // Characters the number margin was last sized for.
    int m_marginDigits = 0;
    int m_undoDepth = 100;
    int m_undoSteps = 0;
    qint64 m_reservedBytes = 0;
    int m_redoSteps = 0;
    bool m_replaying = false;
    bool m_trimTrailingBlanks = false;
    int m_caretLine = 0;
    QString m_lastSearch;
    SearchOptions m_lastOptions;
    CompletionProvider m_completion;
    FindReplaceDialog* m_findDialog = nullptr;
    QString m_notFoundText;
};

} // namespace ui
