/*
 * Keystrokes are filtered in keyPressEvent(), then textEdited leads to userEdited(), which
 * requests edit mode. The text stays in the widget until the link runs the update callback.
 * showField() goes the other way and picks edit or display text by focus, so both focus handlers
 * call it.
 */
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

void DBEdit::setEditMask(const QString& mask)
{
    m_editMask = mask;
    showField();
}

// Example: "!99/99/0000;1;_" becomes "00/00/9999;_". The '!' is dropped, the optional 9 turns into
// Qt's 0, the required 0 into Qt's 9, and the third section supplies the blank.
QString DBEdit::inputMaskFor(const QString& editMask)
{
    if (editMask.isEmpty())
        return {};
    const QStringList sections = editMask.split(u';');
    const QString pattern = sections.value(0);
    const QString blank =
        sections.size() > 2 && !sections.at(2).isEmpty() ? sections.at(2).left(1) : QStringLiteral("_");
    QString converted;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        switch (c.unicode()) {
        case '!': break; // leading-blank trimming: no Qt counterpart needed
        case '0': converted += u'9'; break; // a digit that must be typed
        case '9': converted += u'0'; break; // a digit that may be left out
        case 'C': converted += u'X'; break;
        case 'c': converted += u'x'; break;
        case 'L':
        case 'l':
        case 'A':
        case 'a':
        case '>':
        case '<': converted += c; break;
        // The escaped character is consumed here so that it is not translated as a mask code; a
        // lone trailing backslash is dropped.
        case '\\':
            if (i + 1 < pattern.size())
                converted += u'\\' + QString(pattern.at(++i));
            break;
        default:
            // Qt gives these a meaning of their own; here they are literals.
            if (QStringLiteral("9NnXxDdHhBb#!{}[]").contains(c))
                converted += u'\\';
            converted += c;
        }
    }
    return converted + u';' + blank;
}

bool DBEdit::acceptsCharacter(QChar character) const
{
    // A non-empty set decides alone; the field's rule is then not consulted.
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
    // Escape with pending text cancels the edit of the whole record, not just of this field.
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
    // showField() returns early while modified() is true, so pending text is committed before the
    // switch to the display text.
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
    const QString mask = inputMaskFor(!m_editMask.isEmpty() ? m_editMask : (f ? f->editMask() : QString()));
    if (inputMask() != mask)
        setInputMask(mask);
    // A size of 0 sets no limit, and a mask already fixes the length by itself.
    if (f && f->size() > 0 && mask.isEmpty())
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
