/*
 * Shows a copy of the recorded SQL statements in an editor with a popup menu of edit, search and
 * copy commands. The constructor loads the history lines once; after that insertEntry() puts new
 * entries above the old text, and nothing flows back, since the history is held const. One table
 * of rows drives both the actions and the popup, and actions are found again by object name.
 * SetControls() works out what is enabled when the popup opens. Selected text leaves through the
 * services, which may be absent.
 */
#include "admintool/editors/wnd_wyn_history.h"

#include "admintool/common/message_table.h"
#include "admintool/common/sql_history.h"
#include "admintool/common/wyn_error.h"
#include "admintool/editors/codebase_adder.h"
#include "admintool/editors/edit_status.h"
#include "admintool/editors/sql_editor_style.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/shell/window_placement.h"
#include "platform/ui/code_editor.h"

#include <Qsci/qscilexerproperties.h>

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace wyn {

namespace {

struct ActionRow {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// The popup's order; "-" is a separator, "SelMode" the selection-mode submenu.
constexpr ActionRow kActions[] = {
    {"pmCopyToEdit", "Copy to SQLEditor", ""},
    {"mmAddCB", "Add selected code to Codebase...", ""},
    {"-", "", ""},
    {"cmUndo", "Undo", "Alt+Backspace"},
    {"cmRedo", "Redo", "Ctrl+Z"},
    {"-", "", ""},
    {"cmCopy", "Copy", "Ctrl+Ins"},
    {"cmCut", "Cut", "Ctrl+X"},
    {"cmPaste", "Paste", "Ctrl+V"},
    {"-", "", ""},
    {"cmClearAll", "Clear All", ""},
    {"cmSelectAll", "Select All", "Ctrl+A"},
    {"-", "", ""},
    {"cmFind", "Find...", "Ctrl+F"},
    {"cmReplace", "Replace...", "Ctrl+R"},
    {"cmFindnext", "Find next", "F3"},
    {"-", "", ""},
    {"SelMode", "Selection Mode", ""},
};

// Pairs a popup entry with the Scintilla mode it sets; the same rows later decide which entry is
// checked.
struct SelectionModeRow {
    const char* name;
    const char* caption;
    int scintillaMode;
};

constexpr SelectionModeRow kSelectionModes[] = {
    {"cmSelNormal", "Normal", QsciScintillaBase::SC_SEL_STREAM},
    {"cmSelLine", "Line", QsciScintillaBase::SC_SEL_LINES},
    {"cmSelColumn", "Column", QsciScintillaBase::SC_SEL_RECTANGLE},
};

} // namespace

Twnd_wyn_History::Twnd_wyn_History(Services services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services))
{
    setObjectName(QStringLiteral("wnd_wyn_History"));
    setWindowTitle(lc("lc_SQLHistory"));
    m_header = new MdiHeaderBand(this);

    m_buffer = new ui::CodeEditor;
    m_buffer->setObjectName(QStringLiteral("Buffer"));
    m_buffer->setLanguage(ui::CodeEditor::Language::Properties);
    SqlEditorStyle::applyFont(*m_buffer, 10);
    m_buffer->setActiveLineColour(QColor(Qt::yellow));
    m_buffer->setNotFoundText(lc("lc_TextNotFound"));
    if (QsciLexer* lexer = m_buffer->lexer())
        lexer->setColor(QColor(0x00, 0x00, 0x80), QsciLexerProperties::Section);
    m_buffer->setContextMenuPolicy(Qt::CustomContextMenu);
    // The popup is built further down; the lambda reads m_popup only when a menu is asked for,
    // after construction.
    connect(m_buffer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popup->popup(m_buffer->mapToGlobal(at)); });
    connect(m_buffer, &QsciScintilla::cursorPositionChanged, this, [this] { updateCaretStatus(); });
    connect(m_buffer, &QsciScintilla::selectionChanged, this, [this] { updateCaretStatus(); });

    m_sb = new TStatusBarPro;
    m_sb->setObjectName(QStringLiteral("sb"));
    m_sb->Panels().Add()->setWidth(300);
    m_sb->Panels().Add()->setAutoSize(true);

    // The editor must exist before buildActions(), which binds keys on it, and the actions before
    // buildPopup(), which looks them up.
    buildActions();
    buildPopup();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_buffer, 1);
    layout->addWidget(m_sb);

    // Without a history the window opens empty. The last line gets no line break here, unlike the
    // entries inserted later.
    if (m_services.history)
        m_buffer->loadText(m_services.history->lines().join(QStringLiteral("\r\n")));
    // Loading need not move the caret, so the status is filled in once by hand.
    updateCaretStatus();
}

// The search goes through all descendants, so it also finds the selection-mode entries, which
// belong to the submenu and not directly to this window. An unknown name gives null.
QAction* Twnd_wyn_History::action(const char* name) const
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

