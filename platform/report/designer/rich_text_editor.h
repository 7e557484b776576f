#pragma once
// The editor of a rich-text object: its RTF in a QTextEdit, read and written
// by platform/richtext. "OK" without an edit leaves the stored RTF as it
// was, byte for byte; an edit is written back as one undo step.

#include <QDialog>

class QTextEdit;

namespace report {

class DesignDocument;

class RichTextEditor : public QDialog {
    Q_OBJECT
public:
    RichTextEditor(DesignDocument& document, const QString& objectName, QWidget* parent = nullptr);

    QTextEdit* editor() const { return m_editor; }
    void accept() override;

private:
    DesignDocument& m_document;
    QString m_objectName;
    QTextEdit* m_editor;
};

} // namespace report
