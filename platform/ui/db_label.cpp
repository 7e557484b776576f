/*
 * Copies the field's display text on each data change; no field gives empty text.
 */
#include "platform/ui/db_label.h"

#include "platform/db/field.h"

namespace ui {

DBLabel::DBLabel(QWidget* parent) : QLabel(parent)
{
    m_link.onDataChange = [this] {
        db::Field* f = m_link.field();
        setText(f ? f->displayText() : QString());
    };
}

} // namespace ui
