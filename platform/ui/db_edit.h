#pragma once
// A one-line edit bound to a field: shows the field's display text, its edit
// text while the user works in it, starts editing the dataset on the first
// change, accepts only the field's valid characters, and writes the text back
// when the dataset posts or the edit loses the focus.

#include "platform/ui/field_data_link.h"

#include <QLineEdit>

namespace db {
class DataSource;
}

namespace ui {

class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source) { m_link.setDataSource(source); }
    db::DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    db::Field* field() const { return m_link.field(); }
    // Characters accepted besides the field's own rule; empty = the field decides.
    void setValidChars(const QString& characters) { m_validChars = characters; }
    FieldDataLink& dataLink() { return m_link; }
    // An edit mask in the stored form ("!99/99/0000;1;_": 0 a digit to type,
    // 9 an optional digit, L/l letters, A/a letters or digits, C/c any
    // character, > and < case, \ a literal). Empty = the field's own mask.
    void setEditMask(const QString& mask);
    // The same mask written for QLineEdit::setInputMask.
    static QString inputMaskFor(const QString& editMask);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool acceptsCharacter(QChar character) const;
    void showField();
    void userEdited();

    FieldDataLink m_link;
    QString m_validChars;
    QString m_editMask;
    bool m_showing = false;
};

} // namespace ui
