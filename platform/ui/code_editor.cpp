#include "platform/ui/code_editor.h"

#include "platform/ui/find_replace_dialog.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QShortcut>

#include <algorithm>
#include <functional>

namespace ui {

namespace {

constexpr int kCompletionListId = 1;
constexpr int kLineNumberMargin = 0;
constexpr int kFoldMargin = 2;

// Adds the owner's words to a lexer's keyword list. Pascal has one list, so
// they join the language's words; SQL has lists of its own for them (set 5,
// "user keywords"), drawn in a style of their own.
template <class Lexer>
class KeywordLexer : public Lexer {
public:
    KeywordLexer(int extraSet, const QStringList& extra) : m_extraSet(extraSet)
    {
        const QByteArray base = extraSet == 1 ? QByteArray(Lexer::keywords(1)) : QByteArray();
        QStringList lower;
        for (const QString& word : extra)
            lower << word.toLower();
        m_extra = (base + ' ' + lower.join(QLatin1Char(' ')).toLatin1()).trimmed();
    }
    const char* keywords(int set) const override
    {
        if (set == m_extraSet && !m_extra.isEmpty())
            return m_extra.constData();
        return Lexer::keywords(set);
    }

private:
    int m_extraSet;
    QByteArray m_extra;
};

// The data types of the InterBase and Firebird dialect, drawn apart from the
// keywords (set 6), so they leave the lexer's own keyword list.
constexpr const char* kSqlTypes = "bigint blob boolean char character cstring date decimal double float int "
                                  "integer nchar numeric precision real smallint time timestamp varchar varying";

class SqlLexer : public KeywordLexer<QsciLexerSQL> {
public:
    explicit SqlLexer(const QStringList& extra) : KeywordLexer<QsciLexerSQL>(5, extra)
    {
        const QList<QByteArray> types = QByteArray(kSqlTypes).split(' ');
        QList<QByteArray> words;
        for (const QByteArray& word : QByteArray(QsciLexerSQL::keywords(1)).split(' '))
            if (!word.isEmpty() && !types.contains(word))
                words << word;
        m_keywords = words.join(' ');
    }
    const char* keywords(int set) const override
    {
        if (set == 1)
            return m_keywords.constData();
        if (set == 6)
            return kSqlTypes;
        return KeywordLexer<QsciLexerSQL>::keywords(set);
    }

private:
    QByteArray m_keywords;
};

std::unique_ptr<QsciLexer> makeLexer(CodeEditor::Language language, const QStringList& extra)
{
    switch (language) {
    case CodeEditor::Language::Pascal: {
        auto lexer = std::make_unique<KeywordLexer<QsciLexerPascal>>(1, extra);
        lexer->setFoldComments(true);
        lexer->setFoldCompact(false);
        return lexer;
    }
    case CodeEditor::Language::Sql: {
        auto lexer = std::make_unique<SqlLexer>(extra);
        lexer->setFoldComments(true);
        lexer->setFoldCompact(false);
        lexer->setColor(QColor(0x80, 0x00, 0x80), QsciLexerSQL::KeywordSet5);
        lexer->setColor(QColor(0x00, 0x00, 0x80), QsciLexerSQL::KeywordSet6);
        return lexer;
    }
    // Viewers of HTML sheets and of ini-shaped logs: highlighting only, with no words of the owner's.
    case CodeEditor::Language::Html: return std::make_unique<QsciLexerHTML>();
    case CodeEditor::Language::Properties: return std::make_unique<QsciLexerProperties>();
    case CodeEditor::Language::PlainText: break;
    }
    return nullptr;
}

constexpr char kUnstyledListing[] = "unstyledListing";

// QScintilla's accessible interface tells every move of the caret as a
// character offset that it counts from the start of the text: in a listing of
// a few hundred thousand lines a jump to its end holds the next paint for a
// tenth of a second or more. A listing is offered to accessibility as an
// editable widget of its name instead, without the text interface.
QAccessibleInterface* listingAccessible(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(kUnstyledListing).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
}

QFont editorFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

} // namespace

CodeEditor::CodeEditor(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setFont(editorFont());
    setMarginsFont(editorFont());
    setAutoIndent(true);
    setBraceMatching(QsciScintilla::SloppyBraceMatch);
    setTabWidth(2);
    setIndentationsUseTabs(false);
    setActiveLineColour(QColor(0xFF, 0xFF, 0xE0));
    updateLineNumberMargin();
    connect(this, &QsciScintilla::linesChanged, this, &CodeEditor::updateLineNumberMargin);
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
                onModified(position, type);
                if (linesAdded != 0)
                    renumberFrom(int(SendScintilla(SCI_LINEFROMPOSITION, position)));
            });
    connect(this, &QsciScintilla::userListActivated, this, &CodeEditor::insertCompletion);
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this](int line, int) { caretMoved(line); });
    bindStandardKeys();
}

