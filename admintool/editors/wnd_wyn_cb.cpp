/*
 * Lets the user pick, edit, rename, reorder and delete named snippets in a modal window and send
 * one to an SQL editor. List rows and store items run in parallel: row i shows the name of item i,
 * so a change to one is repeated on the other. A user's selection goes through selectionChanged(),
 * which settles the edits of the old snippet before loading the new one; m_shownIndex remembers
 * whose text the editor holds. Deleting, moving and refilling block the list's signals to keep out
 * of that path.
 */
#include "admintool/editors/wnd_wyn_cb.h"

#include "admintool/common/codebase.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/editors/sql_editor_style.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/status_bar_pro.h"
#include "admintool/shell/status_panel_pro.h"
#include "admintool/shell/status_panels_pro.h"
#include "admintool/shell/window_placement.h"
#include "admintool/shell/wnd_wyn_main.h"
#include "admintool/shell/wyn_stores.h"
#include "platform/ui/code_editor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace wyn {

namespace {

struct ActionRow {
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap image;
};

// The names become object names, by which the context menu, the buttons and the connections find
// the actions again; a name changed here must be changed there too.
constexpr ActionRow kActions[] = {
    {"acAdd", "Add", "", QStyle::SP_FileIcon},
    {"acEdit", "Edit", "", QStyle::SP_FileDialogDetailedView},
    {"acDel", "Delete", "", QStyle::SP_TrashIcon},
    {"acMoveUp", "", "Move Up", QStyle::SP_ArrowUp},
    {"acMoveDown", "", "Move Down", QStyle::SP_ArrowDown},
    {"acUse", "Use", "", QStyle::SP_DialogApplyButton},
    {"acClose", "Close", "", QStyle::SP_DialogCloseButton},
};

} // namespace

Twnd_wyn_CB::Twnd_wyn_CB(TCodebase& store, const QString& fileName, EditorProvider editor, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_fileName(fileName),
      m_editorProvider(std::move(editor))
{
    setObjectName(QStringLiteral("wnd_wyn_CB"));
    setWindowTitle(QStringLiteral("Codebase"));
    // The actions come first: the list's context menu and buildButtons() look them up by name.
    buildActions();

    m_box = new QListWidget;
    m_box->setObjectName(QStringLiteral("Box"));
    m_box->setViewMode(QListView::ListMode);
    m_box->setSelectionMode(QAbstractItemView::SingleSelection);
    m_box->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_box->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char* name : {"acAdd", "acEdit", "acDel", "-", "acUse", "-", "acClose"}) {
        if (name[0] == '-') {
            auto* separator = new QAction(m_box);
            separator->setSeparator(true);
            m_box->addAction(separator);
        } else {
            m_box->addAction(findChild<QAction*>(QString::fromLatin1(name)));
        }
    }
    m_box->installEventFilter(this);
    connect(m_box, &QListWidget::currentRowChanged, this, &Twnd_wyn_CB::selectionChanged);
    connect(m_box, &QListWidget::itemDoubleClicked, this, [this] { bUseClick(); });

    m_editor = new ui::CodeEditor;
    m_editor->setObjectName(QStringLiteral("Editor"));
    SqlEditorStyle::apply(*m_editor);
    m_editor->setReadOnly(true);
    connect(m_editor, &QsciScintilla::modificationChanged, this, [this] { UpdateStatus(); });

    m_sb = new TStatusBarPro;
    m_sb->setObjectName(QStringLiteral("sb"));
    for (int width : {100, 100, 50}) {
        TStatusPanelPro* panel = m_sb->Panels().Add();
        panel->setWidth(width);
    }
    m_sb->Panels().Items(1)->setAlignment(TStatusPanelPro::TAlignment::Center);

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(buildButtons());
    leftLayout->addWidget(m_box, 1);
    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(m_editor);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_sb);
    resize(640, 420);

    // Comes last, because it updates the status bar from the list, the editor and the panels made
    // above.
    RefreshData();
}

