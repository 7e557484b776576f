#pragma once
// A date edit bound to a date or timestamp field; an empty field shows blank
// (the edit's minimum, shown as the special empty text).

#include "platform/ui/field_data_link.h"

#include <QDateEdit>

namespace db {
class DataSource;
}

namespace ui {

class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldDataLink& dataLink() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();

    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace ui