CodeEditor::~CodeEditor()
{
    // Scintilla keeps a pointer to the lexer; it must let go before the lexer dies.
    setLexer(nullptr);
}

void CodeEditor::setLanguage(Language language)
{
    m_language = language;
    applyLexer();
}

void CodeEditor::setExtraKeywords(const QStringList& words)
{
    m_extraKeywords = words;
    applyLexer();
}

void CodeEditor::setFoldingEnabled(bool enabled)
{
    m_folding = enabled;
    setFolding(enabled && m_lexer ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, kFoldMargin);
}

void CodeEditor::applyLexer()
{
    std::unique_ptr<QsciLexer> lexer = makeLexer(m_language, m_extraKeywords);
    if (lexer) {
        lexer->setDefaultFont(editorFont());
        lexer->setFont(editorFont());
        lexer->setDefaultPaper(m_paper);
        lexer->setPaper(m_paper);
    }
    setLexer(lexer.get());
    m_lexer = std::move(lexer);
    setFoldingEnabled(m_folding);
    // A lexer brings its own margin styles; the numbers keep the editor's font.
    setMarginsFont(editorFont());
    renumberAll();
}

void CodeEditor::setLineNumbersVisible(bool visible)
{
    m_lineNumbersVisible = visible;
    renumberAll();
}

void CodeEditor::setLineNumbering(int firstNumber, int zeroPaddedWidth)
{
    m_firstLineNumber = firstNumber;
    m_zeroPaddedWidth = std::max(0, zeroPaddedWidth);
    renumberAll();
}

QString CodeEditor::lineNumberText(int line) const
{
    return QStringLiteral("%1").arg(m_firstLineNumber + line, m_zeroPaddedWidth, 10, QLatin1Char('0'));
}

void CodeEditor::renumberAll()
{
    m_numberedLines = 0;
    m_marginDigits = 0;
    updateLineNumberMargin();
}

void CodeEditor::updateLineNumberMargin()
{
    if (!m_lineNumbersVisible) {
        setMarginWidth(kLineNumberMargin, 0);
        m_marginDigits = 0;
        return;
    }
    const int lineCount = std::max(1, lines());
    const QString widest = lineNumberText(lineCount - 1) + QStringLiteral("0");
    // Setting the width lays the view out again: only when the number of digits changed.
    if (widest.size() != m_marginDigits || marginWidth(kLineNumberMargin) == 0) {
        setMarginWidth(kLineNumberMargin, widest);
        m_marginDigits = int(widest.size());
    }
    if (m_firstLineNumber == 1 && m_zeroPaddedWidth == 0) {
        if (marginType(kLineNumberMargin) != QsciScintilla::NumberMargin) {
            setMarginType(kLineNumberMargin, QsciScintilla::NumberMargin);
            setMarginLineNumbers(kLineNumberMargin, true);
        }
        return;
    }
    // Scintilla numbers from one without padding; other numberings are texts.
    // The texts move with their lines, so only the lines from the first one
    // added or removed need new ones: appending stays linear.
    setMarginType(kLineNumberMargin, QsciScintilla::TextMargin);
    for (int line = std::min(m_numberedLines, lineCount); line < lineCount; ++line)
        setMarginText(line, lineNumberText(line), QsciScintillaBase::STYLE_LINENUMBER);
    m_numberedLines = lineCount;
}