void Twnd_wyn_CB::buildActions()
{
    for (const ActionRow& row : kActions) {
        auto* action = new QAction(style()->standardIcon(row.image), QString::fromLatin1(row.caption), this);
        action->setObjectName(QString::fromLatin1(row.name));
        // The buttons show icons only, so the tooltip is their sole text: acMoveUp has a hint and
        // shows "Move Up", acAdd has none and falls back to its caption "Add".
        action->setToolTip(QString::fromLatin1(*row.hint ? row.hint : row.caption));
        addAction(action);
    }
    const auto on = [this](const char* name, auto handler) {
        connect(findChild<QAction*>(QString::fromLatin1(name)), &QAction::triggered, this, handler);
    };
    on("acAdd", [this] { bAddClick(); });
    on("acEdit", [this] { bEditClick(); });
    on("acDel", [this] { bDelClick(); });
    on("acMoveUp", [this] { cmMove(0); });
    on("acMoveDown", [this] { cmMove(1); });
    on("acUse", [this] { bUseClick(); });
    on("acClose", [this] { reject(); });
}

QWidget* Twnd_wyn_CB::buildButtons()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 2, 2, 2);
    const std::pair<const char*, const char*> buttons[] = {{"bAdd", "acAdd"},   {"bEdit", "acEdit"},
                                                           {"bDel", "acDel"},   {"bUse", "acUse"},
                                                           {"bUp", "acMoveUp"}, {"bDown", "acMoveDown"}};
    for (const auto& [name, actionName] : buttons) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setDefaultAction(findChild<QAction*>(QString::fromLatin1(actionName)));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        layout->addWidget(button);
    }
    layout->addStretch();
    return row;
}

// The signals are blocked so that clearing and refilling the list does not reach
// selectionChanged() and ask about or load a snippet. The store is sorted before the rows are
// added, since each row must stand at its item's index.
void Twnd_wyn_CB::RefreshData()
{
    const QSignalBlocker quiet(m_box);
    m_box->clear();
    m_store.Load(m_fileName);
    m_store.Sort();
    for (const TCBRecord& item : m_store.Items)
        m_box->addItem(item.Name);
    m_box->setCurrentRow(-1);
    m_shownIndex = -1;
    UpdateStatus();
}

// A list can have a current row that is not selected, so both are checked; -1 means there is no
// snippet to act on.
int Twnd_wyn_CB::selectedIndex() const
{
    const int row = m_box->currentRow();
    return row >= 0 && row < m_store.Count() && m_box->item(row)->isSelected() ? row : -1;
}

void Twnd_wyn_CB::selectQuietly(int row)
{
    const QSignalBlocker quiet(m_box);
    m_box->setCurrentRow(row);
    m_shownIndex = row;
}

// CheckModified() must run while m_shownIndex still names the snippet being left, or its edits
// would be stored under the newly chosen one. If the user declines to save, loading the new text
// drops them.
void Twnd_wyn_CB::selectionChanged(int row)
{
    CheckModified();
    m_shownIndex = row;
    if (row >= 0)
        ShowItem(row);
}

void Twnd_wyn_CB::CheckModified()
{
    if (m_editor->isModified() && ConfirmDlg(lc("lc_SaveChangesCommon")))
        SaveItem(m_shownIndex);
}

// Expects a valid index. The editor starts read-only and is made so again after a deletion;
// showing a snippet unlocks it. The modified flag is cleared after loading, so that the load does
// not count as an edit.
void Twnd_wyn_CB::ShowItem(int index)
{
    m_editor->setUpdatesEnabled(false);
    m_editor->setReadOnly(false);
    m_editor->loadText(m_store.Items.at(index).Text);
    m_editor->setModified(false);
    m_editor->setUpdatesEnabled(true);
    UpdateStatus();
}

// The index is -1 while no snippet is shown, and then there is nothing to save to. Otherwise the
// whole store is written, not the one snippet.
void Twnd_wyn_CB::SaveItem(int index)
{
    if (index < 0 || index >= m_store.Count())
        return;
    m_store.Items[index].Text = m_editor->text();
    m_store.Save(m_fileName);
    m_editor->setModified(false);
    UpdateStatus();
}

void Twnd_wyn_CB::UpdateStatus()
{
    m_sb->Panels().Items(0)->setText(QStringLiteral("%1 %2").arg(m_box->count()).arg(lc("lc_Items")));
    m_sb->Panels().Items(1)->setText(m_editor->isModified() ? lc("lc_Modified") : QString());
}

