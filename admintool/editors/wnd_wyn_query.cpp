/*
 * Runs the SQL editor window: a script page, a result page, and a session that executes the text.
 * startRun() hands text and settings to the session, whose results come back as chunks;
 * applyChunks() queues them, and drainChunks() writes them to the result buffer a little per turn
 * of the event loop. A run therefore ends for the window only when the session is done and the
 * queue is empty, which Executing() reflects. SetControls() derives the state of actions and
 * buttons from the session, the active page and the shared settings.
 */
#include "admintool/editors/wnd_wyn_query.h"

#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/sql_history.h"
#include "admintool/common/text_lines.h"
#include "admintool/common/wyn_error.h"
#include "admintool/editors/codebase_adder.h"
#include "admintool/editors/edit_status.h"
#include "admintool/editors/script_file.h"
#include "admintool/editors/editor_windows.h"
#include "admintool/editors/query_session.h"
#include "admintool/editors/sql_editor_style.h"
#include "admintool/editors/wnd_wyn_history.h"
#include "admintool/shell/editor_numbering.h"
#include "admintool/shell/mdi_button_group.h"
#include "admintool/shell/mdi_header_band.h"
#include "admintool/shell/object_images.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "admintool/sql/result_buffer.h"
#include "platform/ui/code_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

namespace wyn {

namespace {

constexpr int kOkMarker = 0;
constexpr int kFailMarker = 1;
// Column 0 of a message row carries the message's info under this role; a double click reads it
// back as a line number.
constexpr int kListLineRole = Qt::UserRole + 1;
// How long one turn of drainChunks() may go on taking chunks before the event loop gets control
// back.
constexpr int kDrainMilliseconds = 20;
// The listed lines written to the result buffer in one step.
constexpr qsizetype kLinesPerStep = 200;

// An empty shortcut or hint is skipped; without a hint Qt shows the caption as the tooltip.
struct CommandRow {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* hint;
};

constexpr CommandRow kCommands[] = {
    {"cmOpen", "Open...", "Ctrl+O", "Open script"},
    {"cmSave", "Save", "Ctrl+S", "Save script"},
    {"mmAddCB", "Add selected code to Codebase...", "", ""},
    {"cmExecute", "Execute", "Ctrl+E", "Execute as sequence of statements"},
    {"cmExecScript", "Execute as script", "Ctrl+Shift+E", "Execute as script"},
    {"cmStop", "Stop", "Esc", "Stop execution"},
    {"cmCommit", "Commit Transaction", "", "Commit transaction"},
    {"cmRollback", "Rollback Transaction", "", "Rollback transaction"},
    {"cmExport", "Export Data...", "", "Export selected statement"},
    {"cmUndo", "Undo", "Alt+Backspace", ""},
    {"cmRedo", "Redo", "Ctrl+Z", ""},
    {"cmCopy", "Copy", "Ctrl+Ins", ""},
    {"cmCut", "Cut", "Ctrl+X", ""},
    {"cmPaste", "Paste", "Ctrl+V", ""},
    {"cmSelectAll", "Select All", "Ctrl+A", ""},
    {"cmClearAll", "Clear All", "", ""},
    {"cmFind", "Find...", "Ctrl+F", "Search"},
    {"cmReplace", "Replace...", "Ctrl+R", ""},
    {"cmFindnext", "Find next", "F3", ""},
    {"cmSelNormal", "Normal", "", ""},
    {"cmSelLine", "Line", "", ""},
    {"cmSelColumn", "Column", "", ""},
};

// The settings menu: item, caption, and the field it shows (inverted for mmShowResults).
struct SettingRow {
    const char* name;
    const char* caption;
    // A pointer to member lets one loop read all switches into the menu and another write them
    // back.
    bool TSettings::*field;
    bool inverted;
};

constexpr SettingRow kSettings[] = {
    {"mmStopOnError", "Stop executing on error", &TSettings::StopOnError, false},
    {"mmAutoDDL", "Auto DDL commit", &TSettings::AutoDDL, false},
    {"mmShowplan", "Show plan in Result Buffer", &TSettings::ShowPlan, false},
    {"mmShowResults", "Show results in Result Buffer", &TSettings::SilentMode, true},
    {"mmClearBuffer", "Clear Result Buffer on execution", &TSettings::ClearBuffer, false},
    {"mmSmartOutput", "Smart result output", &TSettings::SmartOutput, false},
    {"mmOnlyErrors", "List only rows with errors", &TSettings::OnlyErrors, false},
    {"mmExtendBLOB", "Extend BLOB fields", &TSettings::ExtendBLOB, false},
};

int selectionModeOf(const ui::CodeEditor& editor)
{
    return int(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE));
}

} // namespace

// The order matters: buildActions() binds keys on the editors, and the toolbar and menus look the
// actions up by name. The session is connected only when the queue timer and the status bar exist,
// since the handlers of its signals use both.
Twnd_wyn_Query::Twnd_wyn_Query(Services services, QWidget* parent)
    : QWidget(parent),
      m_services(std::move(services)),
      m_session(std::make_unique<TQuerySession>())
{
    setObjectName(QStringLiteral("wnd_wyn_Query"));
    m_header = new MdiHeaderBand(this);
    buildEditors();
    buildActions();
    buildMenus();

    auto* toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("tb"));
    for (const char* name : {"cmOpen", "cmSave", "-", "cmExecute", "cmExecScript", "cmStop", "-", "cmCommit",
                             "cmRollback", "-", "cmExport", "-", "cmFind"}) {
        if (name[0] == '-')
            toolBar->addSeparator();
        else
            toolBar->addAction(action(name));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(toolBar);
    layout->addWidget(m_pages, 1);
    layout->addWidget(buildStatusArea());
    m_drainTimer = new QTimer(this);
    // With interval 0 the timer fires on each pass of the event loop, which gives drainChunks()
    // its turns.
    m_drainTimer->setInterval(0);
    connect(m_drainTimer, &QTimer::timeout, this, &Twnd_wyn_Query::drainChunks);
    connectSession();
    updateCaretStatus();
}

