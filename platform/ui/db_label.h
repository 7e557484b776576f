#pragma once
// A label that shows the display text of a field.

#include "platform/ui/field_data_link.h"

#include <QLabel>

namespace db {
class DataSource;
}

namespace ui {

class DBLabel : public QLabel {
    Q_OBJECT
public:
    explicit DBLabel(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }

private:
    FieldDataLink m_link;
};

} // namespace ui
