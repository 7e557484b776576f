/*
 * Passes text between the field and the combo's line edit. Link callbacks lead to showField(),
 * user changes go through userChanged() to request edit mode, and onUpdateData stores the text.
 */
#include "platform/ui/db_combo_box.h"

#include "platform/db/field.h"

#include <QLineEdit>

namespace ui {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    m_link.onDataChange = [this] { showField(); };
    m_link.onActiveChange = [this] { showField(); };
    m_link.onUpdateData = [this] {
        if (db::Field* f = m_link.field())
            f->setAsString(currentText());
    };
    connect(this, &QComboBox::currentTextChanged, this, [this] { userChanged(); });
    connect(this, &QComboBox::activated, this, [this] { m_link.commitPending(); });
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    m_link.commitPending();
    QComboBox::focusOutEvent(event);
}

void DBComboBox::showField()
{
    // Text not yet committed must survive a refresh from the dataset.
    if (m_link.modified())
        return;
    // setCurrentText() emits currentTextChanged; the flag keeps userChanged() from taking that for
    // typing and editing the record.
    m_showing = true;
    db::Field* f = m_link.field();
    setCurrentText(f ? f->asString() : QString());
    if (lineEdit())
        lineEdit()->setReadOnly(!m_link.canModify());
    m_showing = false;
}

void DBComboBox::userChanged()
{
    if (m_showing)
        return;
    if (!m_link.modify())
        showField();
}

} // namespace ui