void CodeEditor::caretMoved(int line)
{
    const int left = m_caretLine;
    m_caretLine = line;
    if (m_trimTrailingBlanks && left != line && !isReadOnly())
        trimLine(left);
}

void CodeEditor::trimLine(int line)
{
    if (line < 0 || line >= lines())
        return;
    const QString text = this->text(line);
    int end = int(text.size());
    while (end > 0 && (text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r'))
        --end;
    int kept = end;
    while (kept > 0 && (text.at(kept - 1) == u' ' || text.at(kept - 1) == u'\t'))
        --kept;
    if (kept == end)
        return;
    // Columns count bytes in Scintilla: measure the kept part in the document's encoding.
    const int from = int(isUtf8() ? text.left(kept).toUtf8().size() : kept);
    const int to = int(isUtf8() ? text.left(end).toUtf8().size() : end);
    const long start = long(SendScintilla(SCI_POSITIONFROMLINE, line));
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start + from), long(to - from));
}

void CodeEditor::renumberFrom(int line)
{
    m_numberedLines = std::min(m_numberedLines, std::max(0, line));
    updateLineNumberMargin();
}

void CodeEditor::setActiveLineColour(const QColor& colour)
{
    setCaretLineVisible(colour.isValid());
    if (colour.isValid())
        setCaretLineBackgroundColor(colour);
}

void CodeEditor::setPaperColour(const QColor& colour)
{
    m_paper = colour;
    setPaper(colour);
    if (m_lexer) {
        m_lexer->setDefaultPaper(colour);
        m_lexer->setPaper(colour);
    }
}

void CodeEditor::setUndoDepth(int steps)
{
    m_undoDepth = std::max(0, steps);
    m_undoSteps = std::min(m_undoSteps, m_undoDepth);
}

void CodeEditor::onModified(int, int modificationType)
{
    const bool edit = modificationType & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
    if (!edit || m_replaying || !(modificationType & SC_PERFORMED_USER))
        return;
    if (modificationType & SC_STARTACTION) {
        m_undoSteps = std::min(m_undoSteps + 1, m_undoDepth);
        m_redoSteps = 0;
    }
}

void CodeEditor::undo()
{
    if (m_undoSteps == 0)
        return;
    m_replaying = true;
    QsciScintilla::undo();
    m_replaying = false;
    --m_undoSteps;
    ++m_redoSteps;
}

void CodeEditor::redo()
{
    if (m_redoSteps == 0)
        return;
    m_replaying = true;
    QsciScintilla::redo();
    m_replaying = false;
    --m_redoSteps;
    ++m_undoSteps;
}

void CodeEditor::setReadOnly(bool readOnly)
{
    if (readOnly == isReadOnly())
        return;
    QsciScintilla::setReadOnly(readOnly);
    emit readOnlyChanged(readOnly);
}

void CodeEditor::loadText(const QString& text)
{
    const bool wasReadOnly = isReadOnly();
    QsciScintilla::setReadOnly(false);
    setText(text);
    QsciScintilla::setReadOnly(wasReadOnly);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_undoSteps = 0;
    m_redoSteps = 0;
    setModified(false);
}