// A window destroyed in mid-run gives its place in the shared count back; otherwise the settings
// menus of the other editors would stay disabled.
Twnd_wyn_Query::~Twnd_wyn_Query()
{
    if (m_activeCounted && m_services.mainWindow)
        --m_services.mainWindow->SQLActiveCount;
}

void Twnd_wyn_Query::buildEditors()
{
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("pc"));

    m_editor = new ui::CodeEditor;
    m_editor->setObjectName(QStringLiteral("Editor"));
    SqlEditorStyle::apply(*m_editor);
    m_editor->setLineNumbering(1, 4);
    m_editor->setAutoIndent(true);
    m_editor->setIndentationsUseTabs(false);
    m_editor->setTrimTrailingBlanks(true);
    m_editor->setNotFoundText(lc("lc_TextNotFound"));
    m_editor->bindKey(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_editor->redo(); });
    m_editor->bindKey(QKeySequence(Qt::ALT | Qt::Key_Backspace), [this] { m_editor->undo(); });
    // Takes these keys away from the editor, so that it no longer acts on them itself.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::SHIFT | Qt::Key_Return),
          QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_N)})
        m_editor->unbindKey(key);

    m_buffer = new ui::CodeEditor;
    m_buffer->setObjectName(QStringLiteral("Buffer"));
    // The buffer shows plain text that grows to tens of megabytes.
    m_buffer->useUnstyledDocument();
    SqlEditorStyle::applyFont(*m_buffer, 8);
    // Six digits wide, unpadded: Scintilla numbers its own lines, where padded
    // numbers would be a text per line, too slow for listings of millions of lines.
    m_buffer->setLineNumbering(1, 0);
    m_buffer->setMarginWidth(0, QStringLiteral("0000000"));
    m_buffer->setNotFoundText(lc("lc_TextNotFound"));
    m_buffer->setPaper(palette().color(QPalette::ToolTipBase));
    m_buffer->setEdgeColumn(2048);
    m_buffer->setMarginType(1, QsciScintilla::SymbolMargin);
    m_buffer->setMarginWidth(1, 18);
    for (const auto& [marker, image, fallback] : {std::tuple{kOkMarker, TResultBuffer::kOkImage, Qt::darkGreen},
                                                  std::tuple{kFailMarker, TResultBuffer::kFailImage, Qt::red}}) {
        const QPixmap pixmap = ObjectImages::instance().resultMark(image == TResultBuffer::kFailImage);
        if (!pixmap.isNull()) {
            m_buffer->markerDefine(pixmap, marker);
        } else {
            // Without the image list (a build without its images) the marks are still shown.
            m_buffer->markerDefine(QsciScintilla::Circle, marker);
            m_buffer->setMarkerBackgroundColor(QColor(fallback), marker);
        }
    }

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QString(), QStringLiteral("#"), QStringLiteral("Message"), QStringLiteral("Statement")});
    // The message list stays hidden until addMessageRow() puts a row in it.
    m_list->hide();
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { listDoubleClicked(); });

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->addWidget(m_buffer);
    m_splitter->addWidget(m_list);
    m_splitter->setStretchFactor(0, 1);

    auto* editorPage = new QWidget;
    editorPage->setObjectName(QStringLiteral("tsEditor"));
    auto* editorLayout = new QVBoxLayout(editorPage);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_editor);
    auto* resultPage = new QWidget;
    resultPage->setObjectName(QStringLiteral("tsResult"));
    auto* resultLayout = new QVBoxLayout(resultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_splitter);
    m_pages->addTab(editorPage, QStringLiteral(" Script Editor "));
    m_pages->addTab(resultPage, QStringLiteral(" Result Buffer "));
    // Connected after the tabs are added: the first addTab() already changes the current page, and
    // at that point there is no status bar to update.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        updateCaretStatus();
        activeEditor()->setFocus();
    });
    for (ui::CodeEditor* text : {m_editor, m_buffer}) {
        connect(text, &QsciScintilla::cursorPositionChanged, this, [this] { updateCaretStatus(); });
        connect(text, &QsciScintilla::selectionChanged, this, [this] { updateCaretStatus(); });
        text->setContextMenuPolicy(Qt::CustomContextMenu);
        // The settings marks and the enabled states are brought up to date here, just before the
        // menu shows.
        connect(text, &QWidget::customContextMenuRequested, this, [this, text](const QPoint& at) {
            loadSettingsMenu();
            SetControls();
            m_popup->popup(text->mapToGlobal(at));
        });
        text->bindKey(QKeySequence(Qt::Key_F12), [this] { togglePage(); });
        text->bindKey(QKeySequence(Qt::Key_Escape), [this] { cmStop(); });
    }
}

