#pragma once
// A group of radio buttons bound to a field: each button stands for a value
// (by default its index as text); the field receives the chosen button's value.

#include "platform/ui/field_data_link.h"

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace db {
class DataSource;
}

namespace ui {

class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    // Captions of the buttons and, optionally, the values they stand for.
    void setItems(const QStringList& captions, const QStringList& values = {});
    int itemIndex() const;
    QString value() const;
    FieldDataLink& dataLink() { return m_link; }

private:
    void showField();
    void chosen(int index);
    QString valueOf(int index) const;

    FieldDataLink m_link;
    QButtonGroup* m_buttons;
    QStringList m_values;
};

} // namespace ui