void CodeEditor::writeListing(const std::function<void()>& write)
{
    const bool collecting = SendScintilla(SCI_GETUNDOCOLLECTION) != 0;
    const bool wasReadOnly = isReadOnly();
    SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
    if (wasReadOnly)
        SendScintilla(SCI_SETREADONLY, 0L);
    write();
    if (wasReadOnly)
        SendScintilla(SCI_SETREADONLY, 1L);
    SendScintilla(SCI_SETUNDOCOLLECTION, collecting ? 1L : 0L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    m_undoSteps = 0;
    m_redoSteps = 0;
}

void CodeEditor::appendBlock(const QString& text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = isUtf8() ? text.toUtf8() : text.toLatin1();
    // The block begins on the last line, which moves down with its margin text.
    const int firstChangedLine = std::max(0, lines() - 1);
    // Scintilla grows its text by a sixth at a time, copying all of it each
    // time: a listing reserves its room by doubling instead.
    const qint64 needed = qint64(SendScintilla(SCI_GETLENGTH)) + bytes.size();
    // Scintilla grows its block itself when an insertion would fill it.
    if (needed >= m_reservedBytes) {
        m_reservedBytes = std::max<qint64>(needed * 2, 1 << 20);
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(m_reservedBytes));
    }
    writeListing([this, &bytes] {
        const long eventMask = long(SendScintilla(SCI_GETMODEVENTMASK));
        SendScintilla(SCI_SETMODEVENTMASK, 0L);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
        SendScintilla(SCI_SETMODEVENTMASK, eventMask);
    });
    renumberFrom(firstChangedLine);
    emit textChanged();
    emit linesChanged();
}

bool CodeEditor::appendWouldGrow(qint64 bytes) const
{
    return qint64(SendScintilla(SCI_GETLENGTH)) + bytes >= m_reservedBytes;
}

void CodeEditor::clearListing()
{
    writeListing([this] { SendScintilla(SCI_CLEARALL); });
    // Emptying the whole text gives its block back: the room is reserved
    // again as the next listing grows, rather than left to Scintilla's own
    // growth by a sixth, which copies the text at every step.
    m_reservedBytes = 0;
}

