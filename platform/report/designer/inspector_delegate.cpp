/*
 * Supplies the cell editors of the object inspector and carries their result back to it. The
 * model's roles tell which property a row holds and which kind of editor it needs; createEditor()
 * picks the widget, setEditorData() fills it and setModelData() passes its text to the inspector.
 * Values picked in a font or colour dialog skip that last step and go straight to setValue().
 */
#include "platform/report/designer/inspector_delegate.h"

#include "platform/report/designer/object_inspector.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>

namespace report {

namespace {

PropertyEditor editorAt(const QModelIndex& index)
{
    return PropertyEditor(index.data(ObjectInspector::editorRole).toInt());
}

} // namespace

InspectorDelegate::InspectorDelegate(ObjectInspector& inspector, QObject* parent)
    : QStyledItemDelegate(parent),
      m_inspector(inspector)
{}

QStringList InspectorDelegate::namedColours()
{
    return {QStringLiteral("black"), QStringLiteral("white"),  QStringLiteral("red"),    QStringLiteral("green"),
            QStringLiteral("blue"),  QStringLiteral("yellow"), QStringLiteral("gray"),   QStringLiteral("silver"),
            QStringLiteral("navy"),  QStringLiteral("maroon"), QStringLiteral("purple"), QStringLiteral("teal")};
}

QWidget* InspectorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const QString property = index.data(ObjectInspector::propertyRole).toString();
    switch (editorAt(index)) {
    case PropertyEditor::Font: {
        // A dialog rather than an editor in the cell; applied once closed.
        QTimer::singleShot(0, &m_inspector, [this, property] {
            bool ok = false;
            const QFont font = QFontDialog::getFont(&ok, &m_inspector);
            if (ok)
                m_inspector.setValue(property, font);
        });
        return nullptr;
    }
    case PropertyEditor::Color: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(namedColours());
        combo->addItem(tr("Autre..."));
        // The extra entry is the last row: after twelve named colours it is row 12 of 13. Other
        // rows need nothing here, as their text is read in setModelData(). A cancelled dialog
        // gives an invalid colour and sets nothing.
        connect(combo, &QComboBox::activated, this, [this, combo, property](int row) {
            if (row != combo->count() - 1)
                return;
            const QColor color = QColorDialog::getColor(Qt::black, &m_inspector);
            if (color.isValid())
                m_inspector.setValue(property, color);
        });
        return combo;
    }
    case PropertyEditor::Enumeration:
    case PropertyEditor::DataSet:
    case PropertyEditor::DataField: {
        auto* combo = new QComboBox(parent);
        // An enumeration is limited to the listed choices, while data set and field names may also
        // be typed.
        combo->setEditable(editorAt(index) != PropertyEditor::Enumeration);
        combo->addItems(m_inspector.choicesOf(property));
        return combo;
    }
    default: return QStyledItemDelegate::createEditor(parent, option, index);
    }
}

void InspectorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // In an editable box this sets the text even if no entry matches; in a fixed list it
        // selects the matching entry, if there is one.
        combo->setCurrentText(index.data().toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

// Through the inspector, so that the change is one undo step; the model
// shows the value the document then holds.
void InspectorDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const QString property = index.data(ObjectInspector::propertyRole).toString();
    QString text;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        text = combo->currentText();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        text = line->text();
    // When the inspector reports that the text was not taken, refreshing it brings the displayed
    // values up to date again.
    if (!m_inspector.setText(property, text))
        m_inspector.refresh();
}

} // namespace report
