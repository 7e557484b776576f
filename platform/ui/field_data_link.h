#pragma once
// The link a data-aware control holds on one field of a data source. It finds
// the field by name whenever the dataset opens or its fields change, tells the
// control when the value or the editing state changes, and asks the control for
// its pending value when the dataset wants to post (UpdateRecord).

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"

#include <QPointer>
#include <QString>

#include <functional>

namespace db {
class Field;
}

namespace ui {

class FieldDataLink : public db::DataLink {
public:
    FieldDataLink() = default;

    void setFieldName(const QString& name);
    QString fieldName() const { return m_fieldName; }
    // The bound field while the dataset is open and has it; nullptr otherwise.
    db::Field* field() const { return m_field; }

    // The control may write: the link is active, not read-only, and the field can change.
    bool canModify() const;
    // The user changed the control: puts the dataset in edit mode when allowed
    // and remembers that the control holds a value to write; false when refused.
    bool modify();
    bool modified() const { return m_modified; }
    // Writes the control's pending value now (the control lost the focus).
    void commitPending();

    std::function<void()> onDataChange; // show the field's value
    std::function<void()> onEditingChange; // editing began or ended
    std::function<void()> onUpdateData; // write the control's value into field()
    std::function<void()> onActiveChange; // dataset opened or closed

protected:
    void activeChanged() override;
    void editingChanged() override;
    void layoutChanged() override;
    void recordChanged(db::Field* field) override;
    void updateData() override;

private:
    void resolveField();
    void showValue();

    QString m_fieldName;
    QPointer<db::Field> m_field;
    bool m_modified = false;
};

} // namespace ui
