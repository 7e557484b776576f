/*
 * Typing goes from textChanged to modify(), stays in the widget, and reaches the field as plain
 * text when the link runs the update callback; showField() brings the field's text back.
 */
#include "platform/ui/db_memo.h"

#include "platform/db/field.h"

namespace ui {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    // Reloading the text here would reset the cursor and the undo history, so only the read-only
    // state follows.
    m_link.onEditingChange = [this] { setReadOnly(!m_link.canModify()); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setValue(toPlainText());
    };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing && !m_link.modify())
            showField();
    });
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    m_link.commitPending();
    QPlainTextEdit::focusOutEvent(event);
}

void DBMemo::showField()
{
    if (m_link.modified())
        return;
    // setPlainText() emits textChanged, which would otherwise start an edit.
    m_showing = true;
    db::Field* f = m_link.field();
    setPlainText(f ? f->asString() : QString());
    setReadOnly(!m_link.canModify());
    m_showing = false;
}

} // namespace ui