void Twnd_wyn_Query::buildActions()
{
    for (const CommandRow& row : kCommands) {
        auto* item = new QAction(QString::fromLatin1(row.caption), this);
        item->setObjectName(QString::fromLatin1(row.name));
        if (*row.shortcut) {
            // The editors run the keys; the menu shows them.
            item->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
            // The action itself must not take the key, or it would compete with the binding made
            // on the editors.
            item->setShortcutContext(Qt::WidgetShortcut);
        }
        if (*row.hint)
            item->setToolTip(QString::fromLatin1(row.hint));
    }
    const auto on = [this](const char* name, auto handler) {
        connect(action(name), &QAction::triggered, this, handler);
    };
    on("cmOpen", [this] { cmOpen(); });
    on("cmSave", [this] { cmSave(); });
    on("mmAddCB", [this] { mmAddCBClick(); });
    on("cmExecute", [this] { cmExecute(); });
    on("cmExecScript", [this] { cmExecScript(); });
    on("cmStop", [this] { cmStop(); });
    on("cmCommit", [this] { cmTransaction(0); });
    on("cmRollback", [this] { cmTransaction(1); });
    on("cmExport", [this] { cmExport(); });
    on("cmUndo", [this] { activeEditor()->undo(); });
    on("cmRedo", [this] { activeEditor()->redo(); });
    on("cmCopy", [this] { activeEditor()->copy(); });
    on("cmCut", [this] { activeEditor()->cut(); });
    on("cmPaste", [this] { activeEditor()->paste(); });
    on("cmSelectAll", [this] { activeEditor()->selectAll(); });
    on("cmClearAll", [this] { cmClearAll(); });
    on("cmFind", [this] { activeEditor()->showFindDialog(); });
    on("cmReplace", [this] { activeEditor()->showReplaceDialog(); });
    on("cmFindnext", [this] {
        activeEditor()->findNextMatch();
        activeEditor()->setFocus();
    });
    const std::pair<const char*, int> modes[] = {{"cmSelNormal", QsciScintillaBase::SC_SEL_STREAM},
                                                 {"cmSelLine", QsciScintillaBase::SC_SEL_LINES},
                                                 {"cmSelColumn", QsciScintillaBase::SC_SEL_RECTANGLE}};
    auto* group = new QActionGroup(this);
    for (const auto& [name, mode] : modes) {
        QAction* item = action(name);
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, mode] { activeEditor()->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE, mode); });
    }
    const std::pair<QKeySequence, const char*> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_O), "cmOpen"},
        {QKeySequence(Qt::CTRL | Qt::Key_S), "cmSave"},
        {QKeySequence(Qt::CTRL | Qt::Key_E), "cmExecute"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "cmExecScript"},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), "cmCopy"},
        {QKeySequence(Qt::CTRL | Qt::Key_R), "cmReplace"}};
    for (ui::CodeEditor* text : {m_editor, m_buffer})
        for (const auto& [key, name] : keys) {
            QAction* item = action(name);
            // A bound key obeys the action's enabled state: Ctrl+E during a run finds cmExecute
            // disabled and does nothing.
            text->bindKey(key, [item] {
                if (item->isEnabled())
                    item->trigger();
            });
        }
}

void Twnd_wyn_Query::buildMenus()
{
    m_settingsMenu = new QMenu(QStringLiteral("Settings"), this);
    m_settingsMenu->setObjectName(QStringLiteral("mmSettings"));
    for (const SettingRow& row : kSettings) {
        QAction* item = m_settingsMenu->addAction(QString::fromLatin1(row.caption));
        item->setObjectName(QString::fromLatin1(row.name));
        item->setCheckable(true);
        // The triggered signal is not sent by setChecked(), so loadSettingsMenu() can set the
        // marks without writing them straight back.
        connect(item, &QAction::triggered, this, [this] { UpdateSettings(); });
    }
    // Not in kSettings, because it chooses between two values of FormatType rather than switching
    // a bool.
    QAction* format = m_settingsMenu->addAction(QStringLiteral("Column format"));
    format->setObjectName(QStringLiteral("mmFormat"));
    format->setCheckable(true);
    connect(format, &QAction::triggered, this, [this] { UpdateSettings(); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pm"));
    for (const char* name : {"cmOpen", "cmSave", "mmAddCB", "-", "cmExecute", "cmExecScript", "cmStop", "-", "cmCommit",
                             "cmRollback", "-", "cmExport", "-"})
        name[0] == '-' ? (void)m_popup->addSeparator() : m_popup->addAction(action(name));
    QMenu* edit = m_popup->addMenu(QStringLiteral("Edit"));
    for (const char* name : {"cmUndo", "cmRedo", "cmCopy", "cmCut", "cmPaste", "cmSelectAll"})
        edit->addAction(action(name));
    m_popup->addAction(action("cmClearAll"));
    m_popup->addSeparator();
    for (const char* name : {"cmFind", "cmReplace", "cmFindnext"})
        m_popup->addAction(action(name));
    QMenu* modes = m_popup->addMenu(QStringLiteral("Selection Mode"));
    modes->setObjectName(QStringLiteral("mmSelMode"));
    for (const char* name : {"cmSelNormal", "cmSelLine", "cmSelColumn"})
        modes->addAction(action(name));
    m_popup->addSeparator();
    m_popup->addMenu(m_settingsMenu);
}

QWidget* Twnd_wyn_Query::buildStatusArea()
{
    auto* area = new QWidget;
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto toggle = [layout](const char* name, const char* hint) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(QString::fromLatin1(hint));
        button->setText(QString::fromLatin1(hint).left(1));
        button->setCheckable(true);
        layout->addWidget(button);
        return button;
    };
    m_formatButton = toggle("btnFormat", "Column Format");
    m_columnButton = toggle("btnColumn", "Column Selection");
    m_gutterButton = toggle("btnGutter", "Gutter");
    // The clicked signal, unlike toggled, is not sent when SetControls() sets the button's state,
    // so the two do not set each other off.
    connect(m_formatButton, &QToolButton::clicked, this, [this](bool on) {
        m_settingsMenu->findChild<QAction*>(QStringLiteral("mmFormat"))->setChecked(on);
        UpdateSettings();
    });
    connect(m_columnButton, &QToolButton::clicked, this, [this](bool on) {
        activeEditor()->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONMODE,
                                      on ? QsciScintillaBase::SC_SEL_RECTANGLE : QsciScintillaBase::SC_SEL_STREAM);
        SetControls();
    });
    connect(m_gutterButton, &QToolButton::clicked, this, [this](bool on) {
        activeEditor()->setLineNumbersVisible(on);
        SetControls();
    });
    m_sb = new TStatusBarPro;
    m_sb->setObjectName(QStringLiteral("sb"));
    m_sb->Panels().Add()->setWidth(300);
    m_sb->Panels().Add()->setAutoSize(true);
    layout->addWidget(m_sb, 1);
    return area;
}

