#pragma once
// A drop-down that offers the rows of a list dataset as a tree (key, parent,
// label and icon fields, top-level parent value) and stands for the chosen
// row's key. Bound to a field of another data source it shows the label and
// icon of the row whose key the field holds and writes the chosen key back.
// It is read-only when the edited dataset cannot be modified; the clear action
// (Suppr. key, or clearValue) empties the field.

#include "platform/ui/field_data_link.h"

#include <QComboBox>
#include <QVariant>

#include <functional>
#include <memory>

namespace db {
class DataSource;
class DataSet;
} // namespace db

namespace ui {

class DataTree;

class TreeLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TreeLookupCombo(QWidget* parent = nullptr);
    ~TreeLookupCombo() override;

    // The field edited.
    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldDataLink& dataLink() { return m_link; }

    // The rows offered.
    void setListSource(db::DataSource* source);
    void setKeyField(const QString& name);
    void setParentField(const QString& name);
    void setListField(const QString& name);
    void setImageField(const QString& name);
    void setTopValue(const QVariant& value);
    void setIconForIndex(std::function<QIcon(int)> icons);
    // The tree shown in the drop-down.
    DataTree& tree() const { return *m_tree; }

    QVariant keyValue() const { return m_key; }
    // Shows the row of key (and writes it when bound): what a choice does.
    void choose(const QVariant& key);
    void clearValue();
    bool isReadOnly() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showKey(const QVariant& key);
    void showField();

    FieldDataLink m_link;
    std::unique_ptr<DataTree> m_tree;
    QVariant m_key;
};

} // namespace ui
