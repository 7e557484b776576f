#pragma once
// Binds a code editor to a text field (a stored script, a saved query): the
// first change puts the dataset in edit mode, the text is written back when the
// dataset posts or the editor loses the focus, and a new record is shown with
// a fresh undo history.

#include "platform/ui/field_data_link.h"

#include <QObject>

namespace db {
class DataSource;
}

namespace ui {

class CodeEditor;

class CodeEditorDataLink : public QObject {
    Q_OBJECT
public:
    // Lives as long as the editor it binds.
    explicit CodeEditorDataLink(CodeEditor* editor);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    // A read-only binding shows the field and never edits the dataset.
    void setReadOnly(bool readOnly);
    FieldDataLink& dataLink() { return m_link; }
    CodeEditor* editor() const { return m_editor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showField();
    void applyReadOnly();

    CodeEditor* m_editor;
    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace ui
