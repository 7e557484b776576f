#pragma once
// A rich-text editor bound to a text field that stores the document as RTF
// (letters, follow-up comments). A stored value that is not RTF is shown as
// plain text; what is written back is always RTF, so other readers of the
// column (reports, exports) keep reading it.

#include "platform/ui/field_data_link.h"

#include <QTextEdit>

namespace db {
class DataSource;
}

namespace ui {

class DBRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    FieldDataLink& dataLink() { return m_link; }

    // Changes the program makes to the document (default font, paragraph
    // settings) while this lives do not start editing the record.
    class ProgramChange {
    public:
        explicit ProgramChange(DBRichEdit& edit) : m_edit(edit), m_previous(edit.m_showing) { edit.m_showing = true; }
        ~ProgramChange() { m_edit.m_showing = m_previous; }

    private:
        DBRichEdit& m_edit;
        bool m_previous;
    };

    // The document as the field would store it.
    QString rtfText() const;
    void loadRtf(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    // Editing of the record starts before the key or the paste changes the
    // document: starting it afterwards would show the stored value again and
    // lose what was typed.
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void showField();
    bool beginEdit();

    FieldDataLink m_link;
    bool m_showing = false;
};

} // namespace ui