void Twnd_wyn_Query::connectSession()
{
    // Results pass through the queue; history, transaction and error signals are handled as they
    // arrive, even while lines are still waiting to be shown.
    connect(m_session.get(), &TQuerySession::chunksReady, this, &Twnd_wyn_Query::applyChunks);
    connect(m_session.get(), &TQuerySession::runFinished, this, &Twnd_wyn_Query::runFinished);
    connect(m_session.get(), &TQuerySession::historyEntry, this, &Twnd_wyn_Query::recordHistory);
    connect(m_session.get(), &TQuerySession::transactionChanged, this, [this] { SetControls(); });
    connect(m_session.get(), &TQuerySession::unexpectedScriptError, this,
            [](const QString& message) { ErrorDlg(message); });
    connect(m_session.get(), &TQuerySession::taskFailed, this, [](const QString& message) { ErrorDlg(message); });
    // The attachment Stop had to abort is dead: the next run attaches again.
    connect(m_session.get(), &TQuerySession::attachmentAborted, this, [this] {
        m_session->close();
        SetControls();
        ErrorDlg(lc("lc_StopAborted"));
    });
}

QAction* Twnd_wyn_Query::action(const char* name) const
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

// Page 1 is the result buffer. The edit, search, save and clear commands act on the editor
// returned here.
ui::CodeEditor* Twnd_wyn_Query::activeEditor() const
{
    return m_pages->currentIndex() == 1 ? m_buffer : m_editor;
}

QString Twnd_wyn_Query::title() const
{
    return EditorNumbering::title(m_wndIdx);
}

// The number fixes both the caption and the autosave file. If that file is found, its text
// replaces the editor's, so the number has to be set before the user types. During a run the
// caption may carry the run's status and is left alone.
void Twnd_wyn_Query::setWndIdx(int number)
{
    m_wndIdx = number;
    if (!Executing())
        setWindowTitle(title());
    loadAutosave();
}

// Empty without stores, which turns autosaving off and leaves loading to the program folder.
QString Twnd_wyn_Query::autosaveFileName() const
{
    return m_services.stores ? m_services.stores->autosaveFileName(m_wndIdx) : QString();
}

// The window's own autosave file wins; the file beside the program is tried when that one is
// absent or cannot be read. For window 3 the latter is WynQuery3.sql. The chop takes off the two
// characters of the closing line break, so the text does not gain an empty line at each opening.
void Twnd_wyn_Query::loadAutosave()
{
    QStringList lines;
    const QString own = autosaveFileName();
    const QString besideProgram =
        QDir(m_services.programFolder).filePath(QStringLiteral("WynQuery%1.sql").arg(m_wndIdx));
    // A missing or unreadable file leaves the editor as it is.
    if ((!own.isEmpty() && QFileInfo::exists(own) && TScriptFile::read(own, lines))
        || (!m_services.programFolder.isEmpty() && QFileInfo::exists(besideProgram)
            && TScriptFile::read(besideProgram, lines)))
        m_editor->loadText(TextLines::join(lines).chopped(lines.isEmpty() ? 0 : 2));
}

void Twnd_wyn_Query::SaveContent()
{
    const QString own = autosaveFileName();
    if (own.isEmpty())
        return;
    // A failure costs only the autosaved copy; the editor keeps its text.
    TScriptFile::write(own, TextLines::split(m_editor->text()), true);
}

// Puts the text after whatever is there, wherever the caret stands: "a" plus "b" gives two lines,
// and an empty editor gets an empty first line.
void Twnd_wyn_Query::addStatement(const QString& text)
{
    const QString old = m_editor->text();
    m_editor->setText(old + QStringLiteral("\r\n") + text);
}

// A run counts as going on until its last lines are shown, even if the session has finished;
// closing, a new run and disconnecting are refused until then.
bool Twnd_wyn_Query::Executing() const
{
    return m_session->executing() || m_runEndPending;
}

void Twnd_wyn_Query::cmExecute()
{
    startRun(false);
}

void Twnd_wyn_Query::cmExecScript()
{
    startRun(true);
}

