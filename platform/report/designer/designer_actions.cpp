/*
 * Turns the designer's operations into named QAction objects and keeps their enabled states in
 * step with the document. The constructor builds the file, edit and view commands, then connects
 * the undo stack, selection, page and clipboard signals to updateStates(). Control runs from a
 * triggered action to a Designer method or the undo stack, and the resulting change comes back as
 * one of those signals. The designer's document must exist before this object is built, since its
 * undo stack is used at once.
 */
#include "platform/report/designer/designer_actions.h"

#include "platform/report/designer/design_clipboard.h"
#include "platform/report/designer/designer.h"
#include "platform/report/designer/designer_captions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QStyle>

namespace report {

DesignerActions::DesignerActions(Designer& designer)
    : QObject(&designer),
      m_designer(designer),
      m_newMenu(new QMenu(&designer)),
      m_toolbarsMenu(new QMenu(&designer))
{
    // The commands come before the first updateStates(), which finds them by name and passes over
    // a name it can't find.
    buildFileCommands();
    buildEditCommands();
    buildViewCommands();

    DesignDocument& document = designer.document();
    QUndoStack& stack = document.undoStack();
    // Pushing, undoing or redoing a step moves the stack's index, so the Undo and Redo states
    // follow each of them.
    connect(&stack, &QUndoStack::indexChanged, this, &DesignerActions::updateStates);
    connect(&stack, &QUndoStack::cleanChanged, this, &DesignerActions::updateStates);
    connect(&document, &DesignDocument::selectionChanged, this, &DesignerActions::updateStates);
    connect(&document, &DesignDocument::templateReset, this, &DesignerActions::updateStates);
    connect(&document, &DesignDocument::pageAdded, this, &DesignerActions::updateStates);
    connect(&document, &DesignDocument::pageRemoved, this, &DesignerActions::updateStates);
    // The clipboard belongs to the whole desktop, so a copy made in another program can also
    // switch Paste on or off.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &DesignerActions::updateStates);
    // No signal has fired yet; without this call the commands would start with QAction's default,
    // enabled, even with nothing selected.
    updateStates();
}

DesignerActions::~DesignerActions() = default;

// The names are spelled exactly as in the add() calls below, so each can be given to action();
// renaming a command means changing both places.
QStringList DesignerActions::reportSettingsCommands()
{
    return {QStringLiteral("Page settings..."), QStringLiteral("Data..."), QStringLiteral("Variables..."),
            QStringLiteral("Styles..."), QStringLiteral("Report Options...")};
}

// Each command is the designer's child, so that its shortcut is the
// designer's and not the whole window's.
QAction* DesignerActions::add(const QString& name, const QString& shortcut)
{
    auto* action = new QAction(designerCaption(name), &m_designer);
    action->setObjectName(name);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A widget shortcut context acts through the widgets an action was added to. Being the
    // designer's child is not enough: without this call the shortcut would not fire.
    m_designer.addAction(action);
    m_actions << action;
    return action;
}

// Result lets commands that return bool, such as save(), share this path with void ones; the
// returned value is dropped. The lambda also leaves out the checked flag that triggered carries,
// which the commands don't take.
template <class Result>
QAction* DesignerActions::add(const QString& name, const QString& shortcut, Result (Designer::*command)())
{
    QAction* action = add(name, shortcut);
    connect(action, &QAction::triggered, &m_designer, [this, command] { (m_designer.*command)(); });
    return action;
}

void DesignerActions::buildFileCommands()
{
    QStyle* style = QApplication::style();
    QAction* newChoice = add(QStringLiteral("New..."));
    // "New..." has no operation of its own and only opens this menu. The two entries put in it are
    // also in the list of commands, so they can be reached by name like the others.
    newChoice->setMenu(m_newMenu);
    m_newMenu->addAction(add(QStringLiteral("New Report"), QStringLiteral("Ctrl+N"), &Designer::newReport));
    m_newMenu->addAction(add(QStringLiteral("New Page"), {}, &Designer::newPage));
    action(QStringLiteral("New Report"))->setIcon(style->standardIcon(QStyle::SP_FileIcon));
    // Our engine runs no dialog pages.
    add(QStringLiteral("New Dialog"))->setEnabled(false);
    add(QStringLiteral("Open..."), QStringLiteral("Ctrl+O"), &Designer::openWithDialog)
        ->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    add(QStringLiteral("Save"), QStringLiteral("Ctrl+S"), &Designer::save)
        ->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    add(QStringLiteral("Save as..."), {}, &Designer::saveAsWithDialog);
    add(QStringLiteral("Preview"), {}, &Designer::preview)
        ->setIcon(style->standardIcon(QStyle::SP_FileDialogContentsView));
    add(QStringLiteral("Page settings..."), {}, &Designer::pageSettings);
}

void DesignerActions::buildEditCommands()
{
    QStyle* style = QApplication::style();
    QUndoStack* stack = &m_designer.document().undoStack();
    QAction* undo = add(QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"));
    // Undo and redo go straight to the document's stack, with no Designer method between; the
    // stack ignores the call when it has nothing to undo or redo.
    connect(undo, &QAction::triggered, stack, &QUndoStack::undo);
    undo->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    QAction* redo = add(QStringLiteral("Redo"), QStringLiteral("Ctrl+Y"));
    connect(redo, &QAction::triggered, stack, &QUndoStack::redo);
    redo->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
    add(QStringLiteral("Cut"), QStringLiteral("Ctrl+X"), &Designer::cut);
    add(QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), &Designer::copy);
    add(QStringLiteral("Paste"), QStringLiteral("Ctrl+V"), &Designer::paste);
    add(QStringLiteral("Delete"), QStringLiteral("Del"), &Designer::deleteSelection);
    add(QStringLiteral("Delete Page"), {}, &Designer::deletePage);
    add(QStringLiteral("Select All"), QStringLiteral("Ctrl+A"), &Designer::selectAll);
    add(QStringLiteral("Group"), {}, &Designer::group);
    add(QStringLiteral("Ungroup"), {}, &Designer::ungroup);
    add(QStringLiteral("Edit"), {}, &Designer::edit);
    add(QStringLiteral("Find"), QStringLiteral("Ctrl+F"), &Designer::find);
    add(QStringLiteral("Replace"), QStringLiteral("Ctrl+H"), &Designer::replace);
    add(QStringLiteral("Find Next"), QStringLiteral("F3"), &Designer::findNext);
    add(QStringLiteral("Bring to Front"), {}, &Designer::bringToFront);
    add(QStringLiteral("Send to Back"), {}, &Designer::sendToBack);
    add(QStringLiteral("Data..."), {}, &Designer::data);
    add(QStringLiteral("Variables..."), {}, &Designer::variables);
    add(QStringLiteral("Styles..."), {}, &Designer::styles);
    add(QStringLiteral("Report Options..."), {}, &Designer::reportOptions);
}

void DesignerActions::buildViewCommands()
{
    add(QStringLiteral("Toolbars"))->setMenu(m_toolbarsMenu);
    QAction* rulers = add(QStringLiteral("Rulers"));
    rulers->setCheckable(true);
    // Checked before the connection is made, so building the action doesn't call back into the
    // designer while it is being set up.
    rulers->setChecked(true);
    connect(rulers, &QAction::toggled, &m_designer, &Designer::setRulersVisible);
    QAction* guides = add(QStringLiteral("Guides"));
    guides->setCheckable(true);
    // Matches the designer's own starting value, m_guidesVisible = true. If one default changes,
    // the other must too, or the first click would do nothing visible.
    guides->setChecked(true);
    connect(guides, &QAction::toggled, &m_designer, &Designer::setGuidesVisible);
    add(QStringLiteral("Delete Guides"), {}, &Designer::deleteGuides);
    add(QStringLiteral("Options..."), {}, &Designer::showOptions);
    // No help ships with the designer yet.
    add(QStringLiteral("Help Contents..."))->setEnabled(false);
    add(QStringLiteral("About FastReport..."), {}, &Designer::about);
}

// A linear search on the English object name, with exact case; the caption the user reads plays no
// part.
QAction* DesignerActions::action(const QString& name) const
{
    for (QAction* candidate : m_actions)
        if (candidate->objectName() == name)
            return candidate;
    return nullptr;
}

// Only the presence of the format is tested; the content is not parsed here. The clipboard may
// give no data object at all, hence the null test.
bool DesignerActions::clipboardHoldsFragment() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(DesignClipboard::mimeType());
}

