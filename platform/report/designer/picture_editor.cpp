/*
 * Chooses where a picture object gets its image, from a file or from a dataset field, and stores
 * the choice on acceptance. The widgets and m_bytes hold the pending state, filled from the object
 * by the constructor and changed by chooseFile and chooseField. accept writes one source and
 * clears the other, so an object never leaves here with both.
 */
#include "platform/report/designer/picture_editor.h"

#include "platform/report/designer/data_tree.h"
#include "platform/report/designer/design_document.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace report {

PictureEditor::PictureEditor(DesignDocument& document, const QString& objectName, const DataTree& dataTree,
                             QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_objectName(objectName),
      m_dataTree(dataTree),
      m_fromFile(new QRadioButton(tr("Fichier"), this)),
      m_fromField(new QRadioButton(tr("Champ"), this)),
      m_path(new QLineEdit(this)),
      m_dataSet(new QComboBox(this)),
      m_field(new QComboBox(this))
{
    setWindowTitle(tr("Image de %1").arg(objectName));
    // A field the connection cannot list yet may still be typed.
    m_dataSet->setEditable(true);
    m_field->setEditable(true);
    for (const ReportQueryDefinition& query : document.reportTemplate().queries)
        m_dataSet->addItem(query.publishedName());
    // The dataset box is editable, so this runs on typing as well as on choosing. Clearing the
    // field box also empties its text.
    connect(m_dataSet, &QComboBox::currentTextChanged, this, [this](const QString& dataSet) {
        m_field->clear();
        m_field->addItems(m_dataTree.fieldsOf(dataSet));
    });
    // The path is only shown; what accept stores are the bytes read from the file.
    m_path->setReadOnly(true);
    auto* browse = new QPushButton(tr("Parcourir..."), this);
    connect(browse, &QPushButton::clicked, this, &PictureEditor::browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_path);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(m_fromFile, fileRow);
    form->addRow(m_fromField, m_dataSet);
    form->addRow(QString(), m_field);
    if (const ReportObject* object = document.object(objectName)) {
        m_fromField->setChecked(!object->dataFieldName.isEmpty());
        m_fromFile->setChecked(object->dataFieldName.isEmpty());
        // The dataset goes in before the field, because a change of dataset would wipe a field
        // already set.
        m_dataSet->setCurrentText(object->dataSetName);
        m_field->setCurrentText(object->dataFieldName);
        // Keeping the present bytes lets the dialog be accepted without choosing the file again.
        m_bytes = object->pictureData;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PictureEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PictureEditor::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void PictureEditor::browse()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Image"), {}, tr("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
    // A cancelled file dialog returns an empty path, and the current source stays.
    if (!path.isEmpty())
        chooseFile(path);
}

std::optional<QString> PictureEditor::chooseFile(const QString& path)
{
    QFile file(path);
    // Failure returns before anything is changed, so the previous picture and source remain.
    if (!file.open(QIODevice::ReadOnly))
        return tr("Lecture impossible de l'image \"%1\" : %2").arg(path, file.errorString());
    m_bytes = file.readAll();
    m_path->setText(path);
    // The two buttons share a parent and exclude each other, so checking one releases the other.
    m_fromFile->setChecked(true);
    return std::nullopt;
}

void PictureEditor::chooseField(const QString& dataSet, const QString& field)
{
    // The order matters as in the constructor: dataset first, then field.
    m_dataSet->setCurrentText(dataSet);
    m_field->setCurrentText(field);
    m_fromField->setChecked(true);
}

void PictureEditor::accept()
{
    const bool fromField = m_fromField->isChecked();
    const QString dataSet = m_dataSet->currentText();
    const QString field = m_field->currentText();
    const QByteArray bytes = m_bytes;
    // The lambda refers to the locals above and is valid only during this call.
    m_document.changeObjects(
        {m_objectName},
        [&](ReportObject& picture) {
            if (fromField) {
                picture.dataSetName = dataSet;
                picture.dataFieldName = field;
                picture.pictureData.clear();
            } else {
                picture.dataSetName.clear();
                picture.dataFieldName.clear();
                picture.pictureData = bytes;
            }
            // The file name is cleared for both sources, leaving the bytes or the field as the
            // only origin.
            picture.fileName.clear();
        },
        tr("Image"));
    QDialog::accept();
}

} // namespace report