void Twnd_wyn_History::buildActions()
{
    for (const ActionRow& row : kActions) {
        // Separators and the submenu have no action of their own; buildPopup() makes them.
        if (row.name[0] == '-' || QByteArray(row.name) == "SelMode")
            continue;
        auto* item = new QAction(QString::fromLatin1(row.caption), this);
        item->setObjectName(QString::fromLatin1(row.name));
        if (*row.shortcut) {
            // The editor runs the key; the menu shows it.
            item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            // In this context the key works only while a widget the action was added to has the
            // focus, so it is not taken away from the editor.
            item->setShortcutContext(Qt::WidgetShortcut);
        }
    }
    const auto on = [this](const char* name, auto handler) {
        connect(action(name), &QAction::triggered, this, handler);
    };
    on("pmCopyToEdit", [this] { pmCopyToEditClick(); });
    on("mmAddCB", [this] { mmAddCBClick(); });
    on("cmUndo", [this] { m_buffer->undo(); });
    on("cmRedo", [this] { m_buffer->redo(); });
    on("cmCopy", [this] { m_buffer->copy(); });
    on("cmCut", [this] { m_buffer->cut(); });
    on("cmPaste", [this] { m_buffer->paste(); });
    on("cmClearAll", [this] { cmClearAll(); });
    on("cmSelectAll", [this] { m_buffer->selectAll(); });
    on("cmFind", [this] { m_buffer->showFindDialog(); });
    on("cmReplace", [this] { m_buffer->showReplaceDialog(); });
    on("cmFindnext", [this] { m_buffer->findNextMatch(); });

    // Ctrl+Z is redo here and Alt+Backspace undo, while Scintilla's own Ctrl+Z is undo, so the
    // bindings are made explicitly. They must match the shortcut texts in kActions, which the menu
    // shows.
    m_buffer->bindKey(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_buffer->redo(); });
    m_buffer->bindKey(QKeySequence(Qt::ALT | Qt::Key_Backspace), [this] { m_buffer->undo(); });
    m_buffer->bindKey(QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { m_buffer->copy(); });
    m_buffer->bindKey(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { m_buffer->showReplaceDialog(); });
}

void Twnd_wyn_History::buildPopup()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pm"));
    for (const ActionRow& row : kActions) {
        if (row.name[0] == '-') {
            m_popup->addSeparator();
        } else if (QByteArray(row.name) == "SelMode") {
            QMenu* modes = m_popup->addMenu(QString::fromLatin1(row.caption));
            // The group makes the modes exclusive: checking one unchecks the others.
            auto* group = new QActionGroup(modes);
            for (const SelectionModeRow& mode : kSelectionModes) {
                QAction* item = modes->addAction(QString::fromLatin1(mode.caption));
                item->setObjectName(QString::fromLatin1(mode.name));
                item->setCheckable(true);
                group->addAction(item);
                const int scintillaMode = mode.scintillaMode;
                connect(item, &QAction::triggered, this, [this, scintillaMode] {
                    m_buffer->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE, scintillaMode);
                });
            }
        } else {
            m_popup->addAction(action(row.name));
        }
    }
    connect(m_popup, &QMenu::aboutToShow, this, [this] { SetControls(); });
}

// The closing line break keeps the old first line on a line of its own: entry lines "a" and "b" go
// in as two full lines above it. The modified flag is put back afterwards, so an entry arriving by
// itself does not pass for a user's edit.
void Twnd_wyn_History::insertEntry(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    const bool wasModified = m_buffer->isModified();
    m_buffer->insertAt(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 0, 0);
    m_buffer->setModified(wasModified);
}

void Twnd_wyn_History::SetControls()
{
    m_header->takeFromWindow();
    const bool selected = m_buffer->hasSelectedText();
    for (const char* name : {"pmCopyToEdit", "cmCopy", "cmCut", "mmAddCB"})
        action(name)->setEnabled(selected);
    action("cmPaste")->setEnabled(!m_buffer->isReadOnly());
    action("cmUndo")->setEnabled(m_buffer->canUndo());
    action("cmRedo")->setEnabled(m_buffer->isRedoAvailable());
    const long mode = m_buffer->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE);
    // Scintilla reports a rectangle without width as the thin mode, so both modes count as Column.
    for (const SelectionModeRow& row : kSelectionModes)
        if (QAction* item = action(row.name))
            item->setChecked(mode == row.scintillaMode
                             || (row.scintillaMode == QsciScintillaBase::SC_SEL_RECTANGLE
                                 && mode == QsciScintillaBase::SC_SEL_THIN));
}

// The selection is checked before the provider is called, because asking for an editor may open a
// new one.
void Twnd_wyn_History::pmCopyToEditClick()
{
    const QString selection = m_buffer->selectedText();
    if (selection.isEmpty() || !m_services.sqlEditor)
        return;
    if (ISqlTextSink* editor = m_services.sqlEditor())
        editor->addStatement(selection);
}

void Twnd_wyn_History::mmAddCBClick()
{
    const QString selection = m_buffer->selectedText();
    if (selection.isEmpty() || !m_services.codebase)
        return;
    CodebaseAdder::addSnippet(*m_services.codebase, m_services.codebaseFileName, selection);
}

// The markers go before the text: Scintilla keeps one empty line after clearing, and the markers
// of deleted lines would gather on it.
void Twnd_wyn_History::cmClearAll()
{
    for (int bookmark = 0; bookmark <= 9; ++bookmark)
        m_buffer->markerDeleteAll(bookmark);
    m_buffer->clear();
    updateCaretStatus();
}

void Twnd_wyn_History::closeEvent(QCloseEvent* event)
{
    // Inside an MDI area the parent is the frame that has the position, so that is what gets
    // saved; a window without a parent saves its own.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    if (!m_services.placementFileName.isEmpty()) {
        try {
            WindowPlacement(m_services.placementFileName, QString::fromLatin1(kPlacementName)).save(frame);
        } catch (const WynError&) {
            // A placement that cannot be written costs only the window's position next time.
        }
    }
    QWidget::closeEvent(event);
}

void Twnd_wyn_History::updateCaretStatus()
{
    m_sb->Panels().Items(0)->setText(EditStatus::text(*m_buffer));
}

} // namespace wyn
