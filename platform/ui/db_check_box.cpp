/*
 * Mirrors the field into the tick mark through the link's callbacks and, on a click, asks the link
 * for edit mode before it writes the matching value.
 */
#include "platform/ui/db_check_box.h"

#include "platform/db/field.h"

namespace ui {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
}

void DBCheckBox::nextCheckState()
{
    if (!m_link.modify())
        return;
    // isChecked() still holds the old state here, so a ticked box writes m_valueUnchecked.
    const bool ticked = !isChecked();
    m_link.field()->setValue(ticked ? m_valueChecked : m_valueUnchecked);
    setChecked(ticked);
}

void DBCheckBox::showField()
{
    db::Field* f = m_link.field();
    setChecked(f && !f->isNull() && f->asString() == m_valueChecked.toString());
}

} // namespace ui
