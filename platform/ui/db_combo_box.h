#pragma once
// An editable drop-down bound to a text field: the list offers the usual
// values, the field receives the text chosen or typed.

#include "platform/ui/field_data_link.h"

#include <QComboBox>

namespace db {
class DataSource;
}

namespace ui {

class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldDataLink& dataLink() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();
    void userChanged();

    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace ui