// A selection is run alone unless it is blank, in which case the whole script is taken. The result
// page comes forward even when there is nothing to run. The script is autosaved before the session
// is opened, so a refused connection does not keep it from being stored. A session that is still
// open is used again.
void Twnd_wyn_Query::startRun(bool asScript)
{
    if (Executing())
        return;
    const QString selection = m_editor->selectedText();
    const QString text = selection.trimmed().isEmpty() ? m_editor->text() : selection;
    m_pages->setCurrentIndex(1);
    if (text.trimmed().isEmpty())
        return;
    SaveContent();
    if (!m_session->isOpen()) {
        QString database;
        QStringList params;
        if (!m_services.connection || !m_services.connection(database, params))
            return;
        m_session->open(database, params);
    }
    const TSettings settings = m_services.stores ? m_services.stores->Settings : TSettings();
    m_session->run(text, asScript, settings);
    // Counted only if the run really started, and once per window: m_activeCounted pairs this with
    // the one decrement in endRun() or the destructor.
    if (Executing() && m_services.mainWindow && !m_activeCounted) {
        ++m_services.mainWindow->SQLActiveCount;
        m_activeCounted = true;
    }
    if (asScript)
        setCursor(Qt::BusyCursor);
    SetControls();
}

void Twnd_wyn_Query::runFinished(int, int, bool)
{
    // The run's last lines are still to be shown: the run ends for the window after them.
    if (!m_pendingChunks.isEmpty()) {
        m_runEndPending = true;
        return;
    }
    endRun();
}

// Clearing m_activeCounted keeps the destructor from counting down a second time. The controls are
// updated before runEnded is sent, so whoever listens finds the window ready for its next command.
void Twnd_wyn_Query::endRun()
{
    if (m_activeCounted && m_services.mainWindow)
        --m_services.mainWindow->SQLActiveCount;
    m_activeCounted = false;
    unsetCursor();
    SetControls();
    emit runEnded();
}

// Escape in either page comes here too, so without a run it must do nothing.
void Twnd_wyn_Query::cmStop()
{
    if (Executing())
        m_session->stop();
}

// Tag 0 commits, any other value rolls back. While a run is going on, or without a transaction,
// nothing happens.
void Twnd_wyn_Query::cmTransaction(int tag)
{
    if (Executing() || !m_session->transactionActive())
        return;
    // The runner writes the elapsed time unless the settings keep the buffer quiet.
    tag == 0 ? m_session->commit(currentSettings()) : m_session->rollback(currentSettings());
}

TSettings Twnd_wyn_Query::currentSettings() const
{
    return m_services.stores ? m_services.stores->Settings : TSettings();
}

// A false result stops closing and disconnecting. The question is handed over as a callback, so
// the session can ask it at the point where it needs the answer; the window number tells the user
// which editor is meant.
bool Twnd_wyn_Query::CheckTransaction()
{
    const int number = m_wndIdx;
    return m_session->checkTransaction([number] { return ConfirmDlg(formatMessage(lc("lc_TranQuery1"), number)); });
}

void Twnd_wyn_Query::Disconnect()
{
    m_session->close();
}

IConnectionBound::Answer Twnd_wyn_Query::disconnecting()
{
    // A run holds the attachment, and a transaction that could not be
    // settled keeps the work the user may still commit: the Disconnect stops.
    if (Executing() || !CheckTransaction())
        return Refuse;
    // The window and its text stay; the next run opens the session again.
    Disconnect();
    return Stay;
}

// No question about the transaction here: the connection is gone already, so the session is
// abandoned instead of closed.
void Twnd_wyn_Query::connectionLost()
{
    m_session->abandon();
    SetControls();
}

// Exports the selection or, without one, the line the caret is on. A selection of blanks alone is
// not replaced by that line, whereas startRun() would fall back to the whole script, and so it
// exports nothing.
void Twnd_wyn_Query::cmExport()
{
    QString text = m_editor->selectedText();
    if (text.isEmpty()) {
        int line = 0;
        int column = 0;
        m_editor->getCursorPosition(&line, &column);
        text = m_editor->text(line);
    }
    if (text.trimmed().isEmpty() || !m_services.exportData)
        return;
    m_services.exportData(title(), text);
}

void Twnd_wyn_Query::mmAddCBClick()
{
    const QString selection = m_editor->selectedText();
    if (selection.isEmpty() || !m_services.stores)
        return;
    CodebaseAdder::addSnippet(m_services.stores->GlobalCodebase(), m_services.stores->codebaseFileName(), selection);
}

// In the result buffer the numbers 0 to 9 include the success and failure marks, so these go too.
// Markers are removed before the text because Scintilla would gather those of deleted lines on the
// one that remains.
void Twnd_wyn_Query::cmClearAll()
{
    ui::CodeEditor* text = activeEditor();
    for (int bookmark = 0; bookmark <= 9; ++bookmark)
        text->markerDeleteAll(bookmark);
    text->clear();
}

void Twnd_wyn_Query::togglePage()
{
    m_pages->setCurrentIndex(m_pages->currentIndex() == 0 ? 1 : 0);
}