// Recomputes the states from scratch at each signal, so no signal needs to say what changed.
// Commands not named here, such as "New Dialog", keep the state they were built with. Example:
// with one ungrouped memo selected on a single-page template, Cut, Copy, Delete and Edit are
// enabled, while Group (needs two objects), Ungroup and Delete Page (needs two pages) are
// disabled.
void DesignerActions::updateStates()
{
    DesignDocument& document = m_designer.document();
    const QStringList selection = document.selection();
    const QUndoStack& stack = document.undoStack();
    const auto set = [this](const char* name, bool enabled) {
        if (QAction* found = action(QString::fromUtf8(name)))
            found->setEnabled(enabled);
    };
    set("Undo", stack.canUndo());
    set("Redo", stack.canRedo());
    set("Paste", clipboardHoldsFragment());
    for (const char* name : {"Cut", "Copy", "Delete", "Bring to Front", "Send to Back"})
        set(name, !selection.isEmpty());
    set("Group", selection.size() >= 2);
    // One grouped object in the selection is enough to offer Ungroup; group number 0 means the
    // object is in no group.
    bool grouped = false;
    for (const QString& name : selection)
        if (const ReportObject* object = document.object(name); object && DesignDocument::groupOf(*object) != 0)
            grouped = true;
    set("Ungroup", grouped);
    // Null unless exactly one object is selected and the document still knows its name, so the
    // kind test below is reached only with a real object.
    const ReportObject* only = selection.size() == 1 ? document.object(selection.front()) : nullptr;
    set("Edit",
        only
            && (only->kind == ObjectKind::Memo || only->kind == ObjectKind::SystemMemo
                || only->kind == ObjectKind::Picture || only->kind == ObjectKind::RichText));
    set("Delete Page", document.reportTemplate().pages.size() >= 2);
    set("Preview", m_designer.canPreview());
}

} // namespace report
