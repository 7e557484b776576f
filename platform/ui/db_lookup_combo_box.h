#pragma once
// A drop-down that lists the rows of a lookup data source by their list fields
// and stands for the chosen row's key. Bound to a field of another data source
// it shows the row whose key the field holds and writes the chosen key back.
// Typing letters jumps to the first row whose text starts with them.

#include "platform/ui/field_data_link.h"

#include <QComboBox>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace db {
class DataSource;
class DataSet;
} // namespace db

namespace ui {

class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    ~DBLookupComboBox() override;

    // The field edited (optional).
    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldDataLink& dataLink() { return m_link; }

    // The rows offered.
    void setListSource(db::DataSource* source);
    db::DataSource* listSource() const;
    db::DataSet* listDataSet() const;
    void setKeyField(const QString& name);
    QString keyField() const { return m_keyField; }
    // "NOM_ADR;ADRESSE4_ADR": the first is matched by type-ahead, all are shown.
    void setListField(const QString& names);
    QString listField() const { return m_listFields.join(';'); }
    void setEmptyValue(const QString& text) { setPlaceholderText(text); }
    void setDropDownRows(int rows) { setMaxVisibleItems(rows); }

    // The key of the chosen row; invalid when none is chosen.
    QVariant keyValue() const;
    void setKeyValue(const QVariant& key);
    // The shown text; empty when no row is chosen.
    QString text() const { return currentIndex() < 0 ? QString() : currentText(); }
    // Fills the list again from the lookup dataset.
    void reloadList();

    std::function<void(DBLookupComboBox&)> onCloseUp;

    // Closing the drop-down is the close-up event.
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class ListLink;
    void showField();
    void chosen(int index);
    QString rowText(db::DataSet& data) const;

    FieldDataLink m_link;
    std::unique_ptr<ListLink> m_listLink;
    QString m_keyField;
    QStringList m_listFields;
    QString m_typed;
    bool m_filling = false;
};

} // namespace ui