namespace {

// Used when no chooseFile service is given. Saving accepts a new name, opening only an existing
// file. A name typed without an extension gets .sql. A cancelled dialog gives an empty string,
// which the callers take as nothing to do.
QString chooseWithQtDialog(QWidget* owner, bool save, const QStringList& filters, const QString& initialFilter,
                           const QString& proposed)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(initialFilter);
    if (!proposed.isEmpty())
        dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

void Twnd_wyn_Query::cmOpen()
{
    if (activeEditor() != m_editor)
        return;
    const QString file = m_services.chooseFile
        ? m_services.chooseFile(false, openFilters(), openFilters().first(), QString())
        : chooseWithQtDialog(this, false, openFilters(), openFilters().first(), QString());
    // A cancelled choice and an unreadable file both leave the script, the proposed name and the
    // status panel as they were.
    QStringList lines;
    if (file.isEmpty() || !TScriptFile::read(file, lines))
        return;
    m_editor->loadText(lines.join(QStringLiteral("\r\n")));
    m_lastFileName = file;
    m_sb->Panels().Items(1)->setText(file);
}

// Saves whichever page is in view, so a listing can be saved as well as a script. The user is told
// when writing fails, unlike in SaveContent(), since here a file was asked for.
void Twnd_wyn_Query::cmSave()
{
    ui::CodeEditor* text = activeEditor();
    const QString file = m_services.chooseFile
        ? m_services.chooseFile(true, saveFilters(), saveInitialFilter(), m_lastFileName)
        : chooseWithQtDialog(this, true, saveFilters(), saveInitialFilter(), m_lastFileName);
    if (file.isEmpty())
        return;
    if (!TScriptFile::write(file, TextLines::split(text->text())))
        ErrorDlg(QStringLiteral("Cannot write %1").arg(file));
}

QStringList Twnd_wyn_Query::openFilters()
{
    return {QStringLiteral("SQL Scripts (*.sql)"), QStringLiteral("All files (*)")};
}

QStringList Twnd_wyn_Query::saveFilters()
{
    return {QStringLiteral("SQL Scripts (*.sql)"), QStringLiteral("Text files (*.txt)"),
            QStringLiteral("All files (*)")};
}

// Index 1 is the text filter, for the result buffer; index 0 is the SQL filter, for the script.
// The numbers depend on the order in saveFilters().
QString Twnd_wyn_Query::saveInitialFilter() const
{
    return saveFilters().at(activeEditor() == m_buffer ? 1 : 0);
}

void Twnd_wyn_Query::loadSettingsMenu()
{
    const TSettings settings = m_services.stores ? m_services.stores->Settings : TSettings();
    // The mark is the field compared with inverted: SilentMode true gives true != true, so "Show
    // results" is unchecked; StopOnError true gives true != false, so its entry is checked.
    for (const SettingRow& row : kSettings)
        m_settingsMenu->findChild<QAction*>(QString::fromLatin1(row.name))
            ->setChecked(settings.*row.field != row.inverted);
    m_settingsMenu->findChild<QAction*>(QStringLiteral("mmFormat"))
        ->setChecked(settings.FormatType == TFormatType::ftColumn);
}

// Writes all switches from the menu's marks into the settings held by the stores. The comparison
// with inverted is its own reverse: "Show results" unchecked gives false != true, so SilentMode
// becomes true.
void Twnd_wyn_Query::UpdateSettings()
{
    if (!m_services.stores)
        return;
    TSettings& settings = m_services.stores->Settings;
    for (const SettingRow& row : kSettings)
        settings.*row.field =
            m_settingsMenu->findChild<QAction*>(QString::fromLatin1(row.name))->isChecked() != row.inverted;
    settings.FormatType = m_settingsMenu->findChild<QAction*>(QStringLiteral("mmFormat"))->isChecked()
        ? TFormatType::ftColumn
        : TFormatType::ftLine;
    SetControls();
}

void Twnd_wyn_Query::SetControls()
{
    m_header->takeFromWindow();
    const bool running = Executing();
    // Without this service the window counts as connected.
    const bool connected = m_services.connected ? m_services.connected() : true;
    ui::CodeEditor* text = activeEditor();
    const bool onEditor = text == m_editor;
    action("cmExecute")->setEnabled(connected && !running);
    action("cmExecScript")->setEnabled(connected && !running);
    // Mirrors cmExport(), which falls back to the caret's line when nothing is selected.
    int line = 0;
    int column = 0;
    m_editor->getCursorPosition(&line, &column);
    action("cmExport")
        ->setEnabled(connected && !running && onEditor
                     && (m_editor->hasSelectedText() || !m_editor->text(line).trimmed().isEmpty()));
    action("cmStop")->setEnabled(running);
    action("cmOpen")->setEnabled(onEditor);
    // The listing cannot be saved while a run still adds to it; the script can.
    action("cmSave")->setEnabled(onEditor || !running);
    for (const char* name : {"cmFind", "cmReplace", "cmFindnext"})
        action(name)->setEnabled(!running);
    for (const char* name : {"mmAddCB", "cmCopy", "cmCut"})
        action(name)->setEnabled(text->hasSelectedText());
    // Overrides the loop above: snippets are taken from the script, so a selection in the result
    // buffer does not count.
    action("mmAddCB")->setEnabled(m_editor->hasSelectedText() && onEditor);
    action("cmPaste")->setEnabled(!text->isReadOnly());
    action("cmUndo")->setEnabled(text->canUndo());
    action("cmRedo")->setEnabled(text->isRedoAvailable());
    // The settings are shared, so a run in one editor locks the menu in the others: with one other
    // window running the count is 1 and the menu here is disabled. Without a main window only this
    // window's own run counts.
    const int activeEditors = m_services.mainWindow ? m_services.mainWindow->SQLActiveCount : (running ? 1 : 0);
    m_settingsMenu->setEnabled(activeEditors == 0);
    const bool transaction = !running && m_session->transactionActive();
    action("cmCommit")->setEnabled(transaction);
    action("cmRollback")->setEnabled(transaction);
    const int mode = selectionModeOf(*text);
    action("cmSelNormal")->setChecked(mode == QsciScintillaBase::SC_SEL_STREAM);
    action("cmSelLine")->setChecked(mode == QsciScintillaBase::SC_SEL_LINES);
    // A rectangle without width is reported as the thin mode and still counts as Column.
    action("cmSelColumn")
        ->setChecked(mode == QsciScintillaBase::SC_SEL_RECTANGLE || mode == QsciScintillaBase::SC_SEL_THIN);
    const TSettings settings = m_services.stores ? m_services.stores->Settings : TSettings();
    m_formatButton->setChecked(settings.FormatType == TFormatType::ftColumn);
    m_columnButton->setChecked(action("cmSelColumn")->isChecked());
    m_gutterButton->setChecked(text->lineNumbersVisible());
}

void Twnd_wyn_Query::updateCaretStatus()
{
    m_sb->Panels().Items(0)->setText(EditStatus::text(*activeEditor()));
}

void Twnd_wyn_Query::applyChunks(const TResultChunks& chunks)
{
    // Chunks are appended here and taken from the front, so a clear or a caret move acts after the
    // lines that were sent before it.
    m_pendingChunks.append(chunks);
    if (!m_drainTimer->isActive())
        m_drainTimer->start();
}

namespace {

// About the bytes of the first lines of a block, as the buffer would take them in one step.
qint64 listedBytes(const QStringList& lines)
{
    qint64 bytes = 0;
    // Counts no more lines than drainChunks() writes in one step: 500 lines of 9 characters give
    // 200 * (9 + 1) = 2000. Characters outside ASCII take more bytes, so this is an estimate.
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), kLinesPerStep); ++i)
        bytes += lines.at(i).size() + 1;
    return bytes;
}

} // namespace

