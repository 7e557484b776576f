#pragma once
// The source of a picture object: a file, whose bytes are kept in the
// template, or a BLOB field of one of the report's datasets.

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace report {

class DataTree;
class DesignDocument;

class PictureEditor : public QDialog {
    Q_OBJECT
public:
    PictureEditor(DesignDocument& document, const QString& objectName, const DataTree& dataTree,
                  QWidget* parent = nullptr);

    // A message when the file cannot be read.
    std::optional<QString> chooseFile(const QString& path);
    void chooseField(const QString& dataSet, const QString& field);
    void accept() override;

private:
    void browse();

    DesignDocument& m_document;
    QString m_objectName;
    const DataTree& m_dataTree;
    QRadioButton* m_fromFile;
    QRadioButton* m_fromField;
    QLineEdit* m_path;
    QComboBox* m_dataSet;
    QComboBox* m_field;
    QByteArray m_bytes;
};

} // namespace report
