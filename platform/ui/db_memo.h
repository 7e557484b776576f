#pragma once
// A multi-line text bound to a field (a memo or a long text column): starts
// editing the dataset on the first change and writes back on post or focus out.

#include "platform/ui/field_data_link.h"

#include <QPlainTextEdit>

namespace db {
class DataSource;
}

namespace ui {

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showField();

    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace ui