void Twnd_wyn_Query::drainChunks()
{
    // A share of the queue per turn of the event loop, so that a listing
    // faster than the editor can show it never holds up timers and clicks.
    QElapsedTimer budget;
    budget.start();
    // False at the start of each turn, so a block that makes the buffer grow is put off once at
    // most: as the first step of the next turn it passes the check below.
    bool wrote = false;
    while (!m_pendingChunks.isEmpty() && budget.elapsed() < kDrainMilliseconds) {
        TResultChunk& next = m_pendingChunks.first();
        // A part that makes the buffer's text grow copies all of it, the
        // longest step of a listing: it starts a turn of its own rather than
        // ending one that has already had its share.
        if (wrote && next.kind == TResultChunk::Kind::Lines && m_buffer->appendWouldGrow(listedBytes(next.lines)))
            return;
        wrote = true;
        // A block of a thousand listed lines takes the editor longer than a
        // turn's share: it is written a part at a time.
        if (next.kind == TResultChunk::Kind::Lines && next.lines.size() > kLinesPerStep) {
            // A chunk of 1000 lines starting at 0 gives four parts, at 0, 200, 400 and 600; the
            // last 200 lines are no longer above the limit and go out below as the chunk itself,
            // with firstLine 800.
            TResultChunk part = next;
            part.lines = next.lines.mid(0, kLinesPerStep);
            next.lines.remove(0, kLinesPerStep);
            next.firstLine += kLinesPerStep;
            applyChunk(part);
            continue;
        }
        applyChunk(m_pendingChunks.takeFirst());
    }
    // Out of time: the timer keeps running, and the next turn goes on from here.
    if (!m_pendingChunks.isEmpty())
        return;
    m_drainTimer->stop();
    if (m_runEndPending) {
        // Cleared first, because endRun() updates the controls through Executing(), which would
        // otherwise still report a run.
        m_runEndPending = false;
        endRun();
    }
}

void Twnd_wyn_Query::applyChunk(const TResultChunk& chunk)
{
    switch (chunk.kind) {
    case TResultChunk::Kind::Lines: {
        // The buffer's line i is the editor's line i: the editor's last line is the one still to come.
        QString lines;
        // The chunk goes in as one block instead of an append per line. Each line ends with a
        // break, so the buffer's last line stays empty, which applyPendingMarks() counts on.
        for (const QString& line : chunk.lines)
            lines += line + u'\n';
        m_buffer->appendBlock(lines);
        applyPendingMarks();
        break;
    }
    case TResultChunk::Kind::Mark:
        // A mark may arrive before its line is written, so it is parked first and set by
        // applyPendingMarks(), now or after a later block.
        m_pendingMarks.insert(chunk.firstLine, chunk.imageIndex == TResultBuffer::kFailImage ? kFailMarker : kOkMarker);
        applyPendingMarks();
        break;
    case TResultChunk::Kind::Message: addMessageRow(chunk.message); break;
    case TResultChunk::Kind::Status: setStatus(chunk.status); break;
    case TResultChunk::Kind::Clear:
        // Marks still waiting belong to the old listing; kept, they would land on lines of the new
        // one.
        m_pendingMarks.clear();
        m_buffer->markerDeleteAll();
        m_buffer->clearListing();
        break;
    case TResultChunk::Kind::ClearMessages:
        m_list->clear();
        showMessages(false);
        break;
    case TResultChunk::Kind::Caret:
        m_buffer->setCursorPosition(chunk.firstLine, 0);
        m_buffer->ensureLineVisible(chunk.firstLine);
        break;
    // Painting stays off until an EndUpdate chunk turns it on again, so the two have to be sent in
    // pairs.
    case TResultChunk::Kind::BeginUpdate: m_buffer->setUpdatesEnabled(false); break;
    case TResultChunk::Kind::EndUpdate: m_buffer->setUpdatesEnabled(true); break;
    }
}

