#include "platform/ui/db_edit.h"

#include "platform/db/field.h"

#include <QKeyEvent>

namespace ui {

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onEditingChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setEditText(text());
    };
    connect(this, &QLineEdit::textEdited, this, [this] { userEdited(); });
}

bool DBEdit::acceptsCharacter(QChar character) const
{
    if (!m_validChars.isEmpty())
        return m_validChars.contains(character);
    db::Field* f = m_link.field();
    return !f || f->isValidChar(character);
}

void DBEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isPrint()) {
        if (!acceptsCharacter(typed.at(0)) || !m_link.canModify()) {
            event->ignore();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape && m_link.modified()) {
        m_link.dataSet()->cancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    showField();
}

void DBEdit::focusOutEvent(QFocusEvent* event)
{
    m_link.commitPending();
    QLineEdit::focusOutEvent(event);
    showField();
}

void DBEdit::showField()
{
    if (m_link.modified())
        return;
    db::Field* f = m_link.field();
    m_showing = true;
    setReadOnly(!m_link.canModify());
    if (!f)
        clear();
    else
        setText(hasFocus() ? f->editText() : f->displayText());
    if (f && f->size() > 0)
        setMaxLength(f->size());
    m_showing = false;
}

void DBEdit::userEdited()
{
    if (m_showing)
        return;
    if (!m_link.modify())
        showField();
}

} // namespace ui
