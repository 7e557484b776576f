#include "platform/ui/field_data_link.h"

#include "platform/db/dataset.h"
#include "platform/db/field.h"

namespace ui {

void FieldDataLink::setFieldName(const QString& name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    resolveField();
    showValue();
}

bool FieldDataLink::canModify() const
{
    return active() && !readOnly() && m_field && m_field->canModify();
}

bool FieldDataLink::modify()
{
    if (!canModify())
        return false;
    // Set first: entering edit mode shows the field again, which must not
    // replace what the user has just typed.
    m_modified = true;
    if (!editing() && !edit()) {
        m_modified = false;
        return false;
    }
    return true;
}

void FieldDataLink::commitPending()
{
    if (m_modified && editing())
        updateRecord();
}

void FieldDataLink::activeChanged()
{
    resolveField();
    if (onActiveChange)
        onActiveChange();
    showValue();
}

void FieldDataLink::editingChanged()
{
    if (!editing())
        m_modified = false;
    if (onEditingChange)
        onEditingChange();
}

void FieldDataLink::layoutChanged()
{
    resolveField();
    showValue();
}

void FieldDataLink::recordChanged(db::Field* field)
{
    // A change of another field, or the whole row announced as editing
    // begins, leaves what the user is typing alone.
    if (field && field != m_field)
        return;
    if (!field && m_modified && editing())
        return;
    showValue();
}

void FieldDataLink::updateData()
{
    if (!m_modified || !m_field)
        return;
    // Cleared first: writing the value raises RecordChanged, which must show it.
    m_modified = false;
    if (onUpdateData)
        onUpdateData();
}

void FieldDataLink::resolveField()
{
    db::DataSet* data = dataSet();
    m_field = (active() && data && !m_fieldName.isEmpty()) ? data->findField(m_fieldName) : nullptr;
}

void FieldDataLink::showValue()
{
    m_modified = false;
    if (onDataChange)
        onDataChange();
}

} // namespace ui