void Twnd_wyn_Query::applyPendingMarks()
{
    // A mark names the line the next appended line takes; until that line is
    // written, the editor's last (empty) line would carry it, and appending
    // would push it down with that line.
    const int written = m_buffer->lines() - 1;
    for (auto it = m_pendingMarks.begin(); it != m_pendingMarks.end();) {
        if (it.key() >= written) {
            ++it;
            continue;
        }
        // Removes the line's earlier marks, so a failure mark replaces a success mark rather than
        // standing beside it.
        m_buffer->markerDelete(it.key());
        m_buffer->markerAdd(it.key(), it.value());
        it = m_pendingMarks.erase(it);
    }
}

// Shows the status in the second panel and in three captions: the window's, its MDI frame's and
// that of its button in the window bar. The status "Running" gives the title followed by " -
// [Running]"; an empty status restores the plain title. The frame and the bar are skipped when
// there is no main window or it has no frame for this one.
void Twnd_wyn_Query::setStatus(const QString& status)
{
    m_status = status;
    m_sb->Panels().Items(1)->setText(status);
    const QString caption = status.isEmpty() ? title() : title() + QStringLiteral(" - [") + status + u']';
    setWindowTitle(caption);
    if (!m_services.mainWindow)
        return;
    QMdiSubWindow* frame = m_services.mainWindow->subWindowOf(this);
    if (!frame)
        return;
    frame->setWindowTitle(caption);
    TMDIButtonGroup* bar = m_services.mainWindow->windowBar();
    const int index = bar->GetChildIndex(frame);
    if (index >= 0) {
        bar->SetCaption(index, caption);
        bar->SetHint(index, caption);
    }
}

void Twnd_wyn_Query::addMessageRow(const TResultMessage& message)
{
    auto* row = new QTreeWidgetItem(m_list);
    // The messages carry the run's marks: a failure's or a success's picture.
    const bool mark = message.imageIndex == TResultBuffer::kFailImage || message.imageIndex == TResultBuffer::kOkImage;
    row->setIcon(0,
                 mark ? QIcon(ObjectImages::instance().resultMark(message.imageIndex == TResultBuffer::kFailImage))
                      : ObjectImages::instance().icon(message.imageIndex));
    row->setText(1, QString::number(message.number));
    row->setText(2, message.message);
    row->setText(3, message.statement);
    // Kept as it came; listDoubleClicked() decides whether it is a line number.
    row->setData(0, kListLineRole, message.info);
    showMessages(true);
}

void Twnd_wyn_Query::showMessages(bool visible)
{
    m_list->setVisible(visible);
    // Handle 1 is the one between buffer and list, so it is shown and hidden together with the
    // list.
    m_splitter->handle(1)->setVisible(visible);
}

void Twnd_wyn_Query::listDoubleClicked()
{
    QTreeWidgetItem* row = m_list->currentItem();
    if (!row)
        return;
    // An info that is not a number, an empty one included, means the message points to no line.
    // The number is used as it is, counted from 0 like the editor's lines.
    bool isNumber = false;
    const int line = row->data(0, kListLineRole).toString().toInt(&isNumber);
    if (!isNumber)
        return;
    m_buffer->setCursorPosition(line, 0);
    m_buffer->ensureLineVisible(line);
}

void Twnd_wyn_Query::recordHistory(const QString& statement, qint64 elapsedMilliseconds, qint64 rows)
{
    if (!m_services.stores)
        return;
    SqlHistory& history = m_services.stores->SQLHistoryBuffer();
    // The entry is in memory and in an open history window before it is written, so both have it
    // whatever becomes of the file.
    const QStringList entry =
        history.addEntry(statement, elapsedMilliseconds, rows, m_session->server(), m_session->fileName());
    if (m_services.mainWindow)
        if (Twnd_wyn_History* open = EditorWindows::openHistory(*m_services.mainWindow))
            open->insertEntry(entry);
    // A history that cannot be written keeps the entry in memory.
    history.save(m_services.stores->historyFileName());
}

// The content and the placement are saved while the window still sits in its frame, and the
// session is closed only once the run and transaction checks have passed.
void Twnd_wyn_Query::closeEvent(QCloseEvent* event)
{
    // A running editor cannot close: the user stops the run first.
    if (Executing() || !CheckTransaction()) {
        event->ignore();
        return;
    }
    SaveContent();
    savePlacement();
    m_session->close();
    QWidget::closeEvent(event);
}

void Twnd_wyn_Query::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placementRestored)
        return;
    // Set at the first showing, so hiding and showing the window again does not move it back.
    m_placementRestored = true;
    // The frame is being shown by its MDI area: its placement comes after.
    QTimer::singleShot(0, this, &Twnd_wyn_Query::restorePlacement);
}

void Twnd_wyn_Query::restorePlacement()
{
    // The stored position is that of the MDI frame; a window outside an MDI area is left where it
    // is.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || !m_services.stores)
        return;
    WindowPlacement(m_services.stores->settingsFileName(), QString::fromLatin1(kPlacementName)).restore(frame, true);
}

void Twnd_wyn_Query::savePlacement()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || !m_services.stores)
        return;
    // A failure must not leave this method, because closeEvent() has still to close the session.
    try {
        WindowPlacement(m_services.stores->settingsFileName(), QString::fromLatin1(kPlacementName)).save(frame);
    } catch (const WynError&) {
        // A placement that cannot be written costs only the window's position next time.
    }
}

} // namespace wyn