void Twnd_wyn_CB::bAddClick()
{
    CheckModified();
    QString name;
    if (!InputQueryDlg(lc("lc_NewCode"), lc("lc_Title"), name))
        return;
    if (m_store.Find(name) != -1) {
        ErrorDlg(lc("lc_DupWarn"));
        return;
    }
    m_store.Add(m_box->count(), name, QString());
    m_box->addItem(name);
    // The edit just checked is settled; selecting the new entry only shows its empty text.
    m_editor->setModified(false);
    // Runs selectionChanged(), which sets m_shownIndex and unlocks the editor for the new entry.
    m_box->setCurrentRow(m_box->count() - 1);
    UpdateStatus();
}

void Twnd_wyn_CB::bEditClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    QString name = m_store.Items.at(index).Name;
    if (!InputQueryDlg(lc("lc_Edit"), lc("lc_Title"), name))
        return;
    // The snippet's own name is found too, so keeping it is refused like any other duplicate.
    if (m_store.Find(name) != -1) {
        ErrorDlg(lc("lc_DupWarn"));
        return;
    }
    m_store.Items[index].Name = name;
    m_store.Save(m_fileName);
    m_box->item(index)->setText(name);
}

void Twnd_wyn_CB::bDelClick()
{
    const int index = selectedIndex();
    if (index < 0 || !ConfirmDlg(lc("lc_DeleteQuery")))
        return;
    m_store.Delete(index);
    m_store.Save(m_fileName);
    {
        // Without the block, removing the row could make a neighbour current and run
        // selectionChanged() while m_shownIndex still has its old value. takeItem() hands the item
        // over, so it is deleted here.
        const QSignalBlocker quiet(m_box);
        delete m_box->takeItem(index);
        m_box->setCurrentRow(-1);
    }
    m_shownIndex = -1;
    m_editor->loadText(QString());
    m_editor->setReadOnly(true);
    UpdateStatus();
}

// Swaps the snippet with its neighbour. With three rows, row 2 up changes places with row 1, while
// row 0 up gives -1 and row 2 down gives 3, and both are refused. The editor already holds the
// moved snippet, so the selection and m_shownIndex follow without a reload.
void Twnd_wyn_CB::cmMove(int tag)
{
    CheckModified();
    const int index = selectedIndex();
    if (index < 0)
        return;
    const int other = tag == 0 ? index - 1 : index + 1;
    if (other < 0 || other >= m_box->count())
        return;
    m_store.Exchange(index, other);
    m_store.Save(m_fileName);
    const QString text = m_box->item(index)->text();
    m_box->item(index)->setText(m_box->item(other)->text());
    m_box->item(other)->setText(text);
    selectQuietly(other);
}

// Takes the text from the editor rather than the store, so edits not yet saved go along. accept()
// then leads to done(), where the user is asked whether to save them. Without a provider, or when
// it gives no editor, the window just closes.
void Twnd_wyn_CB::bUseClick()
{
    if (selectedIndex() < 0)
        return;
    const QString snippet = m_editor->text().trimmed();
    if (ISqlTextSink* editor = m_editorProvider ? m_editorProvider() : nullptr)
        editor->addStatement(snippet);
    accept();
}

// accept(), reject() and the title bar's close button all end here, so this one place asks about
// unsaved edits on leaving.
void Twnd_wyn_CB::done(int result)
{
    CheckModified();
    QDialog::done(result);
}

bool Twnd_wyn_CB::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries the keypad modifier, which is masked out so that both
        // keys count; with Ctrl, Shift or Alt the key goes on to the list.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            bUseClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowCodebase(Twnd_wyn_Main& mainWindow)
{
    TWynStores& stores = mainWindow.stores();
    // The lambda runs from bUseClick(), so an editor is looked up or opened only when a snippet is
    // used. The cast gives null if the window it gets is no text sink, which bUseClick() allows
    // for.
    Twnd_wyn_CB window(
        stores.GlobalCodebase(), stores.codebaseFileName(),
        [&mainWindow] { return dynamic_cast<ISqlTextSink*>(mainWindow.ShowSQLEditor(-1, true)); }, &mainWindow);
    WindowPlacement placement(stores.settingsFileName(), window.objectName());
    placement.restore(&window);
    window.exec();
    try {
        placement.save(&window);
    } catch (const WynError&) {
        // A placement that cannot be written costs only the window's position next time.
    }
}

} // namespace wyn
