/*
 * Uses the minimum date as the mark for NULL in both directions: showField() sets it for an empty
 * field, and the update callback turns it back into an invalid QVariant.
 */
#include "platform/ui/db_date_edit.h"

#include "platform/db/field.h"

namespace ui {

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(QDate(1753, 1, 1));
    // Shown at the minimum date; it is a space because an empty string would switch the special
    // text off.
    setSpecialValueText(QStringLiteral(" "));
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setValue(date() == minimumDate() ? QVariant() : QVariant(date()));
    };
    // Changes made by showField() are skipped; a refused edit puts the field's date back.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing && !m_link.modify())
            showField();
    });
}

void DBDateEdit::focusOutEvent(QFocusEvent* event)
{
    m_link.commitPending();
    QDateEdit::focusOutEvent(event);
}

void DBDateEdit::showField()
{
    if (m_link.modified())
        return;
    m_showing = true;
    db::Field* f = m_link.field();
    setDate(f && !f->isNull() ? f->asDate() : minimumDate());
    setReadOnly(!m_link.canModify());
    m_showing = false;
}

} // namespace ui