void CodeEditor::useUnstyledDocument()
{
    // What Scintilla keeps with the document rather than with the view.
    const long codePage = SendScintilla(SCI_GETCODEPAGE);
    const long eolMode = SendScintilla(SCI_GETEOLMODE);
    const long tabWidth = SendScintilla(SCI_GETTABWIDTH);
    const long indent = SendScintilla(SCI_GETINDENT);
    const long useTabs = SendScintilla(SCI_GETUSETABS);
    const long readOnly = SendScintilla(SCI_GETREADONLY);
    auto* document =
        reinterpret_cast<void*>(SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    // The view holds its own reference now: the one creating it gave goes.
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    SendScintilla(SCI_SETCODEPAGE, static_cast<unsigned long>(codePage));
    SendScintilla(SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    SendScintilla(SCI_SETTABWIDTH, static_cast<unsigned long>(tabWidth));
    SendScintilla(SCI_SETINDENT, static_cast<unsigned long>(indent));
    SendScintilla(SCI_SETUSETABS, static_cast<unsigned long>(useTabs));
    SendScintilla(SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    // Installed after QScintilla's own, so asked first.
    static const bool listingAccessibleInstalled = (QAccessible::installFactory(listingAccessible), true);
    Q_UNUSED(listingAccessibleInstalled);
    setProperty(kUnstyledListing, true);
    m_reservedBytes = 0;
    m_undoSteps = 0;
    m_redoSteps = 0;
    m_caretLine = 0;
    renumberAll();
}

QStringList CodeEditor::textLines() const
{
    QString all = text();
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList result = all.split(QLatin1Char('\n'));
    if (result.size() > 1 && result.last().isEmpty())
        result.removeLast();
    return result;
}

bool CodeEditor::find(const QString& text, const SearchOptions& options)
{
    m_lastSearch = text;
    m_lastOptions = options;
    return findFirst(text, options.regularExpression, options.caseSensitive, options.wholeWord, options.wrap,
                     options.forward);
}

bool CodeEditor::findNextMatch()
{
    if (m_lastSearch.isEmpty())
        return false;
    return findNext();
}

bool CodeEditor::replaceCurrent(const QString& replacement)
{
    if (isReadOnly() || !hasSelectedText())
        return false;
    replace(replacement);
    return findNext();
}

int CodeEditor::replaceAll(const QString& text, const QString& replacement, const SearchOptions& options)
{
    if (text.isEmpty() || isReadOnly())
        return 0;
    m_lastSearch = text;
    m_lastOptions = options;
    int count = 0;
    beginUndoAction();
    bool found =
        findFirst(text, options.regularExpression, options.caseSensitive, options.wholeWord, false, true, 0, 0, false);
    while (found) {
        replace(replacement);
        ++count;
        found = findNext();
    }
    endUndoAction();
    return count;
}

void CodeEditor::showFindDialog()
{
    if (!m_findDialog)
        m_findDialog = new FindReplaceDialog(this);
    if (!m_notFoundText.isEmpty())
        m_findDialog->setNotFoundText(m_notFoundText);
    m_findDialog->showFor(FindReplaceDialog::Mode::Find, selectedText());
}

void CodeEditor::showReplaceDialog()
{
    if (isReadOnly()) {
        showFindDialog();
        return;
    }
    if (!m_findDialog)
        m_findDialog = new FindReplaceDialog(this);
    if (!m_notFoundText.isEmpty())
        m_findDialog->setNotFoundText(m_notFoundText);
    m_findDialog->showFor(FindReplaceDialog::Mode::Replace, selectedText());
}

void CodeEditor::setCompletionProvider(CompletionProvider provider)
{
    m_completion = std::move(provider);
}

QString CodeEditor::wordBeforeCaret() const
{
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L);
    int line = 0;
    int index = 0;
    lineIndexFromPosition(static_cast<int>(start), &line, &index);
    int caretLine = 0;
    int caretIndex = 0;
    getCursorPosition(&caretLine, &caretIndex);
    return text(caretLine).mid(index, caretIndex - index);
}

void CodeEditor::showCompletion()
{
    if (!m_completion || isReadOnly())
        return;
    QStringList words = m_completion(wordBeforeCaret());
    if (words.isEmpty())
        return;
    words.sort(Qt::CaseInsensitive);
    showUserList(kCompletionListId, words);
}

void CodeEditor::insertCompletion(int listId, const QString& word)
{
    if (listId != kCompletionListId)
        return;
    const long position = SendScintilla(SCI_GETCURRENTPOS);
    const long start = SendScintilla(SCI_WORDSTARTPOSITION, static_cast<unsigned long>(position), 1L);
    SendScintilla(SCI_SETSELECTIONSTART, static_cast<unsigned long>(start));
    SendScintilla(SCI_SETSELECTIONEND, static_cast<unsigned long>(position));
    replaceSelectedText(word);
}

void CodeEditor::setNotFoundText(const QString& text)
{
    m_notFoundText = text;
    if (m_findDialog)
        m_findDialog->setNotFoundText(text);
}

void CodeEditor::bindKey(const QKeySequence& key, std::function<void()> action)
{
    unbindKey(key);
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [action = std::move(action)] { action(); });
}

void CodeEditor::unbindKey(const QKeySequence& key)
{
    // Two shortcuts on one key would make it ambiguous, and neither would run.
    for (QShortcut* bound : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (bound->key() == key)
            delete bound;
    if (key.count() != 1)
        return;
    const int scintillaKey = key[0].toCombined();
    for (QsciCommand* command : standardCommands()->commands()) {
        if (command->key() == scintillaKey)
            command->setKey(0);
        if (command->alternateKey() == scintillaKey)
            command->setAlternateKey(0);
    }
}

void CodeEditor::bindStandardKeys()
{
    // Scintilla's own undo keys would bypass the depth; they go through undo() and redo().
    for (QsciCommand::Command command : {QsciCommand::Undo, QsciCommand::Redo}) {
        if (QsciCommand* bound = standardCommands()->find(command)) {
            bound->setKey(0);
            bound->setAlternateKey(0);
        }
    }
    bindKey(QKeySequence::Undo, [this] { undo(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
    bindKey(QKeySequence::Find, [this] { showFindDialog(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { showReplaceDialog(); });
    bindKey(QKeySequence(Qt::Key_F3), [this] { findNextMatch(); });
    bindKey(QKeySequence(Qt::CTRL | Qt::Key_Space), [this] { showCompletion(); });
}

} // namespace ui
