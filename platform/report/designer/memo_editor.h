#pragma once
// The memo editor: the memo's text in a plain editor beside a copy of the
// data tree, from which a double click or a drag inserts an expression at
// the caret. "OK" applies the new text as one undo step; "Annuler" changes
// nothing.

#include <QDialog>

class QPlainTextEdit;

namespace report {

class DataTree;
class DesignDocument;

class MemoEditor : public QDialog {
    Q_OBJECT
public:
    MemoEditor(DesignDocument& document, const QString& memoName, const DataTree& sources, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    DataTree* dataTree() const { return m_dataTree; }
    void insertExpression(const QString& expression);

    void accept() override;

private:
    DesignDocument& m_document;
    QString m_memoName;
    QPlainTextEdit* m_editor;
    DataTree* m_dataTree;
};

} // namespace report
