/*
 * Carries text both ways between the bound field and the editor through the callbacks of m_link: a
 * data or active change shows the field, and an update request writes the editor's text back.
 * m_showing is set while showField loads text, so that the textChanged this raises does not reach
 * modify() as typing would.
 */
#include "platform/ui/code_editor_data_link.h"

#include "platform/db/field.h"
#include "platform/ui/code_editor.h"

#include <QEvent>

namespace ui {

CodeEditorDataLink::CodeEditorDataLink(CodeEditor* editor) : QObject(editor), m_editor(editor)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onEditingChange = [this] { applyReadOnly(); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setValue(m_editor->text());
    };
    connect(m_editor, &CodeEditor::textChanged, this, [this] {
        // When modify() returns false the typed text gives way to the field's value.
        if (!m_showing && !m_link.modify())
            showField();
    });
    m_editor->installEventFilter(this);
}

void CodeEditorDataLink::setReadOnly(bool readOnly)
{
    m_link.setReadOnly(readOnly);
    applyReadOnly();
}

bool CodeEditorDataLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        m_link.commitPending();
    return QObject::eventFilter(watched, event);
}

void CodeEditorDataLink::showField()
{
    // Typed text not yet written back stays; loading the field here would lose it.
    if (m_link.modified())
        return;
    db::Field* f = m_link.field();
    const QString value = f ? f->asString() : QString();
    m_showing = true;
    // The text just posted comes back unchanged: keep what the user can undo.
    if (value != m_editor->text())
        m_editor->loadText(value);
    m_showing = false;
    applyReadOnly();
}

void CodeEditorDataLink::applyReadOnly()
{
    m_editor->setReadOnly(!m_link.canModify());
}

} // namespace ui
