#pragma once
// A check box bound to a field holding 1 (ticked) or 0; another value or NULL
// shows unticked. A click edits the dataset and writes the value at once.

#include "platform/ui/field_data_link.h"

#include <QCheckBox>
#include <QVariant>

namespace db {
class DataSource;
}

namespace ui {

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }
    QVariant valueChecked() const { return m_valueChecked; }
    QVariant valueUnchecked() const { return m_valueUnchecked; }
    FieldDataLink& dataLink() { return m_link; }

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldDataLink m_link;
    QVariant m_valueChecked = 1;
    QVariant m_valueUnchecked = 0;
};

} // namespace ui
