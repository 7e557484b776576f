#pragma once
// Shows the picture held in a BLOB field (any format Qt reads), scaled to fit.

#include "platform/ui/field_data_link.h"

#include <QLabel>

namespace db {
class DataSource;
}

namespace ui {

class DBImage : public QLabel {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showField();
    void showScaled();

    FieldDataLink m_link;
    QPixmap m_picture;
};

} // namespace ui
