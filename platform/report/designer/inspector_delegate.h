#pragma once
// The editors of the object inspector's values: a list for enumerations,
// datasets and fields, a line for texts and lengths, and the font and colour
// dialogs, whose choice is applied at once.

#include <QStyledItemDelegate>

namespace report {

class ObjectInspector;

class InspectorDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    InspectorDelegate(ObjectInspector& inspector, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // The colours offered by name beside the colour dialog.
    static QStringList namedColours();

private:
    ObjectInspector& m_inspector;
};

} // namespace report
